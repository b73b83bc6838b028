#pragma once

#include "core/schema/Schema.h"

#include <QList>
#include <QString>
#include <optional>

// Reminders the agent sets up from conversations.
namespace kelo::core {

struct ReminderItem {
    double id = 0;
    QString title;
    std::optional<QString> instruction;
    QString scheduleType; // "ONCE", "DAILY", "WEEKLY", "INTERVAL"; anything else reads "UNKNOWN"
    std::optional<QString> timeOfDay;
    std::optional<QString> daysOfWeek;
    std::optional<QString> runAt;
    std::optional<double> intervalMinutes;
    std::optional<QString> windowStart;
    std::optional<QString> windowEnd;
    std::optional<QString> timezone;
    QString status; // "ACTIVE", "PAUSED" or "COMPLETED"; anything else fails
    std::optional<QString> nextRunAt;
    std::optional<QString> lastRunAt;
    std::optional<QString> deliveryTarget;
    QString intensity; // "LOW", "MEDIUM", "HIGH"; anything else reads "LOW"
    std::optional<double> creatorPersonId;
    std::optional<QString> creatorDisplayName;
    bool mine = false; // the signed-in user created it
};
extern const schema::Schema<ReminderItem> reminderItemSchema;

struct ReminderList {
    QList<ReminderItem> ongoing;
    QList<ReminderItem> completed;
};
extern const schema::Schema<ReminderList> reminderListSchema;

struct ReminderAlarmItem {
    double id = 0;
    QString title;
    std::optional<QString> scheduleType;
    std::optional<QString> timeOfDay;
    std::optional<QString> daysOfWeek;
    std::optional<QString> runAt;
    std::optional<QString> nextRunAt;
    std::optional<QString> timezone;
    std::optional<QString> originConversationId;
};
extern const schema::Schema<ReminderAlarmItem> reminderAlarmItemSchema;

struct ReminderAlarms {
    QList<ReminderAlarmItem> alarms;
};
extern const schema::Schema<ReminderAlarms> reminderAlarmsSchema;

} // namespace kelo::core
