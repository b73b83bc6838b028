/*
 * Computes when a reminder next fires, and maps Qt day numbers to the three-letter tokens kept in
 * a weekly schedule's day list and back. nextRunAfter handles one-time, fixed-interval, daily and
 * weekly schedules. Daily and weekly ones turn a wall-clock time into an instant through
 * zonedDateTime.
 */
#include "devserver/ReminderSchedule.h"

#include <QDateTime>

namespace kelo::devserver {

namespace {
// Index i holds Qt's day number i + 1, since QDate::dayOfWeek counts Monday as 1.
const QStringList kTokens {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"), QStringLiteral("THU"),
    QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN")};
constexpr qint64 kScheduleMinuteMs = 60 * 1000;
} // namespace

QString weekdayToken(int qtDay)
{
    // A number outside 1..7 gives an empty string, which matches no stored day.
    return qtDay >= 1 && qtDay <= 7 ? kTokens[qtDay - 1] : QString();
}

int weekdayNumber(const QString &token)
{
    // The token is trimmed and uppercased first, so " fri" gives 5; an unknown token has index -1
    // and so gives 0.
    return static_cast<int>(kTokens.indexOf(token.trimmed().toUpper())) + 1;
}

QDateTime zonedDateTime(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    QDateTime at(date, time, zone);
    // A gap is at most a few hours; step forward until the local time exists.
    for (int hop = 1; !at.isValid() && hop <= 4; ++hop)
        at = QDateTime(date, time.addSecs(hop * 3600), zone);
    // If QDateTime reports the time invalid, each retry adds one more hour to the original time,
    // up to four; a time still invalid is returned as is, and nextRunAfter then skips that day.
    return at;
}

std::optional<qint64> nextRunAfter(
    const ReminderSchedule &schedule, qint64 afterMs, qint64 anchorMs, const QTimeZone &zone)
{
    if (schedule.type == QLatin1String("ONCE")) {
        if (schedule.runAtMs > afterMs)
            return schedule.runAtMs;
        return std::nullopt;
    }
    if (schedule.type == QLatin1String("INTERVAL")) {
        // A zero or negative interval never fires.
        if (schedule.intervalMinutes <= 0)
            return std::nullopt;
        const qint64 step = schedule.intervalMinutes * kScheduleMinuteMs;
        // Example with a 60-minute step (3,600,000 ms), anchor 0 and afterMs 9,000,000: 9,000,000
        // / 3,600,000 = 2, plus 1 gives 10,800,000; an afterMs of exactly 7,200,000 also gives
        // 10,800,000, since the run must be strictly later.
        if (anchorMs > afterMs)
            return anchorMs;
        // Missed runs (the service was down) are skipped, not delivered in a burst.
        return anchorMs + ((afterMs - anchorMs) / step + 1) * step;
    }
    const bool weekly = schedule.type == QLatin1String("WEEKLY");
    if ((!weekly && schedule.type != QLatin1String("DAILY")) || !schedule.timeOfDay.isValid())
        return std::nullopt;
    if (weekly && schedule.days.isEmpty())
        return std::nullopt;
    const QDate today = QDateTime::fromMSecsSinceEpoch(afterMs, zone).date();
    // Today plus eight days covers a whole week even when today matches but its time has passed: a
    // weekly MON 08:00 asked on a Monday at 09:00 finds next Monday at offset 7.
    for (int offset = 0; offset <= 8; ++offset) {
        const QDate day = today.addDays(offset);
        if (weekly && !schedule.days.contains(weekdayToken(day.dayOfWeek())))
            continue;
        const QDateTime at = zonedDateTime(day, schedule.timeOfDay, zone);
        if (at.isValid() && at.toMSecsSinceEpoch() > afterMs)
            return at.toMSecsSinceEpoch();
    }
    // Reached for a weekly list whose tokens name no weekday.
    return std::nullopt;
}

} // namespace kelo::devserver
