/*
 * Defines the schemas for reminders, the reminder list and reminder alarms, using the short
 * aliases R and A for the two item structs. A reminder's status must be one of three values, while
 * scheduleType and intensity go through fallback() with a default that is itself one of their
 * allowed values. Alarm items are looser: apart from id and title, every field is optional plain
 * text.
 */
#include "core/records/ReminderRecords.h"

namespace kelo::core {

using namespace schema;

using R = ReminderItem;
// scheduleType falls back to UNKNOWN and intensity to LOW; both defaults appear in their own oneOf
// lists, so the fallback value also passes the check. status has no fallback, and mine is a
// required boolean.
const Schema<ReminderItem> reminderItemSchema = record<R>(required("id", &R::id, number()), //
    required("title", &R::title, text()), optional("instruction", &R::instruction, text()),
    fallback("scheduleType", &R::scheduleType,
        oneOf({QStringLiteral("ONCE"), QStringLiteral("DAILY"), QStringLiteral("WEEKLY"), QStringLiteral("INTERVAL"),
            QStringLiteral("UNKNOWN")}),
        QStringLiteral("UNKNOWN")),
    optional("timeOfDay", &R::timeOfDay, text()), //
    optional("daysOfWeek", &R::daysOfWeek, text()), optional("runAt", &R::runAt, text()),
    optional("intervalMinutes", &R::intervalMinutes, number()), optional("windowStart", &R::windowStart, text()),
    optional("windowEnd", &R::windowEnd, text()), optional("timezone", &R::timezone, text()),
    required(
        "status", &R::status, oneOf({QStringLiteral("ACTIVE"), QStringLiteral("PAUSED"), QStringLiteral("COMPLETED")})),
    optional("nextRunAt", &R::nextRunAt, text()), optional("lastRunAt", &R::lastRunAt, text()),
    optional("deliveryTarget", &R::deliveryTarget, text()),
    fallback("intensity", &R::intensity,
        oneOf({QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH")}), QStringLiteral("LOW")),
    optional("creatorPersonId", &R::creatorPersonId, number()),
    optional("creatorDisplayName", &R::creatorDisplayName, text()), required("mine", &R::mine, boolean()));

// ongoing and completed are both required lists, read through the same item schema.
const Schema<ReminderList> reminderListSchema
    = record<ReminderList>(required("ongoing", &ReminderList::ongoing, listOf(ref(reminderItemSchema))),
        required("completed", &ReminderList::completed, listOf(ref(reminderItemSchema))));

using A = ReminderAlarmItem;
const Schema<ReminderAlarmItem> reminderAlarmItemSchema = record<A>(required("id", &A::id, number()), //
    required("title", &A::title, text()), optional("scheduleType", &A::scheduleType, text()),
    optional("timeOfDay", &A::timeOfDay, text()), optional("daysOfWeek", &A::daysOfWeek, text()),
    optional("runAt", &A::runAt, text()), optional("nextRunAt", &A::nextRunAt, text()),
    optional("timezone", &A::timezone, text()), optional("originConversationId", &A::originConversationId, text()));

const Schema<ReminderAlarms> reminderAlarmsSchema
    = record<ReminderAlarms>(required("alarms", &ReminderAlarms::alarms, listOf(ref(reminderAlarmItemSchema))));

} // namespace kelo::core
