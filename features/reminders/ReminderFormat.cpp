/*
 * Builds the reminder display texts by passing dictionary keys and named values to the supplied
 * translate function, so wording and order come from the dictionaries. formatReminderDate parses
 * an ISO text, converts it into the given zone and omits the year when it matches the current year
 * in that zone. formatReminderSchedule picks a branch by scheduleType. Types it does not know, and
 * intervals below one minute, fall back to the next-run text, which is empty when no next run is
 * known.
 */
#include "features/reminders/ReminderFormat.h"

#include <QStringList>
#include <cmath>

namespace kelo::reminders {

namespace {

// Index in this list is the index into the dictionary's comma-separated short names, so both must
// share the Monday-first order.
const QStringList kDayTokens {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
    QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN")};

QString nextRunText(const TranslateFn &t, const core::ReminderItem &item, const QDateTime &now, const QTimeZone &zone)
{
    // A missing or empty next run gives an empty line, which is the last fallback of
    // formatReminderSchedule.
    if (!item.nextRunAt || item.nextRunAt->isEmpty()) {
        return {};
    }
    return t(QStringLiteral("reminder.scheduleNextAt"),
        {{QStringLiteral("date"), formatReminderDate(t, *item.nextRunAt, now, zone)}});
}

QString intervalText(const TranslateFn &t, qint64 minutes)
{
    // Whole hours read as hours: 60 gives the hourly text, 120 gives n=2 hours, and 90 is not a
    // multiple of 60 so it stays "90 minutes".
    if (minutes >= 60 && minutes % 60 == 0) {
        const qint64 hours = minutes / 60;
        if (hours == 1) {
            return t(QStringLiteral("reminder.scheduleHourly"), {});
        }
        return t(QStringLiteral("reminder.scheduleEveryHours"), {{QStringLiteral("n"), hours}});
    }
    return t(QStringLiteral("reminder.scheduleEveryMinutes"), {{QStringLiteral("n"), minutes}});
}

} // namespace

QString formatWeekdays(const TranslateFn &t, const QString &tokens)
{
    // The short day names come from one comma-separated dictionary entry, so a translation with
    // fewer than seven names silently drops the later days.
    const QStringList shorts = t(QStringLiteral("reminder.weekdayShorts"), {}).split(QLatin1Char(','));
    QStringList names;
    for (const QString &raw : tokens.split(QLatin1Char(','))) {
        // Tokens are trimmed and upper-cased before lookup; unknown tokens give -1 and are
        // skipped, so "MON,fri, xyz" keeps indices 0 and 4 only.
        const qsizetype index = kDayTokens.indexOf(raw.trimmed().toUpper());
        if (index >= 0 && index < shorts.size()) {
            names << shorts.at(index).trimmed();
        }
    }
    return names.join(t(QStringLiteral("reminder.weekdayJoin"), {}));
}

QString formatReminderDate(const TranslateFn &t, const QString &iso, const QDateTime &now, const QTimeZone &zone)
{
    // Parsing with milliseconds is tried first and plain ISO second; if both fail the caller gets
    // an empty string.
    QDateTime at = QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid()) {
        at = QDateTime::fromString(iso.trimmed(), Qt::ISODate);
    }
    if (!at.isValid()) {
        return {};
    }
    const QDateTime local = at.toTimeZone(zone);
    const QVariantMap values {{QStringLiteral("y"), local.date().year()}, {QStringLiteral("m"), local.date().month()},
        {QStringLiteral("d"), local.date().day()},
        {QStringLiteral("time"), local.time().toString(QStringLiteral("HH:mm"))}};
    // The year check uses now in the same zone, so a date near New Year is compared in local
    // years, not UTC ones.
    const bool thisYear = local.date().year() == now.toTimeZone(zone).date().year();
    return t(thisYear ? QStringLiteral("reminder.dateMd") : QStringLiteral("reminder.dateYmd"), values);
}

QString formatReminderSchedule(
    const TranslateFn &t, const core::ReminderItem &item, const QDateTime &now, const QTimeZone &zone)
{
    // A missing time of day becomes an empty time value rather than suppressing the daily or
    // weekly line.
    const QString time = item.timeOfDay.value_or(QString());
    if (item.scheduleType == QLatin1String("DAILY")) {
        return t(QStringLiteral("reminder.scheduleDaily"), {{QStringLiteral("time"), time}});
    }
    if (item.scheduleType == QLatin1String("WEEKLY")) {
        return t(QStringLiteral("reminder.scheduleWeekly"),
            {{QStringLiteral("days"), formatWeekdays(t, item.daysOfWeek.value_or(QString()))},
                {QStringLiteral("time"), time}});
    }
    if (item.scheduleType == QLatin1String("ONCE")) {
        // A one-time reminder without runAt gives an empty line; it does not fall back to the next
        // run.
        return item.runAt ? formatReminderDate(t, *item.runAt, now, zone) : QString();
    }
    if (item.scheduleType == QLatin1String("INTERVAL")) {
        // An interval of zero or less (or a fraction below one minute) says nothing; it reads like a
        // missing one rather than "Every 0 min".
        const double minutes = item.intervalMinutes.value_or(0);
        // Rounding happens before the test: 0.4 rounds to 0 and falls back, while 1.5 rounds to 2
        // and reads as every 2 minutes.
        if (!std::isfinite(minutes) || std::round(minutes) < 1) {
            return nextRunText(t, item, now, zone);
        }
        const QString every = intervalText(t, static_cast<qint64>(std::round(minutes)));
        // The window is shown only when both ends are present and non-empty; otherwise only the
        // interval text is returned.
        if (item.windowStart && item.windowEnd && !item.windowStart->isEmpty() && !item.windowEnd->isEmpty()) {
            return t(QStringLiteral("reminder.scheduleIntervalWindow"),
                {{QStringLiteral("every"), every}, {QStringLiteral("start"), *item.windowStart},
                    {QStringLiteral("end"), *item.windowEnd}});
        }
        return every;
    }
    return nextRunText(t, item, now, zone);
}

QString reminderCreatorLabel(const TranslateFn &t, const core::ReminderItem &item)
{
    const QString name = item.creatorDisplayName.value_or(QString()).trimmed();
    return name.isEmpty() ? t(QStringLiteral("reminder.creatorFallback"), {}) : name;
}

} // namespace kelo::reminders
