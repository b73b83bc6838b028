// The texts of reminders in both languages: schedule lines, day lists, dates in the device's zone,
// the creator label; and the path rule for reminder ids.
#include "core/Errors.h"
#include "core/i18n/I18n.h"
#include "core/spaces/ReminderApi.h"
#include "features/reminders/ReminderFormat.h"

#include <QTest>
#include <cmath>

using kelo::core::ReminderItem;
using namespace kelo::reminders;

namespace {
// Passed to every formatting call in place of the device zone, so the expected times hold on any
// machine; Shanghai is UTC+8, so 00:05Z reads as 08:05.
const QTimeZone kShanghai("Asia/Shanghai");

// The closure holds the shared_ptr, which keeps the I18n alive for as long as any copy of the
// returned function exists.
TranslateFn translator(const QString &locale)
{
    auto i18n = std::make_shared<kelo::i18n::I18n>(locale, kelo::i18n::RESOURCES());
    return [i18n](const QString &key, const QVariantMap &values) { return i18n->t(key, values); };
}

// Fixed reference moment; a one-off date in its year (2026) is shown without a year, and one in
// any other year is shown with it.
QDateTime now()
{
    return QDateTime(QDate(2026, 12, 15), QTime(10, 0), kShanghai);
}

// Sets only identity, title, status and intensity; the schedule fields keep their defaults, so
// each row sets just the fields it tests.
ReminderItem item(const QString &type)
{
    ReminderItem r;
    r.id = 7;
    r.title = QStringLiteral("Water the plants");
    r.scheduleType = type;
    r.status = QStringLiteral("ACTIVE");
    r.intensity = QStringLiteral("LOW");
    return r;
}
} // namespace

class TstReminderFormat : public QObject {
    Q_OBJECT

private slots:
    void schedule_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("expected");
        const QString en = QStringLiteral("en-US");
        const QString zh = QStringLiteral("zh-CN");
        // The time is inserted as given, with no padding ("8:05" stays as is), and a missing time
        // leaves the bare prefix "Daily at ".
        QTest::newRow("daily") << en << "DAILY" << QVariantMap {{"timeOfDay", "8:05"}} << "Daily at 8:05";
        QTest::newRow("daily zh") << zh << "DAILY" << QVariantMap {{"timeOfDay", "18:30"}} << "每天 18:30";
        QTest::newRow("daily without a time") << en << "DAILY" << QVariantMap {} << "Daily at ";
        // Day tokens match regardless of case and surrounding blanks ("mon, fri", "SUN"). Unknown
        // tokens such as xyz are dropped, while the given order and any repeats are kept. Chinese
        // joins short day names with 、 after 每周.
        QTest::newRow("weekly, unknown token dropped")
            << en << "WEEKLY" << QVariantMap {{"timeOfDay", "08:00"}, {"daysOfWeek", "mon, fri,xyz"}}
            << "Every Mon, Fri at 08:00";
        QTest::newRow("weekly zh") << zh << "WEEKLY"
                                   << QVariantMap {{"timeOfDay", "08:00"}, {"daysOfWeek", "mon,fri,xyz"}}
                                   << "每周一、五 08:00";
        QTest::newRow("weekly keeps the given order and repeats")
            << en << "WEEKLY" << QVariantMap {{"timeOfDay", "9:00"}, {"daysOfWeek", "SUN,MON,SUN"}}
            << "Every Sun, Mon, Sun at 9:00";
        // runAt is read as UTC, with or without milliseconds, and shown in the passed zone.
        // 2026-12-31T17:30Z becomes 2027-01-01 01:30 in Shanghai, so the year is printed. A
        // missing or unparsable runAt gives an empty string.
        QTest::newRow("once, this year, local time")
            << en << "ONCE" << QVariantMap {{"runAt", "2026-03-09T00:05:00Z"}} << "3/9 08:05";
        QTest::newRow("once, another year zh")
            << zh << "ONCE" << QVariantMap {{"runAt", "2027-01-02T01:00:00.000Z"}} << "2027年1月2日 09:00";
        QTest::newRow("once, crossing the year in local time")
            << en << "ONCE" << QVariantMap {{"runAt", "2026-12-31T17:30:00Z"}} << "2027/1/1 01:30";
        QTest::newRow("once without a time") << en << "ONCE" << QVariantMap {} << "";
        QTest::newRow("once, unparsable") << en << "ONCE" << QVariantMap {{"runAt", "soon"}} << "";
        // Multiples of 60 minutes are shown in hours, with the singular form for 60. Any other
        // value stays in minutes (90 gives "Every 90 min").
        QTest::newRow("90 minutes") << en << "INTERVAL" << QVariantMap {{"intervalMinutes", 90}} << "Every 90 min";
        QTest::newRow("120 minutes") << en << "INTERVAL" << QVariantMap {{"intervalMinutes", 120}} << "Every 2 hours";
        QTest::newRow("60 minutes") << en << "INTERVAL" << QVariantMap {{"intervalMinutes", 60}} << "Every hour";
        QTest::newRow("30 minutes zh") << zh << "INTERVAL" << QVariantMap {{"intervalMinutes", 30}} << "每30分钟";
        QTest::newRow("interval with a window")
            << en << "INTERVAL"
            << QVariantMap {{"intervalMinutes", 120}, {"windowStart", "09:00"}, {"windowEnd", "18:00"}}
            << "Every 2 hours (09:00-18:00)";
        QTest::newRow("interval with a window zh")
            << zh << "INTERVAL"
            << QVariantMap {{"intervalMinutes", 180}, {"windowStart", "09:00"}, {"windowEnd", "18:00"}}
            << "每3小时（09:00-18:00）";
        // The window is appended only when both ends are set; with only a start, nothing is added.
        QTest::newRow("interval with half a window")
            << en << "INTERVAL" << QVariantMap {{"intervalMinutes", 45}, {"windowStart", "09:00"}} << "Every 45 min";
        // A missing or zero interval falls back to nextRunAt; 04:00Z is 12:00 in Shanghai.
        QTest::newRow("interval without minutes reads the next run")
            << en << "INTERVAL" << QVariantMap {{"nextRunAt", "2026-12-15T04:00:00Z"}} << "Next at 12/15 12:00";
        QTest::newRow("a zero interval reads like none")
            << en << "INTERVAL" << QVariantMap {{"intervalMinutes", 0}, {"nextRunAt", "2026-12-15T04:00:00Z"}}
            << "Next at 12/15 12:00";
        // An unknown type also reads nextRunAt and gives an empty string when it is absent.
        QTest::newRow("unknown type zh") << zh << "UNKNOWN" << QVariantMap {{"nextRunAt", "2026-12-15T04:00:00Z"}}
                                         << "下次 12月15日 12:00";
        QTest::newRow("unknown type without a next run") << en << "UNKNOWN" << QVariantMap {} << "";
    }
    void schedule()
    {
        QFETCH(QString, locale);
        QFETCH(QString, type);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, expected);
        ReminderItem r = item(type);
        if (fields.contains("timeOfDay"))
            r.timeOfDay = fields.value("timeOfDay").toString();
        if (fields.contains("daysOfWeek"))
            r.daysOfWeek = fields.value("daysOfWeek").toString();
        if (fields.contains("runAt"))
            r.runAt = fields.value("runAt").toString();
        if (fields.contains("nextRunAt"))
            r.nextRunAt = fields.value("nextRunAt").toString();
        if (fields.contains("intervalMinutes"))
            r.intervalMinutes = fields.value("intervalMinutes").toDouble();
        if (fields.contains("windowStart"))
            r.windowStart = fields.value("windowStart").toString();
        if (fields.contains("windowEnd"))
            r.windowEnd = fields.value("windowEnd").toString();
        QCOMPARE(formatReminderSchedule(translator(locale), r, now(), kShanghai), expected);
    }

    void creator_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("expected");
        // The name is trimmed; a blank or absent name falls back to the localized word for a
        // member.
        QTest::newRow("trimmed") << "en-US" << QVariant("  Mika ") << "Mika";
        QTest::newRow("blank") << "en-US" << QVariant("   ") << "Member";
        QTest::newRow("absent zh") << "zh-CN" << QVariant() << "成员";
    }
    void creator()
    {
        QFETCH(QString, locale);
        QFETCH(QVariant, name);
        QFETCH(QString, expected);
        ReminderItem r = item("DAILY");
        // An invalid QVariant leaves creatorDisplayName at its default, which stands for an absent
        // name.
        if (name.isValid())
            r.creatorDisplayName = name.toString();
        QCOMPARE(reminderCreatorLabel(translator(locale), r), expected);
    }

    void reminderPath_data()
    {
        QTest::addColumn<double>("id");
        QTest::addColumn<QString>("expected");
        // The conversation id is percent-encoded ("/" becomes %2F, a space becomes %20). The
        // reminder id must be a non-negative whole number; 1e15 is written out in full without an
        // exponent. Fractions, 1e21, negatives and NaN are rejected.
        QTest::newRow("whole") << 12.0 << "/api/im/conversations/c%2F1%20x/reminders/12";
        QTest::newRow("large") << 1e15 << "/api/im/conversations/c%2F1%20x/reminders/1000000000000000";
        QTest::newRow("fraction") << 1.5 << "";
        QTest::newRow("beyond exact") << 1e21 << "";
        QTest::newRow("negative") << -3.0 << "";
        QTest::newRow("not a number") << std::nan("") << "";
    }
    void reminderPath()
    {
        QFETCH(double, id);
        QFETCH(QString, expected);
        // An empty expected string marks a row that must throw ValidationError; the return skips
        // the comparison for those rows.
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(
                kelo::core::ValidationError, kelo::spaces::ReminderApi::reminderPath(QStringLiteral("c/1 x"), id));
            return;
        }
        QCOMPARE(kelo::spaces::ReminderApi::reminderPath(QStringLiteral("c/1 x"), id), expected);
    }
};

// The class is declared in this .cpp file, so its moc output is included here for Q_OBJECT to
// link.
QTEST_GUILESS_MAIN(TstReminderFormat)
#include "tst_reminder_format.moc"
