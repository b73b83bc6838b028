// Reminders: how Rova reads "remind me ...", when a schedule runs next (daylight-saving changes
// included), the routes with their ownership rules, and delivery on the service's clock.
#include "TestApi.h"
#include "devserver/ReminderParser.h"

#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Every parse and schedule case reads wall-clock times in this zone. Berlin is UTC+1 in winter and
// UTC+2 in summer, so 08:00 local maps to 07:00Z in winter or 06:00Z in summer.
const QTimeZone kBerlin("Europe/Berlin");

// Turns an ISO 8601 literal into milliseconds since the epoch. Every caller passes a trailing "Z",
// which makes the result UTC whatever the machine's zone; the assertion catches a mistyped literal
// in debug builds.
qint64 utc(const char *iso)
{
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    Q_ASSERT(at.isValid());
    return at.toMSecsSinceEpoch();
}

QString isoUtc(qint64 ms)
{
    // Formats at second precision with a trailing Z, such as "2027-03-10T09:10:00Z", to match the
    // data tables. The server's JSON uses ".000Z", so those values are compared as their own
    // literals.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

// Counts the delivered reminder messages one member sees in a conversation, so the tests can check
// that each run arrives exactly once.
int reminderMessages(TestApi &api, const Session &as, const QString &conversationId)
{
    QUrlQuery query;
    // Only the newest page of up to 100 messages is read, which is far more than these tests
    // produce.
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("100"));
    const auto items
        = api.call("GET", "/api/im/conversations/" + conversationId + "/messages", QJsonValue::Undefined, &as, query)
              .object()
              .value(QStringLiteral("items"))
              .toArray();
    int count = 0;
    for (const auto &item : items) {
        const QString text = item.toObject()
                                 .value(QStringLiteral("displayPayload"))
                                 .toObject()
                                 .value(QStringLiteral("text"))
                                 .toString();
        // A delivery is recognised by this prefix alone. Other messages, such as Rova's reply when
        // the reminder is created, are not counted.
        count += text.startsWith(QStringLiteral("⏰ Reminder:")) ? 1 : 0;
    }
    return count;
}
} // namespace

class TstDevServerReminders : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an utterance with what readReminderRequest should return for one fixed "now".
    // Columns that do not apply to a schedule type stay empty or 0, so parse() can compare every
    // row the same way.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("runAt");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("title");
        using O = ReminderReading::Outcome;
        // Only Understood rows fill in the schedule columns. Rows with other outcomes leave them
        // blank because parse() stops after checking the outcome.
        const int ok = int(O::Understood);
        // Now is Wednesday 2027-03-10 10:00 in Berlin (09:00 UTC, winter time).
        QTest::newRow("daily") << "remind me every day at 8:00 to drink water" << ok << "DAILY"
                               << "08:00"
                               << ""
                               << "" << 0 << "drink water";
        QTest::newRow("daily, pm, addressed") << "Rova, remind me daily at 7pm to take my pills" << ok << "DAILY"
                                              << "19:00"
                                              << ""
                                              << "" << 0 << "take my pills";
        QTest::newRow("daily, schedule last") << "Remind me to stretch every day at 8:30 am." << ok << "DAILY"
                                              << "08:30"
                                              << ""
                                              << "" << 0 << "stretch";
        QTest::newRow("weekly, two days") << "remind me every Monday and Friday at 18:30 to call mum" << ok << "WEEKLY"
                                          << "18:30"
                                          << "MON,FRI"
                                          << "" << 0 << "call mum";
        QTest::newRow("weekly, week order") << "remind me every fri, mon at 9 to water the plants" << ok << "WEEKLY"
                                            << "09:00"
                                            << "MON,FRI"
                                            << "" << 0 << "water the plants";
        QTest::newRow("weekdays") << "remind me every weekday at 7am to run" << ok << "WEEKLY"
                                  << "07:00"
                                  << "MON,TUE,WED,THU,FRI"
                                  << "" << 0 << "run";
        QTest::newRow("weekend") << "remind me every weekend at 10:00 to sleep in" << ok << "WEEKLY"
                                 << "10:00"
                                 << "SAT,SUN"
                                 << "" << 0 << "sleep in";
        // Relative requests are added to now: 09:00Z plus 10 minutes gives 09:10Z.
        QTest::newRow("in minutes") << "remind me in 10 minutes to check the oven" << ok << "ONCE"
                                    << ""
                                    << ""
                                    << "2027-03-10T09:10:00Z" << 0 << "check the oven";
        QTest::newRow("in one minute") << "Rova remind me in one minute to stretch" << ok << "ONCE"
                                       << ""
                                       << ""
                                       << "2027-03-10T09:01:00Z" << 0 << "stretch";
        QTest::newRow("in hours") << "remind me in 2 hours to leave" << ok << "ONCE"
                                  << ""
                                  << ""
                                  << "2027-03-10T11:00:00Z" << 0 << "leave";
        // Absolute times are Berlin wall-clock times, so 21:15 in winter is 20:15Z.
        QTest::newRow("at, later today") << "remind me at 21:15 to call Jun" << ok << "ONCE"
                                         << ""
                                         << ""
                                         << "2027-03-10T20:15:00Z" << 0 << "call Jun";
        // 8:00 local has already passed at 10:00 local, so the reading rolls over to Thursday at
        // 07:00Z.
        QTest::newRow("at, passed today means tomorrow") << "remind me at 8:00 to eat" << ok << "ONCE"
                                                         << ""
                                                         << ""
                                                         << "2027-03-11T07:00:00Z" << 0 << "eat";
        QTest::newRow("tomorrow") << "remind me tomorrow at 9 to pay the rent" << ok << "ONCE"
                                  << ""
                                  << ""
                                  << "2027-03-11T08:00:00Z" << 0 << "pay the rent";
        // April 1 falls after the spring change, so 9:30 local is UTC+2 and becomes 07:30Z rather
        // than 08:30Z.
        QTest::newRow("a date in summer time") << "remind me on 2027-04-01 at 9:30 to tell a joke" << ok << "ONCE"
                                               << ""
                                               << ""
                                               << "2027-04-01T07:30:00Z" << 0 << "tell a joke";
        // Interval reminders keep only minutes, so 2 hours becomes 120, with no time of day, no
        // days and no run time.
        QTest::newRow("every 2 hours") << "remind me every 2 hours to drink water" << ok << "INTERVAL"
                                       << ""
                                       << ""
                                       << "" << 120 << "drink water";
        QTest::newRow("every 90 minutes") << "remind me every 90 minutes to stand up" << ok << "INTERVAL"
                                          << ""
                                          << ""
                                          << "" << 90 << "stand up";
        // When nothing follows the schedule, the title falls back to "Reminder".
        QTest::newRow("every hour, no title") << "remind me every hour" << ok << "INTERVAL"
                                              << ""
                                              << ""
                                              << "" << 60 << "Reminder";
        // A request with no usable time gives NoSchedule instead of a guessed time. The rows below
        // also cover an hour past 23 and a "pm" hour above 12.
        QTest::newRow("no time") << "remind me to call mum" << int(O::NoSchedule) << ""
                                 << ""
                                 << ""
                                 << "" << 0 << "";
        QTest::newRow("daily without a time") << "remind me every day to smile" << int(O::NoSchedule) << ""
                                              << ""
                                              << ""
                                              << "" << 0 << "";
        QTest::newRow("impossible hour") << "remind me at 25:00 to sleep" << int(O::NoSchedule) << ""
                                         << ""
                                         << ""
                                         << "" << 0 << "";
        QTest::newRow("13pm") << "remind me at 13pm to eat" << int(O::NoSchedule) << ""
                              << ""
                              << ""
                              << "" << 0 << "";
        // A fixed date before now is reported as InThePast. It is neither scheduled nor rolled
        // forward.
        QTest::newRow("a past date") << "remind me on 2020-01-01 at 9:00 to vote" << int(O::InThePast) << ""
                                     << ""
                                     << ""
                                     << "" << 0 << "";
        QTest::newRow("no request") << "what time is it?" << int(O::NotAsked) << ""
                                    << ""
                                    << ""
                                    << "" << 0 << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QFETCH(QString, type);
        QFETCH(QString, time);
        QFETCH(QString, days);
        QFETCH(QString, runAt);
        QFETCH(int, interval);
        QFETCH(QString, title);
        // The fixed now is Wednesday 10:00 in Berlin. Passing both the instant and the zone keeps
        // the result independent of the machine's clock and zone.
        const ReminderReading r = readReminderRequest(text, utc("2027-03-10T09:00:00Z"), kBerlin);
        QCOMPARE(int(r.outcome), outcome);
        // A rejected reading has no schedule to compare, so only its outcome is checked.
        if (r.outcome != ReminderReading::Outcome::Understood)
            return;
        const ReminderSchedule &s = r.reminder.schedule;
        QCOMPARE(s.type, type);
        // Interval and one-time rows leave the time column empty, and then timeOfDay is not
        // checked.
        if (!time.isEmpty())
            QCOMPARE(s.timeOfDay.toString(QStringLiteral("HH:mm")), time);
        QCOMPARE(s.days.join(QLatin1Char(',')), days);
        // A runAtMs of 0 means there is no fixed run time. It is mapped to an empty string so that
        // it matches the blank column.
        QCOMPARE(s.runAtMs == 0 ? QString() : isoUtc(s.runAtMs), runAt);
        QCOMPARE(s.intervalMinutes, interval);
        QCOMPARE(r.reminder.title, title);
    }

    // The rows cross both Berlin daylight-saving changes, where the same local 08:00 falls at
    // different UTC instants, and the hour that spring skips. "after" is exclusive: the first row
    // starts exactly at Saturday 08:00 (07:00Z) and lands on Sunday 08:00 summer time, 06:00Z.
    void nextRun_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        // Berlin moves to summer time on 2027-03-28 at 01:00 UTC and back on 2027-10-31 at 01:00 UTC.
        QTest::newRow("daily, exactly at the time means the next day, over the spring change")
            << "DAILY"
            << "08:00"
            << ""
            << "2027-03-27T07:00:00Z"
            << "2027-03-28T06:00:00Z";
        // Saturday 08:00 summer time is 06:00Z, and Sunday 08:00 is back in winter time at 07:00Z,
        // so a fixed 24-hour step would come an hour early.
        QTest::newRow("daily, over the autumn change") << "DAILY"
                                                       << "08:00"
                                                       << ""
                                                       << "2027-10-30T06:00:00Z"
                                                       << "2027-10-31T07:00:00Z";
        // Local 02:30 does not exist on 2027-03-28, because clocks jump from 02:00 to 03:00. The
        // expected 01:30Z is 03:30 summer time, one hour after the missing time.
        QTest::newRow("daily, a time in the spring gap moves past it") << "DAILY"
                                                                       << "02:30"
                                                                       << ""
                                                                       << "2027-03-27T23:00:00Z"
                                                                       << "2027-03-28T01:30:00Z";
        // From Wednesday 10:00 local, the next Monday or Friday at 09:00 is Friday the 12th at
        // 08:00Z.
        QTest::newRow("weekly, next named day") << "WEEKLY"
                                                << "09:00"
                                                << "MON,FRI"
                                                << "2027-03-10T09:00:00Z"
                                                << "2027-03-12T08:00:00Z";
        // A listed day that is today still counts when its time is later, so Wednesday 18:30 is
        // 17:30Z the same day.
        QTest::newRow("weekly, later the same day") << "WEEKLY"
                                                    << "18:30"
                                                    << "WED"
                                                    << "2027-03-10T09:00:00Z"
                                                    << "2027-03-10T17:30:00Z";
        // Wednesday 09:00 local is an hour before "after", so the next run is the following
        // Wednesday, the 17th.
        QTest::newRow("weekly, a week later") << "WEEKLY"
                                              << "09:00"
                                              << "WED"
                                              << "2027-03-10T09:00:00Z"
                                              << "2027-03-17T08:00:00Z";
    }
    void nextRun()
    {
        QFETCH(QString, type);
        QFETCH(QString, time);
        QFETCH(QString, days);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        ReminderSchedule s;
        s.type = type;
        s.timeOfDay = QTime::fromString(time, QStringLiteral("HH:mm"));
        if (!days.isEmpty())
            s.days = days.split(QLatin1Char(','));
        // The third argument is the interval anchor, and 0 is passed because these rows are DAILY
        // or WEEKLY schedules.
        const auto next = nextRunAfter(s, utc(qPrintable(after)), 0, kBerlin);
        // Every row has a future run, so an empty result fails the test before the value is read.
        QVERIFY(next.has_value());
        QCOMPARE(isoUtc(*next), expected);
    }

    // Interval runs sit on a grid of the anchor plus whole intervals. A late check returns the
    // next grid point; missed runs are not replayed and the grid does not restart.
    void intervalSkipsMissedRuns()
    {
        ReminderSchedule s;
        s.type = QStringLiteral("INTERVAL");
        s.intervalMinutes = 90;
        const qint64 anchor = utc("2027-03-10T09:00:00Z");
        // One millisecond before the anchor, the anchor itself is the next run.
        QCOMPARE(isoUtc(*nextRunAfter(s, anchor - 1, anchor, kBerlin)), QStringLiteral("2027-03-10T09:00:00Z"));
        // At 100 minutes past 09:00Z the grid points are 09:00, 10:30 and 12:00. 10:30 has already
        // passed, so 12:00Z is returned and the missed run is skipped.
        QCOMPARE(
            isoUtc(*nextRunAfter(s, anchor + 100 * 60000, anchor, kBerlin)), QStringLiteral("2027-03-10T12:00:00Z"));
        s.type = QStringLiteral("ONCE");
        s.runAtMs = anchor;
        // A one-time schedule whose run time is not after the given instant has no next run.
        QVERIFY(!nextRunAfter(s, anchor, 0, kBerlin).has_value());
    }

    // A daily reminder set the day before the spring change fires at 08:00 Berlin time on both days:
    // once each, not a minute early, and Rova's message is what arrives.
    void deliveredOnceAtTheMinuteAcrossDaylightSaving()
    {
        ServerSettings settings = TestApi::defaults();
        settings.timeZone = QStringLiteral("Europe/Berlin");
        // With the tick at 0, the test drives delivery itself through deliverDueReminders, so each
        // step sees exactly the clock value it sets.
        settings.reminderTickMs = 0;
        // This is thirty days in milliseconds, longer than the day or so the test clock moves
        // here.
        settings.accessTokenTtlMs = 30LL * 24 * 3600 * 1000;
        TestApi api(settings);
        // 06:30Z on Saturday is 07:30 in Berlin, half an hour before the first run.
        api.clock().set(utc("2027-03-27T06:30:00Z"));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString group = api.pair(ann, ben);
        // Code 0 only means the message was accepted. The reminder appears afterwards, which is
        // why the test waits below.
        QCOMPARE(api.sendText(ann, group, "Rova, remind me every day at 8:00 to water the plants").code(), 0);
        const QString path = "/api/im/conversations/" + group + "/reminders";
        QJsonArray ongoing;
        // qWaitFor polls until the list is non-empty or its timeout runs out, because Rova handles
        // the message after sendText returns.
        QVERIFY(QTest::qWaitFor([&] {
            ongoing = api.call("GET", path, QJsonValue::Undefined, &ann).object().value("ongoing").toArray();
            return !ongoing.isEmpty();
        }));
        const QJsonObject item = ongoing.first().toObject();
        QCOMPARE(item.value("scheduleType").toString(), QStringLiteral("DAILY"));
        QCOMPARE(item.value("timeOfDay").toString(), QStringLiteral("08:00"));
        QCOMPARE(item.value("title").toString(), QStringLiteral("water the plants"));
        QCOMPARE(item.value("timezone").toString(), QStringLiteral("Europe/Berlin"));
        // Saturday 08:00 winter time is 07:00Z.
        QCOMPARE(item.value("nextRunAt").toString(), QStringLiteral("2027-03-27T07:00:00.000Z"));

        struct Step {
            const char *at;
            int delivered;
        };
        // One second early gives 0, and the exact minute gives 1. Thirty seconds later gives 0
        // because that run is done. Sunday 05:59Z is 07:59 summer time and gives 0, and 06:00Z
        // gives 1. At 07:00Z, which is 08:00 at the old offset, nothing must fire.
        const Step steps[] = {{"2027-03-27T06:59:59Z", 0}, {"2027-03-27T07:00:00Z", 1}, {"2027-03-27T07:00:30Z", 0},
            {"2027-03-28T05:59:00Z", 0}, {"2027-03-28T06:00:00Z", 1}, {"2027-03-28T07:00:00Z", 0}};
        int total = 0;
        for (const Step &step : steps) {
            api.clock().set(utc(step.at));
            QCOMPARE(api.server().deliverDueReminders(), step.delivered);
            total += step.delivered;
            // Counting through ben checks that the other member receives Rova's message. The
            // running total exposes any duplicate.
            QCOMPARE(reminderMessages(api, ben, group), total);
        }
        const QJsonObject after = api.call("GET", path, QJsonValue::Undefined, &ben).object();
        const QJsonObject again = after.value("ongoing").toArray().first().toObject();
        // The last run is Sunday's, and the next is Monday 08:00 summer time, 06:00Z.
        QCOMPARE(again.value("lastRunAt").toString(), QStringLiteral("2027-03-28T06:00:00.000Z"));
        QCOMPARE(again.value("nextRunAt").toString(), QStringLiteral("2027-03-29T06:00:00.000Z"));
    }

    // A one-time reminder fires once at its minute, then moves from "ongoing" to "completed" and
    // cannot be made active again.
    void oneTimeReminderCompletes()
    {
        ServerSettings settings = TestApi::defaults();
        settings.reminderTickMs = 0;
        TestApi api(settings);
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString group = api.pair(ann, ben);
        QCOMPARE(api.sendText(ann, group, "remind me in one minute to stretch").code(), 0);
        const QString path = "/api/im/conversations/" + group + "/reminders";
        QVERIFY(QTest::qWaitFor([&] {
            return !api.call("GET", path, QJsonValue::Undefined, &ann).object().value("ongoing").toArray().isEmpty();
        }));
        // 59 seconds after the request, the run due at one minute is not yet due.
        api.clock().advance(59 * 1000);
        QCOMPARE(api.server().deliverDueReminders(), 0);
        api.clock().advance(1000);
        QCOMPARE(api.server().deliverDueReminders(), 1);
        // An hour later nothing more is sent, because the one-time run is used up.
        api.clock().advance(3600 * 1000);
        QCOMPARE(api.server().deliverDueReminders(), 0);
        const QJsonObject lists = api.call("GET", path, QJsonValue::Undefined, &ben).object();
        QVERIFY(lists.value("ongoing").toArray().isEmpty());
        const QJsonObject done = lists.value("completed").toArray().first().toObject();
        QCOMPARE(done.value("status").toString(), QStringLiteral("COMPLETED"));
        QVERIFY(!done.value("lastRunAt").toString().isEmpty());
        QVERIFY(done.value("nextRunAt").isNull());
        // The list is fetched by ben, so "mine" is false. It reflects the caller, not the creator.
        QCOMPARE(done.value("mine").toBool(), false);
        // The creator also sees exactly one delivery.
        QCOMPARE(reminderMessages(api, ann, group), 1);
        // A delivered reminder cannot be resumed.
        QCOMPARE(api.call("PATCH", path + "/" + QString::number(done.value("id").toInteger()),
                        QJsonObject {{"status", "ACTIVE"}}, &ann)
                     .status,
            400);
    }

    // Only the creator may pause, resume or delete a reminder. Other members get 403, non-members
    // get 404, and invalid status changes get 400.
    void onlyTheCreatorChangesIt()
    {
        ServerSettings settings = TestApi::defaults();
        settings.reminderTickMs = 0;
        settings.accessTokenTtlMs = 30LL * 24 * 3600 * 1000;
        TestApi api(settings);
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session eve = api.signIn();
        const QString group = api.pair(ann, ben);
        QCOMPARE(api.sendText(ann, group, "Rova remind me every day at 9:00 to stretch").code(), 0);
        const QString path = "/api/im/conversations/" + group + "/reminders";
        QJsonObject item;
        QVERIFY(QTest::qWaitFor([&] {
            item = api.call("GET", path, QJsonValue::Undefined, &ann)
                       .object()
                       .value("ongoing")
                       .toArray()
                       .first()
                       .toObject();
            return !item.isEmpty();
        }));
        QCOMPARE(item.value("mine").toBool(), true);
        // A reminder created from this request reports LOW intensity.
        QCOMPARE(item.value("intensity").toString(), QStringLiteral("LOW"));
        const QString one = path + "/" + QString::number(item.value("id").toInteger());
        const QJsonObject pause {{"status", "PAUSED"}};

        // Eve is not in the conversation, so both listing and changing answer 404, the same as an
        // unknown id.
        QCOMPARE(api.call("GET", path, QJsonValue::Undefined, &eve).status, 404);
        QCOMPARE(api.call("PATCH", one, pause, &eve).status, 404);
        // Ben is a member and can see the reminder, but he is refused with 403 because he did not
        // create it.
        QCOMPARE(api.call("PATCH", one, pause, &ben).status, 403);
        QCOMPARE(api.call("DELETE", one, QJsonValue::Undefined, &ben).status, 403);
        // Setting COMPLETED through PATCH is rejected with 400, even for the creator.
        QCOMPARE(api.call("PATCH", one, QJsonObject {{"status", "COMPLETED"}}, &ann).status, 400);
        // "1e3" is not taken as the id 1000. It answers 404, like the unknown id 999.
        QCOMPARE(api.call("PATCH", path + "/1e3", pause, &ann).status, 404);
        QCOMPARE(api.call("PATCH", path + "/999", pause, &ann).status, 404);

        const Answer paused = api.call("PATCH", one, pause, &ann);
        QCOMPARE(paused.status, 200);
        QCOMPARE(paused.object().value("status").toString(), QStringLiteral("PAUSED"));
        // Two days pass while the reminder is paused, covering two 09:00 runs, and nothing is
        // delivered.
        api.clock().advance(2LL * 24 * 3600 * 1000);
        QCOMPARE(api.server().deliverDueReminders(), 0);
        const Answer resumed = api.call("PATCH", one, QJsonObject {{"status", "ACTIVE"}}, &ann);
        QCOMPARE(resumed.object().value("status").toString(), QStringLiteral("ACTIVE"));
        // After resuming, the next run lies after the current clock, so the runs missed while
        // paused are not replayed.
        QVERIFY(utc(qPrintable(resumed.object().value("nextRunAt").toString())) > api.clock().nowMs());

        // After deletion the reminder disappears from the other member's list as well.
        QCOMPARE(api.call("DELETE", one, QJsonValue::Undefined, &ann).status, 200);
        QVERIFY(api.call("GET", path, QJsonValue::Undefined, &ben).object().value("ongoing").toArray().isEmpty());
        // The creator's alarm list is also empty once the only reminder is deleted.
        QCOMPARE(api.call("GET", "/api/im/reminders/alarms", QJsonValue::Undefined, &ann)
                     .object()
                     .value("alarms")
                     .toArray()
                     .size(),
            0);
    }

    // A request without a time gets an explanatory reply from Rova and creates no reminder, active
    // or completed.
    void unclearRequestCreatesNothing()
    {
        ServerSettings settings = TestApi::defaults();
        settings.reminderTickMs = 0;
        TestApi api(settings);
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString group = api.pair(ann, ben);
        QCOMPARE(api.sendText(ann, group, "remind me to call mum").code(), 0);
        // Rova answers with examples; no reminder exists.
        QVERIFY(QTest::qWaitFor([&] {
            const auto items
                = api.call("GET", "/api/im/conversations/" + group + "/messages", QJsonValue::Undefined, &ann)
                      .object()
                      .value("items")
                      .toArray();
            for (const auto &m : items) {
                // Rova's reply is recognised by its example wording "every day at". Waiting for it
                // ensures the request was handled before the lists are checked.
                if (m.toObject().value("displayPayload").toObject().value("text").toString().contains("every day at"))
                    return true;
            }
            return false;
        }));
        const QJsonObject lists
            = api.call("GET", "/api/im/conversations/" + group + "/reminders", QJsonValue::Undefined, &ann).object();
        // Both lists are empty, so the request left no record at all, not even a completed one.
        QVERIFY(lists.value("ongoing").toArray().isEmpty());
        QVERIFY(lists.value("completed").toArray().isEmpty());
    }
};

// Runs the test object with a non-GUI application, which is enough for these tests.
QTEST_GUILESS_MAIN(TstDevServerReminders)
#include "tst_devserver_reminders.moc"
