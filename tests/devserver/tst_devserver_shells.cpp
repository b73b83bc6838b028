// Shells on the service: wallets, the mission rules and their day, gifts (every refusal, idempotent
// repeats, two sends racing for the last shells), gift records with paging, transfers to the agent and
// ownership: nobody reads or spends another person's wallet or another island's gifts.
#include "TestApi.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Undefined JSON value used as the body argument of every GET call in this file.
const QJsonValue none = QJsonValue::Undefined;

// Reads the caller's own wallet; gives -1 when the call fails or has no balance field, so a failed
// lookup never matches an expected balance.
qint64 balanceOf(TestApi &api, const Session &s)
{
    const Answer a = api.call("GET", "/api/wallet/me", none, &s);
    return a.code() == 0 ? a.object().value("balance").toInteger(-1) : -1;
}

// Scans the islands in the caller's mission view for the given spaceNo; gives an empty object when
// none matches, so later reads yield empty strings and zeros.
QJsonObject islandOf(TestApi &api, const Session &s, const QString &spaceNo)
{
    for (const QJsonValue v : api.call("GET", "/api/missions/me", none, &s).object().value("islands").toArray()) {
        if (v.toObject().value("spaceNo").toString() == spaceNo)
            return v.toObject();
    }
    return {};
}

// Picks one mission by code from an island object, or an empty object when that code is absent.
QJsonObject missionOf(const QJsonObject &island, const QString &code)
{
    for (const QJsonValue v : island.value("missions").toArray()) {
        if (v.toObject().value("code").toString() == code)
            return v.toObject();
    }
    return {};
}

// Posts one gift. Without a requestId a fresh UUID is used, so each call is a new gift; passing
// the same requestId twice makes the second call a repeat of the first.
Answer sendGift(
    TestApi &api, const Session &s, const QString &spaceNo, const QString &sku, const QString &requestId = {})
{
    const QString id = requestId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : requestId;
    return api.call("POST", QStringLiteral("/api/spaces/%1/gifts").arg(spaceNo),
        QJsonObject {{"requestId", id}, {"skuCode", sku}}, &s);
}

// Fetches one page of an island's gift records; page numbers start at 0, as the paging test shows.
Answer records(TestApi &api, const Session &s, const QString &spaceNo, int page, int size)
{
    return api.call("GET", QStringLiteral("/api/spaces/%1/gifts").arg(spaceNo), none, &s,
        QUrlQuery {{"page", QString::number(page)}, {"size", QString::number(size)}});
}

// Server settings for one test: wallet seed, gift cooldown in ms, daily gift limit and the gift
// switch. The defaults (no cooldown, limit 100) keep tests that send several gifts from being
// throttled.
ServerSettings settingsWith(qint64 seed, qint64 cooldownMs = 0, int dailyLimit = 100, bool giftsOn = true)
{
    ServerSettings s = TestApi::defaults();
    s.walletSeedShells = seed;
    s.giftCooldownMs = cooldownMs;
    s.giftDailyLimit = dailyLimit;
    s.giftEnabled = giftsOn;
    s.accessTokenTtlMs = 30LL * 24 * 3600 * 1000; // the mission tests move the clock by days
    return s;
}

// A wall-clock time in the service's zone, as ms since the epoch.
qint64 shanghai(const QString &localTime)
{
    // The string carries no zone, so its date and time are taken as fields and placed in
    // Asia/Shanghai; a 12:00 string becomes noon there, whatever zone the test machine uses.
    const QDateTime local = QDateTime::fromString(localTime, Qt::ISODate);
    return QDateTime(local.date(), local.time(), QTimeZone("Asia/Shanghai")).toMSecsSinceEpoch();
}

// Two requests put on the wire before either is answered; gives both answers.
QList<Answer> sendTogether(
    TestApi &api, const Session &s, const QString &spaceNo, const QList<QPair<QString, QString>> &skuAndIds)
{
    // Uses its own network manager instead of api.call, so both posts are queued before the event
    // loop runs and reach the server together; the bearer token and JSON content type are
    // therefore set here by hand.
    QNetworkAccessManager net;
    QList<QNetworkReply *> replies;
    for (const auto &[sku, id] : skuAndIds) {
        QNetworkRequest request(api.url(QStringLiteral("/api/spaces/%1/gifts").arg(spaceNo)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + s.accessToken.toUtf8());
        replies << net.post(request, QJsonDocument(QJsonObject {{"requestId", id}, {"skuCode", sku}}).toJson());
    }
    QEventLoop loop;
    // The loop quits once every reply has finished; the counter and list are captured by reference
    // and outlive the loop.
    int finished = 0;
    for (QNetworkReply *r : replies) {
        QObject::connect(r, &QNetworkReply::finished, &loop, [&] {
            if (++finished == replies.size())
                loop.quit();
        });
    }
    // Ten-second guard so a lost reply cannot hang the test; a reply still unfinished then reads
    // as status 0.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QList<Answer> answers;
    // Builds each Answer from the raw status, body and parsed envelope, so callers read code() and
    // object() as for any other answer; answers keep the order of skuAndIds.
    for (QNetworkReply *r : replies) {
        Answer a;
        a.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = r->readAll();
        a.envelope = QJsonDocument::fromJson(a.body).object();
        answers << a;
        r->deleteLater();
    }
    return answers;
}
} // namespace

class TstDevServerShells : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves QStandardPaths to test-only locations, so whatever the server writes stays
    // out of the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Seed 100 plus 50 from pairing gives 150 to each paired person. A CRAB costs 30, so the
    // sender drops to 120 while the partner stays at 150: receiving a gift does not credit the
    // person. The last call carries no session and is refused with 401.
    void aNewWalletHoldsTheSeedAndEachPersonSeesOnlyTheirOwn()
    {
        TestApi api(settingsWith(100));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session cat = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        // Pairing pays both people once; the third person has only the seed.
        QCOMPARE(balanceOf(api, ann), 150);
        QCOMPARE(balanceOf(api, ben), 150);
        QCOMPARE(balanceOf(api, cat), 100);
        QCOMPARE(sendGift(api, ann, spaceNo, "CRAB").code(), 0);
        QCOMPARE(balanceOf(api, ann), 120);
        QCOMPARE(balanceOf(api, ben), 150);
        QCOMPARE(balanceOf(api, cat), 100);
        QCOMPARE(api.call("GET", "/api/wallet/me").status, 401);
    }

    // The mission table on one island as the steps go: which missions are done, which can still pay.
    void missionStates_data()
    {
        // Each row names a comma-separated list of steps and the mission state afterwards. Worked
        // through: seed 100; join pays PAIR_SUCCESS 50 (150, todayEarned 50); both speaking fills
        // DAILY_MUTUAL's target of 2 and pays 10 (160, todayEarned 60, streak 1); speaking again
        // that day pays nothing; a new day resets progress and todayEarned; both speaking then
        // pays 10 more (170) and lifts the streak to 2, unless a day was skipped, which leaves it
        // at 1. A paid mission reads an empty rewardStatus.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("dailyStatus");
        QTest::addColumn<QString>("dailyReward");
        QTest::addColumn<int>("dailyProgress");
        QTest::addColumn<QString>("pairStatus");
        QTest::addColumn<QString>("pairReward");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("todayEarned");
        QTest::addColumn<qint64>("streak");

        const QString open = QStringLiteral("IN_PROGRESS");
        const QString done = QStringLiteral("COMPLETED");
        const QString available = QStringLiteral("AVAILABLE");
        QTest::newRow("waiting for the partner")
            << "create" << open << available << 0 << open << available << qint64(100) << qint64(0) << qint64(0);
        QTest::newRow("partner joined") << "create,join" << open << available << 0 << done << QString() << qint64(150)
                                        << qint64(50) << qint64(0);
        QTest::newRow("only one spoke") << "create,join,ann" << open << available << 1 << done << QString()
                                        << qint64(150) << qint64(50) << qint64(0);
        QTest::newRow("both spoke") << "create,join,ann,ben" << done << QString() << 2 << done << QString()
                                    << qint64(160) << qint64(60) << qint64(1);
        QTest::newRow("both spoke again the same day") << "create,join,ann,ben,ann,ben" << done << QString() << 2
                                                       << done << QString() << qint64(160) << qint64(60) << qint64(1);
        QTest::newRow("the next day, nobody spoke yet") << "create,join,ann,ben,day" << open << available << 0 << done
                                                        << QString() << qint64(160) << qint64(0) << qint64(1);
        QTest::newRow("the next day, both spoke") << "create,join,ann,ben,day,ben,ann" << done << QString() << 2 << done
                                                  << QString() << qint64(170) << qint64(10) << qint64(2);
        QTest::newRow("a day skipped breaks the streak")
            << "create,join,ann,ben,day,day,ann,ben" << done << QString() << 2 << done << QString() << qint64(170)
            << qint64(10) << qint64(1);
    }

    void missionStates()
    {
        QFETCH(QString, steps);
        TestApi api(settingsWith(100));
        // The clock starts at noon in the service zone, so each one-day advance lands at noon on
        // the next calendar day, far from midnight.
        api.clock().set(shanghai(QStringLiteral("2026-03-01T12:00:00")));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        QString code;
        QString group;
        // Steps: create makes ann's island and keeps its invite code, join has ben use that code
        // and keeps the group id, ann or ben sends one text to the group, day moves the clock 24
        // hours.
        for (const QString &step : steps.split(QLatin1Char(','))) {
            if (step == QLatin1String("create")) {
                const Answer created = api.call("POST", "/api/pairings", QJsonObject {{"selfNickname", "Ann"}}, &ann);
                spaceNo = created.object().value("spaceNo").toString();
                code = created.object().value("inviteCode").toString();
            } else if (step == QLatin1String("join")) {
                group = api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}}, &ben)
                            .object()
                            .value("conversationId")
                            .toString();
            } else if (step == QLatin1String("ann") || step == QLatin1String("ben")) {
                // Each text must be accepted; the missions are read only after all steps have run.
                QCOMPARE(
                    api.sendText(step == QLatin1String("ann") ? ann : ben, group, QStringLiteral("hello")).code(), 0);
            } else if (step == QLatin1String("day")) {
                api.clock().advance(24LL * 3600 * 1000);
            }
        }
        const QJsonObject island = islandOf(api, ann, spaceNo);
        const QJsonObject daily = missionOf(island, "DAILY_MUTUAL");
        const QJsonObject pair = missionOf(island, "PAIR_SUCCESS");
        QTEST(daily.value("status").toString(), "dailyStatus");
        QTEST(daily.value("rewardStatus").toString(), "dailyReward");
        QTEST(daily.value("progress").toInt(), "dailyProgress");
        // The target is 2 in every row, one for each member who must speak.
        QCOMPARE(daily.value("target").toInt(), 2);
        // The daily period key is the calendar date in Asia/Shanghai at the clock's current time,
        // so it moves with each day step.
        QCOMPARE(daily.value("periodKey").toString(),
            QDateTime::fromMSecsSinceEpoch(api.clock().nowMs(), QTimeZone("Asia/Shanghai"))
                .date()
                .toString(Qt::ISODate));
        QTEST(pair.value("status").toString(), "pairStatus");
        QTEST(pair.value("rewardStatus").toString(), "pairReward");
        // In every row the pair mission's period key is ONCE.
        QCOMPARE(pair.value("periodKey").toString(), QStringLiteral("ONCE"));
        QTEST(balanceOf(api, ann), "balance");
        QTEST(island.value("todayEarned").toInteger(), "todayEarned");
        QTEST(island.value("streakDays").toInteger(), "streak");
    }

    // The mission day is the calendar day in the service's zone (Asia/Shanghai): 23:59 there and 00:01
    // the next morning are two days, although both are the same UTC date.
    void theDailyMissionTurnsOverAtMidnightInTheServiceZone()
    {
        TestApi api(settingsWith(100));
        // Starting at 23:59 Shanghai time, pairing and both texts land on the first day (150 + 10
        // = 160). Two minutes later it is 00:01 on the next day there, the daily mission is
        // AVAILABLE again and both texts pay another 10 (170); the two consecutive days make a
        // streak of 2.
        api.clock().set(shanghai(QStringLiteral("2026-03-01T23:59:00")));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        api.sendText(ann, group, QStringLiteral("late"));
        api.sendText(ben, group, QStringLiteral("late too"));
        QCOMPARE(missionOf(islandOf(api, ann, spaceNo), "DAILY_MUTUAL").value("periodKey").toString(),
            QStringLiteral("2026-03-01"));
        QCOMPARE(balanceOf(api, ann), 160);
        api.clock().advance(2 * 60 * 1000);
        const QJsonObject next = missionOf(islandOf(api, ann, spaceNo), "DAILY_MUTUAL");
        QCOMPARE(next.value("periodKey").toString(), QStringLiteral("2026-03-02"));
        QCOMPARE(next.value("rewardStatus").toString(), QStringLiteral("AVAILABLE"));
        api.sendText(ann, group, QStringLiteral("morning"));
        api.sendText(ben, group, QStringLiteral("morning!"));
        QCOMPARE(balanceOf(api, ann), 170);
        QCOMPARE(islandOf(api, ann, spaceNo).value("streakDays").toInt(), 2);
    }

    // The daily mission pays a person once a day, on the first island where it completes; the pair
    // mission pays a pair once. Elsewhere the mission reads "GRANTED_ELSEWHERE".
    void aMissionPaidOnOneIslandIsGrantedElsewhereOnTheOther()
    {
        TestApi api(settingsWith(100));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString first;
        QString second;
        const QString g1 = api.pair(ann, ben, &first);
        // Pairing the same two people a second time gives a second island but no second pair
        // reward: the balance stays at 150.
        const QString g2 = api.pair(ann, ben, &second);
        QCOMPARE(balanceOf(api, ann), 150);
        api.sendText(ann, g1, QStringLiteral("a"));
        api.sendText(ben, g1, QStringLiteral("b"));
        api.sendText(ann, g2, QStringLiteral("c"));
        api.sendText(ben, g2, QStringLiteral("d"));
        // Both islands complete the daily mission, yet only 10 is paid: 150 + 10 = 160.
        QCOMPARE(balanceOf(api, ann), 160);
        const QJsonObject there = islandOf(api, ann, second);
        QCOMPARE(
            missionOf(there, "DAILY_MUTUAL").value("rewardStatus").toString(), QStringLiteral("GRANTED_ELSEWHERE"));
        QCOMPARE(
            missionOf(there, "PAIR_SUCCESS").value("rewardStatus").toString(), QStringLiteral("GRANTED_ELSEWHERE"));
        // The second island earned nothing today, because both rewards were paid on the first.
        QCOMPARE(there.value("todayEarned").toInt(), 0);
        QCOMPARE(missionOf(islandOf(api, ann, first), "DAILY_MUTUAL").value("status").toString(),
            QStringLiteral("COMPLETED"));
    }

    // Each scenario sets up one refusal; balanceAfter is worked from seed 100 plus 50 for pairing:
    // 150 when nothing was spent; 20 for poor (seed 0, then 50 - 30 for a first crab); 140 after
    // one 10-shell shrimp for cooldown, daily and conflict; 100 for the outsider, who never
    // paired. The conflict-island row's value is not used.
    void giftRefusals_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("balanceAfter"); // the sender's balance after the refused send

        QTest::newRow("unknown food") << "sku" << 42009 << qint64(150);
        QTest::newRow("not enough shells") << "poor" << 42001 << qint64(20);
        QTest::newRow("still eating the last one") << "cooldown" << 42010 << qint64(140);
        QTest::newRow("enough for today") << "daily" << 42011 << qint64(140);
        QTest::newRow("gifting off") << "off" << 42008 << qint64(150);
        QTest::newRow("not the caller's island") << "outsider" << 42003 << qint64(100);
        QTest::newRow("no such island") << "nowhere" << 42003 << qint64(150);
        QTest::newRow("request id reused for another food") << "conflict" << 42002 << qint64(140);
        QTest::newRow("request id reused on another island") << "conflict-island" << 42002 << qint64(140);
    }

    void giftRefusals()
    {
        QFETCH(QString, scenario);
        const bool poor = scenario == QLatin1String("poor");
        // Only the scenario's own setting changes: seed 0 for poor, a 60-second cooldown, a daily
        // limit of 1, or gifts switched off.
        TestApi api(settingsWith(poor ? 0 : 100, scenario == QLatin1String("cooldown") ? 60000 : 0,
            scenario == QLatin1String("daily") ? 1 : 100, scenario != QLatin1String("off")));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session cat = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        // By default ann sends a FISH to her own island under a fresh request id; the branches
        // below change one of these or send a first gift.
        Session sender = ann;
        QString target = spaceNo;
        QString sku = QStringLiteral("FISH");
        QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (scenario == QLatin1String("sku")) {
            sku = QStringLiteral("LOBSTER");
        } else if (poor) {
            QCOMPARE(sendGift(api, ann, spaceNo, "CRAB").code(), 0); // 50 from the pairing - 30
            // A crab needs 30 and only 20 is left.
            sku = QStringLiteral("CRAB");
        } else if (scenario == QLatin1String("cooldown") || scenario == QLatin1String("daily")) {
            // The first shrimp is paid, so the FISH that follows meets the running cooldown or the
            // spent daily limit of 1.
            QCOMPARE(sendGift(api, ann, spaceNo, "SHRIMP").code(), 0);
        } else if (scenario == QLatin1String("outsider")) {
            // cat never joined this island.
            sender = cat;
        } else if (scenario == QLatin1String("nowhere")) {
            target = QStringLiteral("99999999");
        } else if (scenario.startsWith(QLatin1String("conflict"))) {
            // The first send under requestId pays a shrimp; the refused send reuses that id,
            // either for a FISH on the same island or for a SHRIMP on a second island made by
            // pairing ann with cat.
            QCOMPARE(sendGift(api, ann, spaceNo, "SHRIMP", requestId).code(), 0);
            if (scenario == QLatin1String("conflict-island")) {
                sku = QStringLiteral("SHRIMP");
                QString other;
                api.pair(ann, cat, &other);
                target = other;
            }
        }
        const Answer refused = sendGift(api, sender, target, sku, requestId);
        QTEST(refused.code(), "code");
        QVERIFY(refused.status >= 400);
        // Pairing twice moves ann to 100 + 50 + 50 - 10 = 190, so this row checks that value
        // instead of the table's.
        if (scenario == QLatin1String("conflict-island"))
            QCOMPARE(balanceOf(api, sender), 190); // paired twice, one shrimp
        else
            QTEST(balanceOf(api, sender), "balanceAfter");
        // Records are counted on ann's first island: exactly one where a first gift was paid
        // before the refusal (poor, cooldown, daily and both conflict rows), none otherwise, so no
        // refused send leaves a record there.
        const int expectedRecords = poor || scenario == QLatin1String("cooldown") || scenario == QLatin1String("daily")
                || scenario.startsWith(QLatin1String("conflict"))
            ? 1
            : 0;
        QCOMPARE(records(api, ann, spaceNo, 0, 30).object().value("total").toInt(), expectedRecords);
    }

    // The same request id sent again (a retry after a lost answer) answers the same record and charges once.
    void aRepeatedSendChargesOnce()
    {
        // A 30-second cooldown is set so the repeat, one second later, would be refused if it were
        // taken as a new gift.
        TestApi api(settingsWith(100, 30000));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        const Answer first = sendGift(api, ann, spaceNo, "FISH", QStringLiteral("retry-1"));
        QCOMPARE(first.code(), 0);
        // 150 - 20 for the fish = 130; cooldownUntil is the clock's time plus 30000 ms.
        QCOMPARE(first.object().value("balance").toInt(), 130);
        QCOMPARE(first.object().value("cooldownSeconds").toInt(), 30);
        QCOMPARE(first.object().value("cooldownUntil").toInteger(), api.clock().nowMs() + 30000);
        api.clock().advance(1000);
        const Answer again = sendGift(api, ann, spaceNo, "FISH", QStringLiteral("retry-1"));
        QCOMPARE(again.code(), 0); // not the cooldown refusal: it is the same gift
        QCOMPARE(again.object().value("recordId"), first.object().value("recordId"));
        QCOMPARE(again.object().value("balance").toInt(), 130);
        // The repeat reports the cooldown still left: 30 s minus the 1 s the clock moved = 29.
        QCOMPARE(again.object().value("cooldownSeconds").toInt(), 29);
        QCOMPARE(balanceOf(api, ann), 130);
        QCOMPARE(records(api, ben, spaceNo, 0, 30).object().value("total").toInt(), 1);
        // The fish's 20 shells sit in the island's agent wallet, read here by the partner, who is
        // a member.
        QCOMPARE(api.call("GET", QStringLiteral("/api/spaces/%1/agent/wallet").arg(spaceNo), none, &ben)
                     .object()
                     .value("balance")
                     .toInt(),
            20);
    }

    // Two sends racing for the last 30 shells: exactly one is paid, the other is refused, the balance
    // ends at zero. Two copies of one request racing are one gift.
    void twoSendsOfTheLastShellsAtOnce()
    {
        // Seed 0, so ann has 50 from pairing and 30 after the 20-shell fish: enough for exactly
        // one 30-shell crab.
        TestApi api(settingsWith(0));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        QCOMPARE(sendGift(api, ann, spaceNo, "FISH").code(), 0);
        QCOMPARE(balanceOf(api, ann), 30); // 50 for the pairing - 20
        const QList<Answer> answers = sendTogether(api, ann, spaceNo, {{"CRAB", "a"}, {"CRAB", "b"}});
        QCOMPARE(answers.size(), 2);
        // The codes are sorted because either answer may be the paid one; the refusal is 42001,
        // the same code as the not-enough-shells row.
        QList<int> codes {answers[0].code(), answers[1].code()};
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (QList<int> {0, 42001}));
        QCOMPARE(balanceOf(api, ann), 0);
        QCOMPARE(records(api, ann, spaceNo, 0, 30).object().value("total").toInt(), 2); // the fish and one crab

        QCOMPARE(balanceOf(api, ben), 50);
        // ben starts at 50. Two copies of request x are one gift: both answer success with one
        // recordId, and only 10 is charged (50 - 10 = 40).
        const QList<Answer> same = sendTogether(api, ben, spaceNo, {{"SHRIMP", "x"}, {"SHRIMP", "x"}});
        QCOMPARE(same[0].code(), 0);
        QCOMPARE(same[1].code(), 0);
        QCOMPARE(same[0].object().value("recordId"), same[1].object().value("recordId"));
        QCOMPARE(balanceOf(api, ben), 40);
    }

    void recordsComeNewestFirstInPages()
    {
        // Seed 500 so five gifts never run short; ann sends the shrimp, crab and shrimp, ben the
        // two fish.
        TestApi api(settingsWith(500));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session cat = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        const QStringList sent {"SHRIMP", "FISH", "CRAB", "SHRIMP", "FISH"};
        for (const QString &sku : sent)
            QCOMPARE(sendGift(api, sku == QLatin1String("FISH") ? ben : ann, spaceNo, sku).code(), 0);
        QStringList seen;
        // Pages of 2 over 5 records: pages 0 and 1 hold 2, page 2 holds 1, page 3 is empty, and
        // every page reports the total of 5; reading them in order gives the sends newest first.
        for (int page = 0; page < 4; ++page) {
            const QJsonObject p = records(api, ann, spaceNo, page, 2).object();
            QCOMPARE(p.value("total").toInt(), 5);
            QCOMPARE(p.value("records").toArray().size(), page < 2 ? 2 : page == 2 ? 1 : 0);
            for (const QJsonValue r : p.value("records").toArray())
                seen << r.toObject().value("skuCode").toString();
        }
        QStringList newestFirst = sent;
        std::reverse(newestFirst.begin(), newestFirst.end());
        QCOMPARE(seen, newestFirst);
        // A page of size 1 gives the newest record, ben's last fish, with its sender, names in
        // both languages, price and a millisecond ISO time.
        const QJsonObject newest = records(api, ben, spaceNo, 0, 1).object().value("records").toArray()[0].toObject();
        QCOMPARE(newest.value("fromDisplayName").toString(), QStringLiteral("Ben"));
        // fromUserId is a number equal to the sending session's userNo.
        QCOMPARE(newest.value("fromUserId").toInteger(), ben.userNo.toLongLong());
        QCOMPARE(newest.value("skuNameEn").toString(), QStringLiteral("Fish"));
        QCOMPARE(newest.value("skuNameZh").toString(), QStringLiteral("小鱼"));
        QCOMPARE(newest.value("priceShells").toInt(), 20);
        QVERIFY(QDateTime::fromString(newest.value("createdAt").toString(), Qt::ISODateWithMs).isValid());
        // Someone else's island: its records and its agent's wallet stay closed.
        QCOMPARE(records(api, cat, spaceNo, 0, 2).code(), 42003);
        QCOMPARE(api.call("GET", QStringLiteral("/api/spaces/%1/agent/wallet").arg(spaceNo), none, &cat).code(), 42003);
    }

    void rovaThanksTheGiverInTheGroup()
    {
        TestApi api(settingsWith(100));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        QCOMPARE(sendGift(api, ann, spaceNo, "SHRIMP", "thanks-1").code(), 0);
        QCOMPARE(sendGift(api, ann, spaceNo, "SHRIMP", "thanks-1").code(), 0); // a repeat is not thanked again
        // Counts the group messages whose display text contains the thanks to the sender.
        auto thanks = [&] {
            int n = 0;
            const QJsonArray items
                = api.call("GET", QStringLiteral("/api/im/conversations/%1/messages").arg(group), none, &ben)
                      .object()
                      .value("items")
                      .toArray();
            for (const QJsonValue m : items) {
                if (m.toObject().value("displayPayload").toObject().value("text").toString().contains("Thank you, Ann"))
                    ++n;
            }
            return n;
        };
        // Polls until one thank-you appears, then waits 50 ms more and checks again, so a second
        // thank-you for the repeated request would be caught.
        QTRY_COMPARE(thanks(), 1);
        QTest::qWait(50);
        QCOMPARE(thanks(), 1);
    }

    void transfersToTheAgent()
    {
        TestApi api(settingsWith(100));
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session cat = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        // Each transfer moves shells from the caller to the island's agent under a requestId.
        auto transfer = [&](const Session &s, const QString &id, qint64 amount) {
            return api.call("POST", "/api/wallet/transfer-to-agent",
                QJsonObject {{"requestId", id}, {"spaceNo", spaceNo}, {"amount", amount}}, &s);
        };
        // An amount of 0 is refused, and 1000 is more than the 150 ann holds.
        QCOMPARE(transfer(ann, "t0", 0).code(), 42006);
        QCOMPARE(transfer(ann, "t1", 1000).code(), 42001);
        const Answer paid = transfer(ann, "t2", 40);
        QCOMPARE(paid.code(), 0);
        // 150 - 40 = 110 for ann, and the agent wallet holds 40.
        QCOMPARE(paid.object().value("myBalance").toInt(), 110);
        QCOMPARE(paid.object().value("agentBalance").toInt(), 40);
        // Same id and amount returns the same journal entry and debits nothing more; the same id
        // with 41 is refused with the code a reused gift id gets.
        QCOMPARE(transfer(ann, "t2", 40).object().value("journalId"), paid.object().value("journalId"));
        QCOMPARE(transfer(ann, "t2", 41).code(), 42002);
        // cat is not a member of this island, so the transfer is refused and cat keeps the seed of
        // 100.
        QCOMPARE(transfer(cat, "t3", 10).code(), 42003);
        QCOMPARE(balanceOf(api, ann), 110);
        QCOMPARE(balanceOf(api, cat), 100);
    }

    void theCatalogueListsThreeFoods()
    {
        // Default settings; the catalogue order and the prices 10, 20 and 30 are the ones the
        // other tests' balance arithmetic relies on.
        TestApi api;
        const Session ann = api.signIn();
        const QJsonObject c = api.call("GET", "/api/gift/skus", none, &ann).object();
        QCOMPARE(c.value("giftEnabled").toBool(), true);
        QStringList codes;
        QList<int> prices;
        for (const QJsonValue v : c.value("skus").toArray()) {
            codes << v.toObject().value("code").toString();
            prices << v.toObject().value("priceShells").toInt();
        }
        QCOMPARE(codes, (QStringList {"SHRIMP", "FISH", "CRAB"}));
        QCOMPARE(prices, (QList<int> {10, 20, 30}));
    }
};

QTEST_GUILESS_MAIN(TstDevServerShells)
#include "tst_devserver_shells.moc"
