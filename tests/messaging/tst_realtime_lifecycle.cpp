// The lifecycle binding: sign-in changes, debounced refresh, catch-up of cached chats, events,
// visibility, fallback polling and reconnects after sleep or network loss.
#include "FakeSocket.h"
#include "InMemoryCache.h"
#include "ManualClock.h"
#include "MessageFixtures.h"
#include "messaging/ConnectivityWatcher.h"
#include "messaging/Latch.h"
#include "messaging/RealtimeLifecycle.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace kelo::messaging;
using namespace test_support;

namespace {

// Wires a RealtimeManager, whose client opens fake sockets on the manual clock, to a
// RealtimeLifecycle, and turns every callback the lifecycle makes into a counter or a log entry
// that the tests can compare.
struct Harness {
    ManualClock clock;
    FakeSocketFactory sockets;
    ManualSessionSource session;
    InMemoryCache cache;
    int syncs = 0;
    int typingClears = 0;
    // Each entry also ends in "/limit", and a missing afterSeq or limit is written as -1, so a
    // catch-up after seq 7 with limit 100 reads "c1>7/100".
    QStringList fetches; // "conversation>afterSeq"
    // A conversation with no entry gets a default-constructed page, because QHash::value returns
    // one, and so an empty catch-up.
    QHash<QString, kelo::core::ImMessagePage> pages; // answers by conversation
    // Fetches for these ids are still logged in fetches but then throw instead of answering.
    QSet<QString> failing;
    // Declared before lifecycle, so it is destroyed after it; the lifecycle keeps the raw
    // manager.get() pointer.
    std::unique_ptr<RealtimeManager> manager;
    std::unique_ptr<RealtimeLifecycle> lifecycle;

    Harness()
    {
        // The token lambda reads the session each time the client asks for it, so a later open
        // uses whatever token the session holds at that moment.
        manager = std::make_unique<RealtimeManager>(
            RealtimeManagerOptions {createAppRealtimeClient({[] { return QStringLiteral("ws://h/ws"); },
                                        [this] { return session.accessToken(); }, &clock, sockets.factory()}),
                {}});
        RealtimeLifecycleOptions options;
        options.session = &session;
        options.manager = manager.get();
        options.clock = &clock;
        options.cache = &cache;
        options.syncLatest = [this] { ++syncs; };
        options.clearAllTyping = [this] { ++typingClears; };
        // The lambda itself is not a coroutine; it passes this, the id and the options by value to
        // a static coroutine, which copies them into its own frame.
        options.fetchMessages = [this](QString id, FetchMessagesOptions o) { return fetch(this, id, o); };
        lifecycle = std::make_unique<RealtimeLifecycle>(options);
    }

    static QCoro::Task<kelo::core::ImMessagePage> fetch(Harness *h, QString id, FetchMessagesOptions o)
    {
        // The request is logged before the failure check, so a failing conversation still shows up
        // in fetches.
        h->fetches << id + QLatin1Char('>') + QString::number(o.afterSeq.value_or(-1)) + QLatin1Char('/')
                + QString::number(o.limit.value_or(-1));
        if (h->failing.contains(id)) {
            throw std::runtime_error("offline");
        }
        co_return h->pages.value(id);
    }

    // The socket presents this token as the subprotocol "bearer.token-<user>", which the tests
    // read back from the open log.
    void signIn(const QString &user) { session.set("authed", user, "token-" + user); }
};

} // namespace

class TestRealtimeLifecycle : public QObject {
    Q_OBJECT

private slots:
    void signInConnectsAndSignOutCloses()
    {
        Harness h;
        QCOMPARE(h.manager->getStatus(), QStringLiteral("idle")); // "loading" does nothing
        h.signIn("u1");
        QCOMPARE(h.manager->getStatus(), QStringLiteral("connecting"));
        QCOMPARE(h.sockets.log->opened.last().protocols.last(), QStringLiteral("bearer.token-u1"));
        QCOMPARE(h.typingClears, 1);
        FakeSocket *first = h.sockets.last();
        // Making the first connection ready means the user switch below has to close a live
        // socket, not one still connecting.
        first->deliver(readyFrame());

        // Another user: the old connection closes, a new one opens with the new token.
        h.signIn("u2");
        // 1000 is the WebSocket normal-closure code.
        QCOMPARE(first->closedWith, 1000);
        QCOMPARE(h.sockets.log->opened.last().protocols.last(), QStringLiteral("bearer.token-u2"));
        QCOMPARE(h.typingClears, 2);

        // A renewed token alone keeps the live connection.
        const int opened = h.sockets.openCount();
        h.session.set("authed", "u2", "token-u2-renewed");
        QCOMPARE(h.sockets.openCount(), opened);

        // Signing out closes the manager and clears typing again, the third time counting the two
        // sign-ins.
        h.session.set("anon");
        QCOMPARE(h.manager->getStatus(), QStringLiteral("closed"));
        QCOMPARE(h.typingClears, 3);
    }

    void readyResyncsListAndCachedChats()
    {
        Harness h;
        // The highest cached seq sets afterSeq: 7 for c1, and 0 for the empty c2, as the expected
        // fetches show.
        h.cache.seed("c1", {textMessage("a", 1), textMessage("b", 7)});
        h.cache.seed("c2", {});
        h.pages["c1"].items = {textMessage("c", 8, {}, "c1")};
        h.signIn("u1");
        h.sockets.last()->deliver(readyFrame());
        // Only the set of fetches is asserted, so they are sorted first.
        QStringList fetches = h.fetches;
        fetches.sort();
        QCOMPARE(fetches, (QStringList {"c1>7/100", "c2>0/100"}));
        // The two cached messages plus seq 8 from the page give 3.
        QCOMPARE(h.cache.windowMessages("c1").size(), 3);
        QCOMPARE(h.cache.deltas, 1); // the empty page of c2 merges nothing
        // The catch-ups are issued at once on ready, while the list sync waits for the debounce.
        QCOMPARE(h.syncs, 0);
        h.clock.advanceBy(800);
        QCOMPARE(h.syncs, 1);
    }

    void refreshIsATrailingDebounce()
    {
        Harness h;
        h.lifecycle->requestRefresh();
        // The second request restarts the window, so the sync comes due at 500 + 800 = 1300 ms,
        // not at 800.
        h.clock.advanceBy(500);
        h.lifecycle->requestRefresh();
        h.clock.advanceBy(799);
        QCOMPARE(h.syncs, 0);
        h.clock.advanceBy(1);
        QCOMPARE(h.syncs, 1);
        // Both requests collapse into that one sync; nothing fires later.
        h.clock.advanceBy(5000);
        QCOMPARE(h.syncs, 1);
    }

    void events_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<bool>("refreshes");
        QTest::addColumn<bool>("mergesMessage");
        QTest::newRow("accepted with message") << "MESSAGE_ACCEPTED" << true << true << true;
        QTest::newRow("recalled with message") << "MESSAGE_RECALLED" << true << true << true;
        QTest::newRow("participant left") << "PARTICIPANT_LEFT" << false << true << false;
        QTest::newRow("reply skipped") << "ASSISTANT_REPLY_SKIPPED" << false << false << false;
        // Of these rows, the two with a message refresh and merge, PARTICIPANT_LEFT only
        // refreshes, and the last two do neither.
        QTest::newRow("participant updated") << "PARTICIPANT_UPDATED" << false << false << false;
    }
    void events()
    {
        QFETCH(QString, type);
        QFETCH(bool, withMessage);
        QFETCH(bool, refreshes);
        QFETCH(bool, mergesMessage);
        Harness h;
        h.cache.seed("c1", {textMessage("a", 1)});
        h.signIn("u1");
        h.sockets.last()->deliver(readyFrame());
        // Lets the ready catch-up and its debounced sync finish, so the baselines below count only
        // what the event causes.
        h.clock.advanceBy(800);
        const int syncsBefore = h.syncs;
        const qsizetype fetchesBefore = h.fetches.size();
        // A complete message with the cached id "a" and seq 1, so merging it replaces the cached
        // copy, whose status then turns to RECALLED.
        QJsonObject message {{"messageId", "a"}, {"conversationId", "c1"}, {"conversationSeq", 1},
            {"messageType", "TEXT"}, {"displayStatus", "RECALLED"}, {"displayTextPreview", ""}};
        h.sockets.last()->deliver(
            outboxFrame(QJsonObject {{"eventType", type},
                            {"payload", withMessage ? QJsonObject {{"message", message}} : QJsonObject {}}},
                "e1"));
        h.clock.advanceBy(800);
        QCOMPARE(h.syncs - syncsBefore, refreshes ? 1 : 0);
        // A refreshing event causes one catch-up fetch, since c1 is the only cached conversation,
        // plus one debounced sync.
        QCOMPARE(h.fetches.size() - fetchesBefore, refreshes ? 1 : 0);
        QCOMPARE(h.cache.mergedMessages, mergesMessage ? QStringList {"a"} : QStringList {});
        QCOMPARE(h.cache.recomputedFor, mergesMessage ? QStringList {"a"} : QStringList {});
        if (mergesMessage) {
            QCOMPARE(h.cache.windowMessages("c1").first().displayStatus, std::optional<QString>("RECALLED"));
        }
    }

    void invalidEventMessageIsNotApplied()
    {
        Harness h;
        h.cache.seed("c1", {textMessage("a", 1)});
        h.signIn("u1");
        h.sockets.last()->deliver(outboxFrame(QJsonObject {{"eventType", "MESSAGE_EDITED"},
            {"payload", QJsonObject {{"message", QJsonObject {{"messageId", "a"}}}}}}));
        QVERIFY(h.cache.mergedMessages.isEmpty());
        // No ready frame and no clock advance came first, so this single fetch is the event's own
        // catch-up, issued right away.
        QCOMPARE(h.fetches.size(), 1); // still refreshes: the type is one of the six
    }

    void oneFailingCatchUpDoesNotStopTheOthers()
    {
        Harness h;
        h.cache.seed("c1", {textMessage("a", 1)});
        h.cache.seed("c2", {textMessage("b", 4, {}, "c2")});
        h.failing.insert("c1");
        h.pages["c2"].items = {textMessage("c", 5, {}, "c2")};
        // Called directly, without a connection; c1's fetch throws, and c2 still merges its seq 5
        // onto seq 4.
        h.lifecycle->catchUpCachedConversations();
        QCOMPARE(h.cache.windowMessages("c2").size(), 2);
        QCOMPARE(h.cache.windowMessages("c1").size(), 1);
    }

    void catchUpOfAConversationDroppedMeanwhileMergesNothing()
    {
        Harness h;
        h.cache.seed("c1", {textMessage("a", 1)});
        h.pages["c1"].items = {textMessage("b", 2)};
        // The fetch answers after the conversation left the cache.
        RealtimeLifecycleOptions options;
        options.session = &h.session;
        options.manager = h.manager.get();
        options.clock = &h.clock;
        options.cache = &h.cache;
        auto gate = std::make_shared<Latch>();
        options.fetchMessages = [&h, gate](QString id, FetchMessagesOptions) {
            // An immediately invoked coroutine lambda with no captures; the harness pointer, the
            // id and the gate are parameters, so they live in the coroutine frame until it
            // resumes.
            return [](Harness *hh, QString cid, std::shared_ptr<Latch> g) -> QCoro::Task<kelo::core::ImMessagePage> {
                co_await Latch::wait(g);
                co_return hh->pages.value(cid);
            }(&h, id, gate);
        };
        RealtimeLifecycle lifecycle(options);
        lifecycle.catchUpCachedConversations();
        h.cache.drop("c1");
        // Opening the gate resumes the fetch after c1 has been dropped; the result must neither
        // bring c1 back nor count as a delta.
        gate->open();
        QVERIFY(!h.cache.hasConversation("c1"));
        QCOMPARE(h.cache.deltas, 0);
    }

    void visibility()
    {
        Harness h;
        h.signIn("u1");
        FakeSocket *socket = h.sockets.last();
        socket->deliver(readyFrame());
        // Counts resync requests from the manager across the visibility changes.
        QSignalSpy resync(h.manager.get(), &RealtimeManager::resyncRequested);

        h.lifecycle->setAppVisibility("inactive"); // "bg" heartbeat, still connected
        // The heartbeat's app state sits at payload.data.appState of the last frame sent.
        QCOMPARE(socket->sentFrames().last().value("payload").toObject().value("data").toObject().value("appState"),
            QJsonValue("bg"));
        QCOMPARE(h.manager->getStatus(), QStringLiteral("ready"));

        h.lifecycle->setAppVisibility("active");
        // Going from active straight to background sends the "bg" heartbeat on the still-open
        // socket before closing it.
        h.lifecycle->setAppVisibility("background"); // "bg" heartbeat first, then closed
        QCOMPARE(socket->sentFrames().last().value("payload").toObject().value("data").toObject().value("appState"),
            QJsonValue("bg"));
        QCOMPARE(socket->closedWith, 1000);
        QCOMPARE(h.manager->getStatus(), QStringLiteral("closed"));

        const qsizetype resyncsBefore = resync.count();
        // Becoming active again while signed in opens a second socket and asks for exactly one
        // resync.
        h.lifecycle->setAppVisibility("active"); // reconnects and resyncs
        QCOMPARE(h.manager->getStatus(), QStringLiteral("connecting"));
        QCOMPARE(h.sockets.openCount(), 2);
        QCOMPARE(resync.count(), resyncsBefore + 1);
    }

    void fallbackPollWhileNotReady()
    {
        Harness h;
        h.signIn("u1");
        h.lifecycle->setAppVisibility("background"); // socket closed, still signed in
        // The extra REFRESH_DEBOUNCE_MS lets the sync of the 60 s poll land as well, 800 ms after
        // it.
        h.clock.advanceBy(60000 + REFRESH_DEBOUNCE_MS);
        QCOMPARE(h.syncs, 4); // polls at 15, 30, 45 and 60 s, each refreshing 800 ms later
        h.lifecycle->setAppVisibility("active");
        h.sockets.last()->deliver(readyFrame());
        // Lets the ready-triggered sync finish before taking the baseline.
        h.clock.advanceBy(800);
        int afterReady = h.syncs;
        h.clock.advanceBy(60000);
        QCOMPARE(h.syncs, afterReady); // no polling while ready
        h.sockets.last()->drop(); // the socket drops: polling resumes, its first poll 15 s later
        // Polling restarts from the moment of the drop, so one millisecond short of the interval
        // nothing has polled yet.
        h.clock.advanceBy(FALLBACK_POLL_MS - 1);
        QCOMPARE(h.syncs, afterReady);
        // The poll comes due and its debounced sync lands REFRESH_DEBOUNCE_MS later.
        h.clock.advanceBy(1 + REFRESH_DEBOUNCE_MS);
        QCOMPARE(h.syncs, afterReady + 1);
        afterReady = h.syncs;
        // Signed out, nothing polls even though no socket is ready.
        h.session.set("anon");
        h.clock.advanceBy(60000);
        QCOMPARE(h.syncs, afterReady);
    }

    void reconnectNowReplacesTheConnection()
    {
        Harness h;
        h.lifecycle->reconnectNow(); // signed out: nothing
        QCOMPARE(h.sockets.openCount(), 0);
        h.signIn("u1");
        FakeSocket *stale = h.sockets.last();
        stale->deliver(readyFrame());
        h.lifecycle->reconnectNow();
        // A forced reconnect closes the ready socket normally and opens a fresh one.
        QCOMPARE(stale->closedWith, 1000);
        QCOMPARE(h.sockets.openCount(), 2);
        h.lifecycle->setAppVisibility("background");
        h.lifecycle->reconnectNow(); // hidden: stays closed
        QCOMPARE(h.sockets.openCount(), 2);
    }

    void wakeAndNetworkTriggers()
    {
        ManualClock clock;
        qint64 wall = 0;
        // The watcher ticks every WAKE_CHECK_INTERVAL_MS on the manual clock and compares the
        // elapsed steady time with the elapsed wall time from the lambda.
        ConnectivityWatcher watcher({&clock, [&] { return wall; }, false});
        QSignalSpy reconnect(&watcher, &ConnectivityWatcher::reconnectNeeded);
        // Both clocks advance by the same amount on each tick, so no sleep is seen.
        for (int i = 0; i < 4; ++i) { // normal ticks
            wall += WAKE_CHECK_INTERVAL_MS;
            clock.advanceBy(WAKE_CHECK_INTERVAL_MS);
        }
        QCOMPARE(reconnect.count(), 0);
        // Wall time gains an extra hour over steady time within one tick, which reads as a sleep
        // and asks for one reconnect.
        wall += WAKE_CHECK_INTERVAL_MS + 3600000; // an hour asleep between two ticks
        clock.advanceBy(WAKE_CHECK_INTERVAL_MS);
        QCOMPARE(reconnect.count(), 1);

        watcher.onReachabilityChanged(true); // already online: nothing
        QCOMPARE(reconnect.count(), 1);
        // Only a change from offline to online asks for a reconnect.
        watcher.onReachabilityChanged(false);
        watcher.onReachabilityChanged(true);
        QCOMPARE(reconnect.count(), 2);
    }

    void clockComparison_data()
    {
        QTest::addColumn<qint64>("wallElapsedMs");
        QTest::addColumn<qint64>("steadyElapsedMs");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("in step") << qint64(600000) << qint64(600000) << false;
        QTest::newRow("a little ahead (a clock correction)") << qint64(12000) << qint64(2000) << false;
        QTest::newRow("set back") << qint64(-3600000) << qint64(1000) << false;
        QTest::newRow("asleep for a minute") << qint64(65000) << qint64(5000) << true;
        // The excess of wall time over steady time is 0, 10 s, negative, 60 s and about 8 h; only
        // the last two reconnect, so a 10 s excess or a wall clock set back does not count as
        // sleep.
        QTest::newRow("asleep overnight, checked long after") << qint64(8 * 3600000 + 90000) << qint64(90000) << true;
    }

    void clockComparison()
    {
        QFETCH(qint64, wallElapsedMs);
        QFETCH(qint64, steadyElapsedMs);
        QFETCH(bool, reconnects);
        ManualClock clock;
        ConnectivityWatcher watcher({&clock, {}, false});
        QSignalSpy reconnect(&watcher, &ConnectivityWatcher::reconnectNeeded);
        // Feeds the comparison in directly, so no tick or wall-time function is needed.
        watcher.onClocksCompared(wallElapsedMs, steadyElapsedMs);
        QCOMPARE(reconnect.count(), reconnects ? 1 : 0);
    }

    // Where the kernel reports clock jumps, an idle program wakes up for none: no tick is armed.
    void clockJumpsNeedNoTick()
    {
        ManualClock clock;
        // The fourth option asks to follow kernel clock-jump notices; on Linux that replaces the
        // tick timer, elsewhere one tick timer stays armed.
        ConnectivityWatcher watcher({&clock, {}, false, true});
#if defined(Q_OS_LINUX)
        QVERIFY(watcher.followsClockJumps());
        QCOMPARE(clock.activeTimers(), 0);
#else
        QVERIFY(!watcher.followsClockJumps());
        QCOMPARE(clock.activeTimers(), 1);
#endif
        // With the option off, even Linux does not follow jumps.
        ConnectivityWatcher ticking({&clock, {}, false, false});
        QVERIFY(!ticking.followsClockJumps());
    }
};

// A QCoreApplication-based main, since these tests show no window.
QTEST_GUILESS_MAIN(TestRealtimeLifecycle)
#include "tst_realtime_lifecycle.moc"
