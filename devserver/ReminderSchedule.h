#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <optional>

namespace kelo::devserver {

// When a reminder fires. Times of day are wall-clock times in the reminder's zone, so a daily 08:00
// stays at 08:00 across a daylight-saving change.
struct ReminderSchedule {
    QString type; // "ONCE", "DAILY", "WEEKLY" or "INTERVAL"
    QTime timeOfDay; // DAILY and WEEKLY
    QStringList days; // WEEKLY: "MON".."SUN", in the order of the week
    qint64 runAtMs = 0; // ONCE
    int intervalMinutes = 0; // INTERVAL
};

// The first run strictly after `afterMs`, or nothing (a one-time reminder whose time has passed).
// Recurring interval reminders count from `anchorMs` (their previous run, or their creation).
std::optional<qint64> nextRunAfter(
    const ReminderSchedule &schedule, qint64 afterMs, qint64 anchorMs, const QTimeZone &zone);

// "MON".."SUN" for Qt's day numbers 1..7, and back (0 when unknown).
QString weekdayToken(int qtDay);
int weekdayNumber(const QString &token);

// A wall-clock time in `zone`; a time that falls in a daylight-saving gap moves forward past the gap.
QDateTime zonedDateTime(const QDate &date, const QTime &time, const QTimeZone &zone);

} // namespace kelo::devserver
