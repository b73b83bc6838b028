#pragma once

#include "core/HttpClient.h"
#include "core/records/ReminderRecords.h"

#include <QCoroTask>
#include <QString>

// The reminder requests of a conversation: list, pause or resume, delete; and the caller's ringing
// alarms (used by phone builds only). The conversation id is encoded as one path segment.
namespace kelo::spaces {

class ReminderApi {
public:
    // The client must outlive every call in flight.
    explicit ReminderApi(core::HttpClient &client);

    QCoro::Task<core::ReminderList> list(QString conversationId);
    // `status` is "ACTIVE" or "PAUSED"; answers the changed reminder.
    QCoro::Task<core::ReminderItem> setStatus(QString conversationId, double id, QString status);
    QCoro::Task<> remove(QString conversationId, double id);
    QCoro::Task<core::ReminderAlarms> listAlarms();

    // The path of one reminder. The id is a JSON number: it is written as a whole number, and an id
    // that is not one (1.5, NaN, out of range) throws core::ValidationError rather than reaching a path
    // as "1.5" or "1e+21".
    static QString reminderPath(const QString &conversationId, double id);
    static QString listPath(const QString &conversationId);

private:
    core::HttpClient &m_client;
};

} // namespace kelo::spaces
