/*
 * Registers four signed HTTP routes that pass the caller, the path ids and, for PATCH, the body
 * straight to a ReminderService, which does every membership, ownership and value check. Each
 * handler wraps the service's result in Reply::data. The service is captured by reference, so it
 * must outlive the router.
 */
#include "devserver/ReminderRoutes.h"

#include "devserver/HttpRouter.h"
#include "devserver/JsonInput.h"
#include "devserver/ReminderService.h"

namespace kelo::devserver {

void addReminderRoutes(HttpRouter &router, ReminderService &reminders)
{
    router.add("GET", QStringLiteral("/api/im/conversations/{id}/reminders"), Access::Signed,
        [&reminders](
            RequestContext &ctx) { return Reply::data(reminders.list(ctx.user(), ctx.param(QStringLiteral("id")))); });

    router.add("PATCH", QStringLiteral("/api/im/conversations/{id}/reminders/{reminderId}"), Access::Signed,
        [&reminders](RequestContext &ctx) {
            const JsonInput body = JsonInput::fromBody(ctx.body);
            // The body must hold a text `status` of at most 20 characters; whether it is ACTIVE or
            // PAUSED is checked by setStatus, not here.
            const QString status = body.requiredText(QStringLiteral("status"), 20);
            return Reply::data(reminders.setStatus(
                ctx.user(), ctx.param(QStringLiteral("id")), ctx.param(QStringLiteral("reminderId")), status));
        });

    router.add("DELETE", QStringLiteral("/api/im/conversations/{id}/reminders/{reminderId}"), Access::Signed,
        [&reminders](RequestContext &ctx) {
            reminders.remove(ctx.user(), ctx.param(QStringLiteral("id")), ctx.param(QStringLiteral("reminderId")));
            // The service's remove returns nothing, so the reply carries a null data value.
            return Reply::data(QJsonValue::Null);
        });

    // Not tied to one conversation: it gathers the caller's ringing alarms across all of them.
    router.add("GET", QStringLiteral("/api/im/reminders/alarms"), Access::Signed,
        [&reminders](RequestContext &ctx) { return Reply::data(reminders.alarms(ctx.user())); });
}

} // namespace kelo::devserver
