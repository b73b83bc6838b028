// The wallet store (coalesced refreshes, the throttle, failures, the island set, the session) and the
// gift store (the shared catalogue, a send's balance, pause and feeding, a failed send, the session),
// over scripted service calls that answer when the test says so.
#include "core/Errors.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Latch.h"
#include "messaging/SessionSource.h"
#include "messaging/shells/GiftStore.h"
#include "messaging/shells/MissionRules.h"
#include "messaging/shells/WalletStore.h"
#include "shell/Async.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelo;
using namespace kelo::messaging;

namespace {

// One scripted service call: counts its calls, holds them until released, then answers or fails.
template <typename T> struct Scripted {
    // Counts every call as it starts, before it waits, so a test can see requests that are still
    // held.
    int calls = 0;
    std::shared_ptr<Latch> gate = std::make_shared<Latch>();
    std::optional<T> answer;

    QCoro::Task<T> call()
    {
        ++calls;
        // The local copy keeps this call's latch alive after release() swaps gate for a fresh one.
        const std::shared_ptr<Latch> g = gate;
        co_await Latch::wait(g);
        // With no answer scripted, the released call throws, which the stores treat as a failed
        // request.
        if (!answer) {
            throw std::runtime_error("offline");
        }
        co_return T(*answer); // a copy: this QCoro moves out of a plain lvalue
    }
    // Opens the latch the pending calls wait on, then installs a closed one, so only the calls
    // made so far are let through and later calls wait again.
    void release()
    {
        gate->open();
        gate = std::make_shared<Latch>();
    }
    // Opens the current gate without replacing it, so later calls are let through as well as
    // pending ones.
    void passThrough() { gate->open(); }
};

core::MissionItem mission(const QString &status, std::optional<QString> rewardStatus, double reward = 10)
{
    core::MissionItem m;
    m.spaceNo = QStringLiteral("s1");
    m.code = QStringLiteral("X");
    m.status = status;
    m.reward = reward;
    m.periodKey = QStringLiteral("2026-03-01");
    m.rewardStatus = std::move(rewardStatus);
    return m;
}

// One island holding a single in-progress mission, which counts as available, so the wallet store
// has one island to show.
core::MissionsOverview overviewWith(const QString &spaceNo)
{
    core::IslandMissions island;
    island.spaceNo = spaceNo;
    island.missions = {mission(QStringLiteral("IN_PROGRESS"), std::nullopt)};
    return {{island}};
}

core::GroupSummary group(const QString &spaceNo)
{
    core::GroupSummary g;
    g.spaceNo = spaceNo;
    g.conversationId = QStringLiteral("c-") + spaceNo;
    g.displayName = spaceNo;
    return g;
}

// Members are built in declaration order: the session, then the group list, the group count and
// conversations stores, and last the wallet store that reads them. Reordering them would pass
// stores that are not yet built.
struct Fixture {
    ManualSessionSource session;
    QList<core::GroupSummary> groups {group(QStringLiteral("s1"))};
    // Each fetch copies the current groups, so appending to groups takes effect once the count
    // store is invalidated and asks again.
    GroupCountStore groupCount {[this]() -> QCoro::Task<GroupList> { co_return GroupList(groups); }, session};
    ConversationsStore conversations {groupCount, session};
    // The store's clock returns this value, so a test moves time by adding to now. It starts at
    // 1,000,000 ms.
    qint64 now = 1'000'000;
    Scripted<core::Balance> wallet;
    Scripted<core::MissionsOverview> missions;
    WalletStore store {{[this] { return wallet.call(); }, [this] { return missions.call(); }, [this] { return now; }},
        conversations, session};

    // Every test starts signed in as user u1, so a later set() with another user acts as a
    // sign-out.
    Fixture() { session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u1"), QStringLiteral("t")); }

    void answerBoth(double balance, const QString &spaceNo = QStringLiteral("s1"))
    {
        wallet.answer = core::Balance {balance};
        missions.answer = overviewWith(spaceNo);
    }
};

} // namespace

class TstShellStores : public QObject {
    Q_OBJECT

private slots:
    // By these rows, an absent reward status falls back on status: IN_PROGRESS is available and
    // COMPLETED is not. AVAILABLE counts as available even when completed. Either ELSEWHERE value
    // makes a mission elsewhere, not available and not open. An unknown value such as PAUSED is
    // none of the three except open.
    void missionClassification_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("rewardStatus"); // "-" for absent
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("open");

        QTest::newRow("in progress, no reward status") << "IN_PROGRESS"
                                                       << "-" << true << false << true;
        QTest::newRow("completed, no reward status") << "COMPLETED"
                                                     << "-" << false << false << false;
        QTest::newRow("in progress, available") << "IN_PROGRESS"
                                                << "AVAILABLE" << true << false << true;
        QTest::newRow("completed yet marked available") << "COMPLETED"
                                                        << "AVAILABLE" << true << false << false;
        QTest::newRow("granted on another island") << "IN_PROGRESS"
                                                   << "GRANTED_ELSEWHERE" << false << true << false;
        QTest::newRow("unavailable, taken elsewhere") << "IN_PROGRESS"
                                                      << "UNAVAILABLE_ELSEWHERE" << false << true << false;
        QTest::newRow("an unknown reward status") << "IN_PROGRESS"
                                                  << "PAUSED" << false << false << true;
    }
    void missionClassification()
    {
        QFETCH(QString, status);
        QFETCH(QString, rewardStatus);
        const core::MissionItem m
            = mission(status, rewardStatus == QLatin1String("-") ? std::nullopt : std::optional<QString>(rewardStatus));
        QTEST(isMissionAvailable(m), "available");
        QTEST(isMissionElsewhere(m), "elsewhere");
        QTEST(isMissionOpen(m), "open");
    }

    void upForGrabsSumsTheAvailableRewards()
    {
        core::IslandMissions island;
        island.missions = {mission(QStringLiteral("IN_PROGRESS"), std::nullopt, 10),
            mission(QStringLiteral("COMPLETED"), std::nullopt, 50),
            mission(QStringLiteral("IN_PROGRESS"), QStringLiteral("GRANTED_ELSEWHERE"), 20),
            mission(QStringLiteral("IN_PROGRESS"), QStringLiteral("AVAILABLE"), 5)};
        // Only the 10 (in progress, no reward status) and the 5 (AVAILABLE) are available: 10 + 5
        // = 15. The completed 50 and the 20 granted elsewhere are left out.
        QCOMPARE(upForGrabs(island), 15.0);
        QCOMPARE(availableCount(island), 2);
        QCOMPARE(openMissions(island.missions).size(), 2);
        // The done list is the completed 50 and the 20 granted elsewhere, since neither is open.
        QCOMPARE(doneMissions(island.missions).size(), 2);
        QCOMPARE(doneMissions(island.missions)[0].reward, 50.0); // the service's order is kept
    }

    void twoScreensFocusingAtOnceShareOnePairOfRequests()
    {
        Fixture f;
        f.answerBoth(120);
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("idle"));
        // Both refreshes start while the first pair of requests is held, so the second must join
        // them rather than send its own.
        f.store.startRefresh();
        f.store.startRefresh(true); // a forced call joins the one in flight too
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("loading"));
        QCOMPARE(f.wallet.calls, 1);
        QCOMPARE(f.missions.calls, 1); // both requests are out before either answers
        // Releasing both gates lets the shared requests finish in the same step, so the results
        // can be read straight away.
        f.wallet.release();
        f.missions.release();
        QCOMPARE(f.store.balance(), std::optional<double>(120));
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("ready"));
        QCOMPARE(f.store.islands().size(), 1);
    }

    void anUnforcedRefreshWithinFiveSecondsIsDropped()
    {
        Fixture f;
        f.answerBoth(100);
        f.wallet.passThrough();
        f.missions.passThrough();
        // Both gates pass through, so each refresh finishes at once and the call counts show which
        // refreshes went out.
        f.store.startRefresh();
        QCOMPARE(f.wallet.calls, 1);
        f.now += 4999;
        f.store.startRefresh();
        QCOMPARE(f.wallet.calls, 1);
        f.store.startRefresh(true);
        QCOMPARE(f.wallet.calls, 2);
        // now is 1,009,999 here: 9,999 ms after the first refresh and exactly 5,000 ms after the
        // forced one. Either way this unforced refresh is outside the window and goes out.
        f.now += 5000;
        f.store.startRefresh();
        QCOMPARE(f.wallet.calls, 3);
    }

    void failuresKeepWhatIsShown()
    {
        Fixture f;
        f.wallet.passThrough();
        f.missions.passThrough();
        // No answers are scripted yet, so both calls throw and there is nothing earlier to keep.
        f.store.startRefresh(); // both fail before any success
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("error"));
        QCOMPARE(f.store.balance(), std::nullopt);
        f.answerBoth(80);
        f.store.startRefresh(true);
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("ready"));
        // Clearing the answers makes the next forced refresh fail on both calls.
        f.wallet.answer.reset();
        f.missions.answer.reset();
        f.store.startRefresh(true);
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("ready")); // a ready store keeps its missions
        QCOMPARE(f.store.islands().size(), 1);
        QCOMPARE(f.store.balance(), std::optional<double>(80)); // and its balance
    }

    void aChangedIslandSetForcesARefresh()
    {
        Fixture f;
        f.answerBoth(100);
        f.wallet.passThrough();
        f.missions.passThrough();
        // The conversations store must be ready before the wallet store has an island set to
        // compare later refreshes with.
        kelo::startDetached(f.conversations.load(), [](std::exception_ptr) {});
        QTRY_COMPARE(f.conversations.status(), QStringLiteral("ready"));
        f.store.startRefresh();
        QCOMPARE(f.wallet.calls, 1);
        // The same set again: nothing; a new island within the 5 s: a forced refresh.
        kelo::startDetached(
            [](Fixture &fx) -> QCoro::Task<> { co_await fx.conversations.refresh(); }(f), [](std::exception_ptr) {});
        // The wait gives the detached refresh time to finish, so an unchanged set is shown to
        // cause no call rather than one that has not happened yet.
        QTest::qWait(20);
        QCOMPARE(f.wallet.calls, 1);
        f.groups.append(group(QStringLiteral("s2")));
        // Invalidating makes the count store fetch the groups again, so the next refresh sees s2.
        // now has not moved, so this second call can only come from the changed set, not from the
        // throttle.
        f.groupCount.invalidate();
        kelo::startDetached(
            [](Fixture &fx) -> QCoro::Task<> { co_await fx.conversations.refresh(); }(f), [](std::exception_ptr) {});
        QTRY_COMPARE(f.wallet.calls, 2);
    }

    void signingOutEmptiesTheStoreAndDropsTheAnswerInFlight()
    {
        Fixture f;
        f.answerBoth(100);
        f.wallet.passThrough();
        f.missions.passThrough();
        f.store.startRefresh();
        QCOMPARE(f.store.balance(), std::optional<double>(100));
        // Fresh closed gates hold the forced refresh below, so u1's answer is still pending when
        // the user changes.
        f.wallet.gate = std::make_shared<Latch>();
        f.missions.gate = std::make_shared<Latch>();
        f.store.startRefresh(true); // user u1's refresh, still out
        QSignalSpy balance(&f.store, &WalletStore::balanceChanged);
        // Switching to u2 while u1's requests are held must clear the store at once, without
        // waiting for the answers.
        f.session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u2"), QStringLiteral("t2"));
        QCOMPARE(f.store.balance(), std::nullopt);
        QCOMPARE(f.store.missionsStatus(), QStringLiteral("idle"));
        QVERIFY(f.store.islands().isEmpty());
        f.wallet.release();
        f.missions.release();
        QCOMPARE(f.store.balance(), std::nullopt); // u1's answer is not u2's balance
        // The single emission is the clear on the session switch; the late answer from u1 emits
        // nothing.
        QCOMPARE(balance.count(), 1);
        // u2's first refresh asks again at once (no throttle, no shared request from u1).
        f.wallet.passThrough();
        f.missions.passThrough();
        const int before = f.wallet.calls;
        f.store.startRefresh();
        QCOMPARE(f.wallet.calls, before + 1);
    }

    void cooldownAfterASend_data()
    {
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QVariant>("until");
        QTest::addColumn<QVariant>("expected");
        // Seconds take precedence over the moment: 1,000,000 + 10 × 1,000 = 1,010,000, not
        // 5,000,000.
        QTest::newRow("seconds win") << QVariant(10.0) << QVariant(5'000'000.0) << QVariant(qint64(1'010'000));
        QTest::newRow("only the moment") << QVariant() << QVariant(5'000'000.0) << QVariant(qint64(5'000'000));
        QTest::newRow("neither") << QVariant() << QVariant() << QVariant();
    }
    void cooldownAfterASend()
    {
        QFETCH(QVariant, seconds);
        QFETCH(QVariant, until);
        QFETCH(QVariant, expected);
        core::SendGiftResult r;
        if (seconds.isValid())
            r.cooldownSeconds = seconds.toDouble();
        if (until.isValid())
            r.cooldownUntil = until.toDouble();
        // now is 1,000,000 ms, so a cooldown in seconds is converted to milliseconds and added to
        // it.
        const auto got = cooldownUntilAfter(r, 1'000'000);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected.toLongLong());
    }

    void aSentGiftSetsTheBalanceThePauseAndTheFeeding()
    {
        Fixture f;
        Scripted<core::GiftSkusResult> catalog;
        // The catalogue holds one SKU, FISH, which the sends below name.
        catalog.answer = core::GiftSkusResult {true, {core::GiftSku {"FISH", "小鱼", "Fish", 20, std::nullopt, 1}}};
        int sends = 0;
        bool failNext = false;
        GiftStore gifts({[&] { return catalog.call(); },
                            [&](QString, QString, QString) -> QCoro::Task<core::SendGiftResult> {
                                ++sends;
                                if (failNext)
                                    throw core::ApiResponseError(42010, QStringLiteral("cooldown"));
                                // A successful send sets the wallet balance to 60 and a 10 s
                                // cooldown, which is 10,000 ms from now.
                                co_return core::SendGiftResult {7, 60, std::nullopt, 10};
                            },
                            nullptr, [&] { return f.now; }},
            f.store, f.session);

        gifts.startFetchCatalog();
        // The second fetch while the first is held must not start another call.
        gifts.startFetchCatalog();
        QCOMPARE(catalog.calls, 1);
        QCOMPARE(gifts.catalogStatus(), QStringLiteral("loading"));
        catalog.release();
        QCOMPARE(gifts.catalogStatus(), QStringLiteral("ready"));
        QVERIFY(gifts.giftEnabled());
        catalog.answer.reset();
        // No answer is scripted, so this refetch fails, and the catalogue already loaded must
        // stay.
        gifts.startFetchCatalog();
        catalog.release();
        QCOMPARE(gifts.catalogStatus(), QStringLiteral("ready")); // a failed refresh keeps the catalogue
        QCOMPARE(gifts.skus().size(), 1);

        failNext = true;
        bool failed = false;
        kelo::startDetached(
            [](GiftStore &g, bool &out) -> QCoro::Task<> {
                try {
                    co_await g.sendGift(QStringLiteral("s1"), QStringLiteral("FISH"), QStringLiteral("r1"));
                } catch (const core::ApiResponseError &e) {
                    out = e.apiCode() == 42010;
                }
            }(gifts, failed),
            [](std::exception_ptr) {});
        // The send fails with code 42010, and the asserts below check that it leaves no feed,
        // cooldown or balance.
        QVERIFY(failed);
        QCOMPARE(gifts.feedPhase(), QStringLiteral("idle"));
        QCOMPARE(gifts.cooldownUntil(), std::nullopt);
        QCOMPARE(f.store.balance(), std::nullopt);

        failNext = false;
        QSignalSpy phases(&gifts, &GiftStore::feedChanged);
        kelo::startDetached(
            [](GiftStore &g) -> QCoro::Task<> {
                co_await g.sendGift(QStringLiteral("s1"), QStringLiteral("FISH"), QStringLiteral("r2"));
            }(gifts),
            [](std::exception_ptr) {});
        // The send finishes synchronously here, so the balance, pause and first feed phase are all
        // set before the timers run.
        QCOMPARE(f.store.balance(), std::optional<double>(60));
        QCOMPARE(gifts.cooldownUntil(), std::optional<qint64>(f.now + 10'000));
        QCOMPARE(gifts.feedPhase(), QStringLiteral("slide"));
        QCOMPARE(gifts.feedSkuCode(), std::optional<QString>(QStringLiteral("FISH")));
        QVERIFY(gifts.isFeeding());
        // The phase then moves on by timer, slide to eat to burst to idle, each step within 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(gifts.feedPhase(), QStringLiteral("eat"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(gifts.feedPhase(), QStringLiteral("burst"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(gifts.feedPhase(), QStringLiteral("idle"), 2000);
        QCOMPARE(gifts.feedSkuCode(), std::nullopt);
        // Four signals means one pass through the phases; a second, overlapping run of timers
        // would add more.
        QCOMPARE(phases.count(), 4); // slide, eat, burst, idle: one run, no stacked timers
        QCOMPARE(sends, 2);

        // Another user: no catalogue, no pause, no feeding; the entry dot is about the device and stays.
        kelo::startDetached(
            [](GiftStore &g) -> QCoro::Task<> {
                // This send starts a new feeding run, so there are timers running when the user
                // changes.
                co_await g.sendGift(QStringLiteral("s1"), QStringLiteral("FISH"), QStringLiteral("r3"));
            }(gifts),
            [](std::exception_ptr) {});
        // Opening the entry clears the badge for the device, so it must still be clear after the
        // user changes.
        gifts.markEntryOpened();
        f.session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u2"), QStringLiteral("t2"));
        QCOMPARE(gifts.catalogStatus(), QStringLiteral("idle"));
        QVERIFY(!gifts.giftEnabled());
        QCOMPARE(gifts.cooldownUntil(), std::nullopt);
        QCOMPARE(gifts.feedPhase(), QStringLiteral("idle"));
        QVERIFY(!gifts.showEntryBadge());
        // 1,200 ms is longer than it took the earlier run to leave the slide phase, so a timer
        // still running from the old user would have moved the phase by now.
        QTest::qWait(1200);
        QCOMPARE(gifts.feedPhase(), QStringLiteral("idle")); // the old timers were stopped
    }
};

QTEST_GUILESS_MAIN(TstShellStores)
#include "tst_shell_stores.moc"
