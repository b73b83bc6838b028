/*
 * Registers the signed-in HTTP routes for the shell wallet, missions and gifts. Each handler takes
 * the caller's user number from the request context, reads body fields or query values within
 * fixed length and range limits, and passes them to the wallet ledger, the mission service or the
 * gift service. The service's result becomes the reply data. The lambdas capture the services by
 * reference, so each service must stay alive for as long as these routes can be called.
 */
#include "devserver/ShellRoutes.h"

#include "devserver/GiftService.h"
#include "devserver/HttpRouter.h"
#include "devserver/JsonInput.h"
#include "devserver/MissionService.h"
#include "devserver/WalletLedger.h"

namespace kelo::devserver {

namespace {
// Upper bounds on the text lengths and the page size accepted from clients.
constexpr int kMaxRequestIdChars = 64;
constexpr int kMaxSkuCodeChars = 32;
constexpr int kMaxSpaceNoChars = 32;
constexpr int kMaxPageSize = 100;
} // namespace

void addShellRoutes(HttpRouter &router, WalletLedger &wallet, MissionService &missions, GiftService &gifts)
{
    router.add("GET", QStringLiteral("/api/wallet/me"), Access::Signed, [&wallet](RequestContext &ctx) {
        return Reply::data(QJsonObject {{QStringLiteral("balance"), wallet.balance(ctx.user())}});
    });

    router.add("GET", QStringLiteral("/api/missions/me"), Access::Signed,
        [&missions](RequestContext &ctx) { return Reply::data(missions.overview(ctx.user())); });

    router.add("POST", QStringLiteral("/api/wallet/transfer-to-agent"), Access::Signed, [&gifts](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        // The request id goes to the gift service with the sender; the schema's unique key on
        // (user, request id) in agent_transfers lets one id be recorded only once per user.
        const QString requestId = body.requiredText(QStringLiteral("requestId"), kMaxRequestIdChars);
        const QString spaceNo = body.requiredText(QStringLiteral("spaceNo"), kMaxSpaceNoChars);
        const qint64 amount = body.requiredInteger(QStringLiteral("amount"), -1000000000, 1000000000);
        return Reply::data(gifts.transferToAgent(ctx.user(), requestId, spaceNo, amount));
    });

    router.add(
        "GET", QStringLiteral("/api/spaces/{spaceNo}/agent/wallet"), Access::Signed, [&gifts](RequestContext &ctx) {
            // The island number comes from the path; the gift service gets the caller too and
            // decides what this user may see.
            return Reply::data(gifts.agentWallet(ctx.user(), ctx.param(QStringLiteral("spaceNo"))));
        });

    router.add("GET", QStringLiteral("/api/gift/skus"), Access::Signed,
        [&gifts](RequestContext &) { return Reply::data(gifts.catalogue()); });

    router.add("POST", QStringLiteral("/api/spaces/{spaceNo}/gifts"), Access::Signed, [&gifts](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString requestId = body.requiredText(QStringLiteral("requestId"), kMaxRequestIdChars);
        const QString skuCode = body.requiredText(QStringLiteral("skuCode"), kMaxSkuCodeChars);
        return Reply::data(gifts.send(ctx.user(), ctx.param(QStringLiteral("spaceNo")), requestId, skuCode));
    });

    router.add("GET", QStringLiteral("/api/spaces/{spaceNo}/gifts"), Access::Signed, [&gifts](RequestContext &ctx) {
        // Missing values fall back to page 0 and size 20, so a bare query asks for the first 20
        // records. The bounds given are 0 to 1000000 for page and 1 to kMaxPageSize for size, and
        // both fit in an int before the cast.
        const int page
            = static_cast<int>(optionalQueryInteger(ctx.query, QStringLiteral("page"), 0, 1000000).value_or(0));
        const int size
            = static_cast<int>(optionalQueryInteger(ctx.query, QStringLiteral("size"), 1, kMaxPageSize).value_or(20));
        return Reply::data(gifts.records(ctx.user(), ctx.param(QStringLiteral("spaceNo")), page, size));
    });
}

} // namespace kelo::devserver
