/*
 * Registers the signed-in island and pairing routes. Each handler takes text from the JSON body or
 * the path, within nickname, avatar or invite-code limits, and calls the matching SpaceService
 * method with the caller's user number. Handlers that change state without returning anything
 * reply with null data. Optional fields stay std::optional, so the service can tell an absent
 * field from one that was sent and change only what was sent.
 */
#include "devserver/SpaceRoutes.h"

#include "devserver/HttpRouter.h"
#include "devserver/JsonInput.h"
#include "devserver/SpaceService.h"

namespace kelo::devserver {

namespace {
// Nicknames use SpaceService::MaxNicknameChars (20) instead of a local cap, so the routes and the
// service share one limit.
constexpr int kMaxAvatarChars = 500;
constexpr int kMaxInviteCodeChars = 16;
} // namespace

void addSpaceRoutes(HttpRouter &router, SpaceService &spaces)
{
    router.add("GET", QStringLiteral("/api/spaces"), Access::Signed,
        [&spaces](RequestContext &ctx) { return Reply::data(spaces.cards(ctx.user())); });

    router.add("POST", QStringLiteral("/api/pairings"), Access::Signed, [&spaces](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString self = body.requiredText(QStringLiteral("selfNickname"), SpaceService::MaxNicknameChars);
        // Both may be absent. The service then stores no partner nickname and treats the avatar as
        // empty.
        const auto partner = body.optionalText(QStringLiteral("partnerNickname"), SpaceService::MaxNicknameChars);
        const auto avatar = body.optionalText(QStringLiteral("avatarId"), kMaxAvatarChars);
        return Reply::data(spaces.createPairing(ctx.user(), self, partner, avatar));
    });

    router.add("GET", QStringLiteral("/api/pairings/preview/{code}"), Access::Signed, [&spaces](RequestContext &ctx) {
        // This code comes from the path rather than a JSON body, so it is cut to 16 characters
        // here instead of being checked. The service then trims and upper-cases it before the
        // lookup.
        const QString code = ctx.param(QStringLiteral("code")).left(kMaxInviteCodeChars);
        return Reply::data(spaces.preview(code));
    });

    router.add("POST", QStringLiteral("/api/pairings/join"), Access::Signed, [&spaces](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString code = body.requiredText(QStringLiteral("inviteCode"), kMaxInviteCodeChars);
        const auto nickname = body.optionalText(QStringLiteral("nickname"), SpaceService::MaxNicknameChars);
        return Reply::data(spaces.join(ctx.user(), code, nickname));
    });

    router.add("POST", QStringLiteral("/api/spaces/{spaceNo}/leave"), Access::Signed, [&spaces](RequestContext &ctx) {
        // leave checks membership itself and throws not-found for a non-member before anything is
        // deleted.
        spaces.leave(ctx.user(), ctx.param(QStringLiteral("spaceNo")));
        return Reply::data(QJsonValue::Null);
    });

    router.add(
        "POST", QStringLiteral("/api/spaces/{spaceNo}/direct-ai"), Access::Signed, [&spaces](RequestContext &ctx) {
            return Reply::data(spaces.createDirectAi(ctx.user(), ctx.param(QStringLiteral("spaceNo"))));
        });

    router.add("PUT", QStringLiteral("/api/spaces/{spaceNo}/me"), Access::Signed, [&spaces](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        // Each field is applied only when present. A body holding only "avatar" keeps the current
        // nickname.
        spaces.updateMyProfile(ctx.user(), ctx.param(QStringLiteral("spaceNo")),
            body.optionalText(QStringLiteral("nickname"), SpaceService::MaxNicknameChars),
            body.optionalText(QStringLiteral("avatar"), kMaxAvatarChars));
        return Reply::data(QJsonValue::Null);
    });

    router.add("PUT", QStringLiteral("/api/spaces/{spaceNo}/agent"), Access::Signed, [&spaces](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        spaces.updateAgentProfile(ctx.user(), ctx.param(QStringLiteral("spaceNo")),
            body.optionalText(QStringLiteral("name"), SpaceService::MaxNicknameChars),
            body.optionalText(QStringLiteral("avatar"), kMaxAvatarChars));
        return Reply::data(QJsonValue::Null);
    });
}

} // namespace kelo::devserver
