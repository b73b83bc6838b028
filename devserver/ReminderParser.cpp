/*
 * Reads an English "remind me" sentence into a schedule and a title. Everything before "remind me"
 * or "remind us" is dropped. The rest is tried against the schedule patterns in a fixed order, and
 * the first match wins: in N minutes or hours, every N minutes or hours, every day, a list of
 * weekdays, and finally a bare "at" time with an optional date or "tomorrow". The matched words
 * are cut out and what is left becomes the title, while describeSchedule turns a schedule back
 * into a short phrase.
 */
#include "devserver/ReminderParser.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kelo::devserver {

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr int kMaxTitleChars = 100;
// 366 days in minutes (527040), the furthest an "in ..." reminder may reach.
constexpr int kMaxRelativeMinutes = 366 * 24 * 60;

using Re = QRegularExpression;
const Re::PatternOptions kOpts = Re::CaseInsensitiveOption | Re::UseUnicodePropertiesOption;

const QString kDay = QStringLiteral(
    R"((?:mon(?:day)?|tue(?:s(?:day)?)?|wed(?:nesday)?|thu(?:r(?:s(?:day)?)?)?|fri(?:day)?|sat(?:urday)?|sun(?:day)?)s?)");
const QString kClock = QStringLiteral(R"(at\s+(\d{1,2})(?:[:.](\d{2}))?\s*(am|pm|a\.m\.|p\.m\.)?(?![\w:]))");
const QString kCount = QStringLiteral(
    R"((\d{1,6}|an?|one|two|three|four|five|six|seven|eight|nine|ten|fifteen|twenty|thirty|forty-five|sixty))");

// Digits are read as numbers, "a" and "an" as 1, the tens and teens in the count pattern directly,
// and "zero" to "ten" by their position in the list.
int countValue(const QString &word)
{
    static const QStringList words {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"),
        QStringLiteral("three"), QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six"),
        QStringLiteral("seven"), QStringLiteral("eight"), QStringLiteral("nine"), QStringLiteral("ten")};
    const QString w = word.toLower();
    bool ok = false;
    const int n = w.toInt(&ok);
    if (ok)
        return n;
    if (w == QLatin1String("a") || w == QLatin1String("an"))
        return 1;
    if (w == QLatin1String("fifteen"))
        return 15;
    if (w == QLatin1String("twenty"))
        return 20;
    if (w == QLatin1String("thirty"))
        return 30;
    if (w == QLatin1String("forty-five"))
        return 45;
    if (w == QLatin1String("sixty"))
        return 60;
    return static_cast<int>(words.indexOf(w));
}

bool isHourUnit(const QString &unit)
{
    return unit.startsWith(QLatin1Char('h'), Qt::CaseInsensitive);
}

// "8", "8:05", "7pm", "12 am" after "at"; invalid when out of range.
QTime clockTime(const QRegularExpressionMatch &m, int first)
{
    // For example, "7pm" gives 19:00, "12 am" gives 00:00 and "12 pm" gives 12:00. With am or pm,
    // an hour outside 1–12 is refused; without either, an hour such as 25 makes an invalid QTime.
    int hour = m.captured(first).toInt();
    const int minute = m.captured(first + 1).isEmpty() ? 0 : m.captured(first + 1).toInt();
    const QString half = m.captured(first + 2).toLower().remove(QLatin1Char('.'));
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (half == QLatin1String("pm") ? 12 : 0);
    }
    return QTime(hour, minute);
}

QStringList dayTokens(const QString &list)
{
    QStringList days;
    static const Re word(kDay, kOpts);
    auto it = word.globalMatch(list);
    while (it.hasNext()) {
        // Only the first three letters are used, so "tues" and "thursdays" go through "tue" and
        // "thu". A day named twice is kept once.
        const QString token = weekdayToken(weekdayNumber(it.next().captured(0).left(3)));
        if (!token.isEmpty() && !days.contains(token))
            days << token;
    }
    // In the order of the week, whatever order they were named in.
    std::sort(days.begin(), days.end(),
        [](const QString &a, const QString &b) { return weekdayNumber(a) < weekdayNumber(b); });
    return days;
}

// Removes the matched span from `rest` (so what stays is the title).
void cut(QString &rest, const QRegularExpressionMatch &m)
{
    rest.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral(" "));
}

// Finds "at <time>" anywhere in `rest`, reads it into `time` and cuts it out; false without a valid one.
bool cutClock(QString &rest, QTime &time)
{
    static const Re clock(kClock, kOpts);
    const auto m = clock.match(rest);
    if (!m.hasMatch())
        return false;
    time = clockTime(m, 1);
    cut(rest, m);
    // The span is cut even when the time is invalid, but every caller stops on false.
    return time.isValid();
}

QString titleFrom(QString rest)
{
    rest = rest.simplified();
    // Leading connectives and stray punctuation are removed up to three times, then trailing
    // spaces and punctuation, then the lead once more. For example, "- to call mom!" becomes "call
    // mom".
    static const Re lead(QStringLiteral(R"(^(?:(?:to|that|about|of|for)\s+|[,:;\-–—]\s*)+)"), kOpts);
    static const Re trail(QStringLiteral(R"([\s,.;:!?。！？]+$)"));
    for (int i = 0; i < 3; ++i)
        rest.remove(lead);
    rest.remove(trail);
    rest.remove(lead);
    if (rest.isEmpty())
        return QStringLiteral("Reminder");
    // A long title is cut to 97 characters plus "...", 100 in all.
    if (rest.size() > kMaxTitleChars)
        rest = rest.left(kMaxTitleChars - 3) + QStringLiteral("...");
    return rest;
}

} // namespace

ReminderReading readReminderRequest(const QString &text, qint64 nowMs, const QTimeZone &zone)
{
    static const Re ask(QStringLiteral(R"(\bremind\s+(?:me|us)\b)"), kOpts);
    const QRegularExpressionMatch asked = ask.match(text);
    ReminderReading out;
    if (!asked.hasMatch())
        return out;
    // Only the text after the request words is parsed, so nothing before them can reach the title.
    QString rest = text.mid(asked.capturedEnd(0));
    ReminderSchedule &s = out.reminder.schedule;
    // From here on, a failed parse reports NoSchedule rather than the outcome for a sentence that
    // is not a reminder.
    out.outcome = ReminderReading::Outcome::NoSchedule;

    static const Re relative(QStringLiteral(R"(\bin\s+%1\s+(minutes?|mins?|hours?|hrs?)\b)").arg(kCount), kOpts);
    static const Re interval(
        QStringLiteral(R"(\bevery\s+(?:%1\s+)?(minutes?|mins?|hours?|hrs?)\b)").arg(kCount), kOpts);
    static const Re daily(QStringLiteral(R"(\b(?:every\s*day|daily|each\s+day)\b)"), kOpts);
    static const Re weekly(
        QStringLiteral(R"(\b(?:every|each)\s+(weekdays?|weekends?|%1(?:\s*(?:,|and|&|\s)\s*%1)*)\b)").arg(kDay), kOpts);
    static const Re date(QStringLiteral(R"(\bon\s+(\d{4})-(\d{1,2})-(\d{1,2})\b)"), kOpts);
    static const Re tomorrow(QStringLiteral(R"(\btomorrow\b)"), kOpts);
    static const Re clock(kClock, kOpts);

    // For example, "in 2 hours" gives 120 minutes: the current time is truncated to the whole
    // second and 7,200,000 ms is added.
    if (const auto m = relative.match(rest); m.hasMatch()) {
        const int n = countValue(m.captured(1));
        const qint64 minutes = isHourUnit(m.captured(2)) ? qint64(n) * 60 : n;
        if (n <= 0 || minutes > kMaxRelativeMinutes)
            return out;
        s.type = QStringLiteral("ONCE");
        // Whole minutes from now, to the second.
        s.runAtMs = (nowMs / 1000) * 1000 + minutes * kMinuteMs;
        cut(rest, m);
    } else if (const auto m = interval.match(rest); m.hasMatch()) {
        const int n = m.captured(1).isEmpty() ? 1 : countValue(m.captured(1));
        const qint64 minutes = isHourUnit(m.captured(2)) ? qint64(n) * 60 : n;
        // An interval must lie between one minute and seven days (10080 minutes). A missing count
        // means one, so "every hour" is 60 minutes.
        if (n <= 0 || minutes < 1 || minutes > 7 * 24 * 60)
            return out;
        s.type = QStringLiteral("INTERVAL");
        s.intervalMinutes = static_cast<int>(minutes);
        cut(rest, m);
    } else if (const auto m = daily.match(rest); m.hasMatch()) {
        cut(rest, m);
        s.type = QStringLiteral("DAILY");
        // A daily or weekly reminder without a valid "at" time ends as NoSchedule.
        if (!cutClock(rest, s.timeOfDay))
            return out;
    } else if (const auto m = weekly.match(rest); m.hasMatch()) {
        // For example, "every mon and wed at 9" gives MON and WED at 09:00. "weekdays" and
        // "weekends" expand to their fixed lists.
        const QString which = m.captured(1).toLower();
        if (which.startsWith(QLatin1String("weekday")))
            s.days = QStringList {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
                QStringLiteral("THU"), QStringLiteral("FRI")};
        else if (which.startsWith(QLatin1String("weekend")))
            s.days = QStringList {QStringLiteral("SAT"), QStringLiteral("SUN")};
        else
            s.days = dayTokens(which);
        cut(rest, m);
        s.type = QStringLiteral("WEEKLY");
        if (s.days.isEmpty() || !cutClock(rest, s.timeOfDay))
            return out;
    } else if (const auto at = clock.match(rest); at.hasMatch()) {
        const QTime time = clockTime(at, 1);
        if (!time.isValid())
            return out;
        QDate day = QDateTime::fromMSecsSinceEpoch(nowMs, zone).date();
        bool dayNamed = false;
        if (const auto d = date.match(rest); d.hasMatch()) {
            day = QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
            if (!day.isValid())
                return out;
            dayNamed = true;
        } else if (tomorrow.match(rest).hasMatch()) {
            day = day.addDays(1);
            dayNamed = true;
        }
        qint64 runAt = zonedDateTime(day, time, zone).toMSecsSinceEpoch();
        // Only a named date or "tomorrow" that lands in the past is refused as InThePast.
        if (runAt <= nowMs) {
            if (dayNamed) {
                out.outcome = ReminderReading::Outcome::InThePast;
                return out;
            }
            // "at 8:00" once 8:00 has passed today means tomorrow.
            runAt = zonedDateTime(day.addDays(1), time, zone).toMSecsSinceEpoch();
        }
        s.type = QStringLiteral("ONCE");
        s.runAtMs = runAt;
        s.timeOfDay = time;
        // Cut the day words first (their spans come before or after the time).
        QString withoutTime = rest;
        // The time is cut first using its match offsets, which were taken from rest and would stop
        // lining up once the date words were removed.
        cut(withoutTime, at);
        withoutTime.remove(date);
        withoutTime.remove(tomorrow);
        rest = withoutTime;
    } else {
        return out;
    }
    out.outcome = ReminderReading::Outcome::Understood;
    out.reminder.title = titleFrom(rest);
    return out;
}

// Daily and weekly schedules show the stored time. An interval of 120 reads "every 2 hours" and 90
// reads "every 90 minutes". Any other type is treated as a one-off and shows the month and day,
// unpadded, with the time in the given zone.
QString describeSchedule(const ReminderSchedule &schedule, const QTimeZone &zone)
{
    const QString time = schedule.timeOfDay.toString(QStringLiteral("HH:mm"));
    if (schedule.type == QLatin1String("DAILY"))
        return QStringLiteral("every day at %1").arg(time);
    if (schedule.type == QLatin1String("WEEKLY")) {
        QStringList names;
        // A token such as "MON" becomes "Mon".
        for (const QString &token : schedule.days)
            names << token.left(1) + token.mid(1).toLower();
        return QStringLiteral("every %1 at %2").arg(names.join(QStringLiteral(", ")), time);
    }
    if (schedule.type == QLatin1String("INTERVAL")) {
        const int m = schedule.intervalMinutes;
        if (m % 60 == 0)
            return m == 60 ? QStringLiteral("every hour") : QStringLiteral("every %1 hours").arg(m / 60);
        return QStringLiteral("every %1 minutes").arg(m);
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(schedule.runAtMs, zone);
    return QStringLiteral("on %1/%2 at %3")
        .arg(at.date().month())
        .arg(at.date().day())
        .arg(at.time().toString(QStringLiteral("HH:mm")));
}

} // namespace kelo::devserver
