/*
 * Registers a route that moves the offset clock forward by a given number of milliseconds and then
 * runs the reminders that became due. It replies with the new time and the number of reminders
 * delivered.
 */
#include "devserver/TestClockRoutes.h"

#include "devserver/Clock.h"
#include "devserver/HttpRouter.h"
#include "devserver/JsonInput.h"
#include "devserver/ReminderService.h"

namespace kelo::devserver {

void addTestClockRoutes(HttpRouter &router, OffsetClock &clock, ReminderService &reminders)
{
    router.add(
        "POST", QStringLiteral("/api/test/clock/advance"), Access::Public, [&clock, &reminders](RequestContext &ctx) {
            const JsonInput body = JsonInput::fromBody(ctx.body);
            // ms must lie between 0 and 366 days, so the clock only ever moves forward.
            clock.advance(body.requiredInteger(QStringLiteral("ms"), 0, 366LL * 24 * 3600 * 1000));
            const int delivered = reminders.runDue();
            return Reply::data(QJsonObject {
                {QStringLiteral("now"), isoTime(clock.nowMs())}, {QStringLiteral("delivered"), delivered}});
        });
}

} // namespace kelo::devserver
