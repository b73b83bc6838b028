#pragma once

#include "devserver/ReminderParser.h"

#include <QJsonObject>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

namespace kelo::devserver {

class Clock;
class Database;
class ImService;

// Reminders set by talking to Rova: stored per conversation, listed to its members, paused, resumed or
// deleted by their creator only, and delivered by Rova as a message into the conversation when due.
class ReminderService final : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxActivePerConversation = 50;

    ReminderService(Database &db, const Clock &clock, ImService &im, QTimeZone zone, QObject *parent = nullptr);

    // Rova's answer to a message asking for a reminder (creating it when understood), or nothing when
    // the message asks for none.
    std::optional<QString> answerRequest(
        const QString &conversationId, const QString &userNo, const QString &displayName, const QString &text);
    qint64 create(const QString &conversationId, const QString &userNo, const QString &displayName,
        const ParsedReminder &reminder);

    QJsonObject list(const QString &userNo, const QString &conversationId);
    QJsonObject setStatus(
        const QString &userNo, const QString &conversationId, const QString &id, const QString &status);
    void remove(const QString &userNo, const QString &conversationId, const QString &id);
    QJsonObject alarms(const QString &userNo);

    // Delivers every active reminder whose time has come; gives how many were delivered.
    int runDue();
    // Looks for due reminders every `tickMs` real milliseconds.
    void startTicking(int tickMs);

    const QTimeZone &zone() const { return m_zone; }

private:
    qint64 requireOwned(const QString &userNo, const QString &conversationId, const QString &id);
    QJsonObject itemJson(qint64 id, const QString &viewer);

    Database &m_db;
    const Clock &m_clock;
    ImService &m_im;
    QTimeZone m_zone;
    QTimer m_tick;
};

} // namespace kelo::devserver
