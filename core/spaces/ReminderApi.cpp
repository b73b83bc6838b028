/*
 * Builds reminder paths under /api/im/conversations/{id}/reminders and sends each request through
 * the shared HttpClient; reminderPath checks the numeric id before forming any path, so setStatus
 * and remove fail before sending anything when the id is bad.
 */
#include "core/spaces/ReminderApi.h"

#include "core/Errors.h"
#include "core/spaces/IslandApi.h"

#include <QJsonObject>
#include <cmath>

namespace kelo::spaces {

namespace {
// The largest whole number a double holds exactly.
constexpr double kMaxExactId = 9007199254740992.0;
} // namespace

ReminderApi::ReminderApi(core::HttpClient &client)
    : m_client(client)
{
}

QString ReminderApi::listPath(const QString &conversationId)
{
    return QStringLiteral("/api/im/conversations/") + encodePathSegment(conversationId) + QStringLiteral("/reminders");
}

QString ReminderApi::reminderPath(const QString &conversationId, double id)
{
    // Example: 42.0 gives ".../reminders/42", while 1.5, -1, NaN or anything above 2^53 throws.
    if (!std::isfinite(id) || std::trunc(id) != id || id < 0 || id > kMaxExactId) {
        throw core::ValidationError(QStringLiteral("id"), QStringLiteral("not a whole number"));
    }
    return listPath(conversationId) + QLatin1Char('/') + QString::number(static_cast<qint64>(id));
}

QCoro::Task<core::ReminderList> ReminderApi::list(QString conversationId)
{
    co_return co_await m_client.get(listPath(conversationId), core::reminderListSchema);
}

QCoro::Task<core::ReminderItem> ReminderApi::setStatus(QString conversationId, double id, QString status)
{
    const QString path = reminderPath(conversationId, id);
    core::RequestOptions options;
    options.body = QJsonObject {{QStringLiteral("status"), status}};
    // patch takes no schema here, so the answer is parsed with reminderItemSchema afterwards.
    co_return core::reminderItemSchema.parse(co_await m_client.patch(path, std::move(options)));
}

QCoro::Task<> ReminderApi::remove(QString conversationId, double id)
{
    const QString path = reminderPath(conversationId, id);
    co_await m_client.del(path);
}

QCoro::Task<core::ReminderAlarms> ReminderApi::listAlarms()
{
    // Not scoped to a conversation, so neither path helper is used.
    co_return co_await m_client.get(QStringLiteral("/api/im/reminders/alarms"), core::reminderAlarmsSchema);
}

} // namespace kelo::spaces
