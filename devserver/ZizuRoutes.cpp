/*
 * Registers three signed routes on an island that hand the caller and the island number to
 * ZizuService: reading its state, starting from screenshot addresses, and recording gameplay
 * events. Only the start route checks its body here; the event route passes the body object on as
 * it is.
 */
#include "devserver/ZizuRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/HttpRouter.h"
#include "devserver/JsonInput.h"
#include "devserver/ZizuService.h"

namespace kelo::devserver {

void addZizuRoutes(HttpRouter &router, ZizuService &zizu)
{
    router.add("GET", QStringLiteral("/api/spaces/{spaceNo}/zizu"), Access::Signed, [&zizu](RequestContext &ctx) {
        return Reply::data(zizu.reading(ctx.user(), ctx.param(QStringLiteral("spaceNo"))));
    });

    router.add("POST", QStringLiteral("/api/spaces/{spaceNo}/zizu"), Access::Signed, [&zizu](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body);
        QStringList urls;
        // The array is requested with ZizuService::MaxScreenshots as its limit; each entry must
        // also be a string of at most 1000 characters, or the whole request gets a 400.
        for (const QJsonValue &url :
            body.requiredArray(QStringLiteral("screenshotUrls"), ZizuService::MaxScreenshots)) {
            if (!url.isString() || url.toString().size() > 1000) {
                throw ApiError::badRequest(QStringLiteral("screenshotUrls must be addresses"));
            }
            urls << url.toString();
        }
        return Reply::data(zizu.start(ctx.user(), ctx.param(QStringLiteral("spaceNo")), urls));
    });

    router.add(
        "POST", QStringLiteral("/api/spaces/{spaceNo}/gameplay-events"), Access::Signed, [&zizu](RequestContext &ctx) {
            const JsonInput body = JsonInput::fromBody(ctx.body);
            // The reply carries a null data value once the service has accepted the event.
            zizu.recordEvent(ctx.user(), ctx.param(QStringLiteral("spaceNo")), body.object());
            return Reply::data(QJsonValue::Null);
        });
}

} // namespace kelo::devserver
