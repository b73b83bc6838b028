// The realtime side through faults: the socket cut, reset, refused for a minute or gone half-open;
// malformed, truncated, oversized, repeated, replayed, reordered and missing frames; an access token
// that expires on the socket; catch-up fetches that fail. Jun's messages reach Mika's open chat
// exactly once and in order, reconnects follow the backoff, and Mika's own sends are not disturbed.
#include "tests/fault/FaultRig.h"
#include "tests/fault/HostileInput.h"

#include <QJsonArray>

using namespace fault_test;
using Kind = FaultProxy::Kind;

namespace {

// Jun's texts in Mika's list: how many show, and whether each shows once and in sending order.
struct Seen {
    int shown = 0;
    int duplicated = 0;
    bool inOrder = true;
};

Seen seenBy(const Engine &e, const QStringList &texts)
{
    Seen seen;
    QHash<QString, int> copies;
    QStringList order;
    for (const auto &m : e.chat.workingList()) {
        const QString text = messageText(m);
        if (texts.contains(text)) {
            if (++copies[text] == 1) {
                order << text;
            }
        }
    }
    seen.shown = int(copies.size());
    for (const int n : std::as_const(copies)) {
        seen.duplicated += n - 1;
    }
    QStringList expected;
    for (const QString &text : texts) {
        if (copies.contains(text)) {
            expected << text;
        }
    }
    seen.inOrder = order == expected;
    return seen;
}

// Drives the clock (polls, backoff, heartbeats) until every text shows, or `maxMs` of clock time.
bool waitUntilShown(Engine &e, const QStringList &texts, qint64 maxMs = 30000)
{
    return e.advanceUntil([&] { return seenBy(e, texts).shown == texts.size(); }, maxMs);
}

void reportReceived(const QString &fault, const QStringList &texts, const Seen &seen, int reconnects)
{
    Tally t;
    t.sent = int(texts.size());
    t.arrived = seen.shown;
    t.duplicated = seen.duplicated;
    t.lost = t.sent - seen.shown;
    report(fault, t, reconnects);
}

} // namespace

class TestFaultRealtime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void socketLostAndBack_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("cut without close frame") << QStringLiteral("cut");
        QTest::newRow("reset") << QStringLiteral("reset");
        QTest::newRow("refused for a minute") << QStringLiteral("refused");
    }

    void socketLostAndBack()
    {
        QFETCH(QString, fault);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        if (fault == QLatin1String("cut")) {
            world.proxy.cut(Kind::WebSocket);
        } else {
            if (fault == QLatin1String("refused")) {
                world.proxy.setAccepting(false);
            }
            world.proxy.reset(Kind::WebSocket);
        }
        QTRY_COMPARE_WITH_TIMEOUT(e.h.realtime.getStatus(), QString::fromLatin1(WS_STATUS_CONNECTING), 10000);
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            texts << QStringLiteral("while the socket is down %1").arg(i);
            jun.send(world.group, texts.constLast());
        }
        if (fault == QLatin1String("refused")) {
            // A minute of refused connections: attempts after 1, 2, 4, 8 and 16 s, then every 30 s.
            e.advance(60000);
            const int attempts = e.socketsOpened() - socketsBefore;
            QVERIFY2(attempts >= 5 && attempts <= 6, qPrintable(QString::number(attempts)));
            QCOMPARE(e.h.realtime.getStatus(), QString::fromLatin1(WS_STATUS_CONNECTING));
            world.proxy.setAccepting(true);
        }
        QVERIFY(e.waitForReady(31000));
        QVERIFY(waitUntilShown(e, texts));
        const Seen seen = seenBy(e, texts);
        const int reconnects = e.socketsOpened() - socketsBefore;
        reportReceived(QStringLiteral("socket %1 (received)").arg(fault), texts, seen, reconnects);
        QCOMPARE(seen.duplicated, 0);
        QVERIFY(seen.inOrder);
        if (fault != QLatin1String("refused")) {
            QCOMPARE(reconnects, 1); // back on the first attempt after 1 s
        }

        // Sending is unaffected afterwards.
        const QList<Sent> sent = e.sendMany(QStringLiteral("after the drop "), 3);
        e.h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QTRY_COMPARE_WITH_TIMEOUT(e.chat.pending()->count(), 0, 10000);
        const Tally t = world.tally(sent);
        report(QStringLiteral("socket %1 (sent after)").arg(fault), t, reconnects);
        QCOMPARE(t.arrived, 3);
        QCOMPARE(t.duplicated, 0);
        QCOMPARE(t.order, textsOf(sent));
    }

    // The backoff starts again at 1 s after every ready: a socket that keeps dropping (a flaky
    // network) is back a second after each drop, not later and later.
    void repeatedDropsReconnectAfterASecondEach()
    {
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        QStringList texts;
        for (int i = 0; i < 6; ++i) {
            world.proxy.cut(Kind::WebSocket);
            QTRY_COMPARE_WITH_TIMEOUT(e.h.realtime.getStatus(), QString::fromLatin1(WS_STATUS_CONNECTING), 10000);
            texts << QStringLiteral("between drops %1").arg(i);
            jun.send(world.group, texts.constLast());
            QVERIFY2(e.waitForReady(1000), qPrintable(QStringLiteral("not back 1 s after drop %1").arg(i)));
        }
        QVERIFY(waitUntilShown(e, texts));
        const Seen seen = seenBy(e, texts);
        const int reconnects = e.socketsOpened() - socketsBefore;
        reportReceived(QStringLiteral("socket cut six times"), texts, seen, reconnects);
        QCOMPARE(seen.duplicated, 0);
        QVERIFY(seen.inOrder);
        QCOMPARE(reconnects, 6);
    }

    void halfOpenSocketIsReplaced()
    {
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        // The connection stays open but nothing passes any more (a sleeping laptop, a dead NAT entry).
        world.proxy.freeze(Kind::WebSocket);
        const QStringList texts {QStringLiteral("into the void")};
        jun.send(world.group, texts.first());
        // The ready frame gives a heartbeat timeout of three 25 s intervals; within that and a
        // backoff step the client must have noticed, reconnected and caught up.
        QVERIFY(waitUntilShown(e, texts, 3 * 25000 + 25000 + 5000));
        const Seen seen = seenBy(e, texts);
        const int reconnects = e.socketsOpened() - socketsBefore;
        reportReceived(QStringLiteral("socket half-open"), texts, seen, reconnects);
        QCOMPARE(seen.duplicated, 0);
        QCOMPARE(e.h.realtime.getStatus(), QString::fromLatin1(WS_STATUS_READY));
        QVERIFY2(reconnects >= 1 && reconnects <= 2, qPrintable(QString::number(reconnects)));
    }

    void hostileFramesAreDropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("reconnects");
        QTest::newRow("malformed") << QStringLiteral("malformed") << 0;
        QTest::newRow("truncated") << QStringLiteral("truncated") << 0;
        QTest::newRow("forged record") << QStringLiteral("forged record") << 0;
        // The socket layer refuses a text frame that is not UTF-8, or one past the size bound (3 MiB
        // here), and closes: one reconnect per frame.
        QTest::newRow("oversized") << QStringLiteral("oversized") << 3;
        QTest::newRow("invalid utf-8") << QStringLiteral("invalid utf-8") << 3;
    }

    void hostileFramesAreDropped()
    {
        QFETCH(QString, kind);
        QFETCH(int, reconnects);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(e.waitForReady());
            for (const QByteArray &frame : hostileFrames(world.group, kind)) {
                world.proxy.injectFrame(frame);
            }
            texts << QStringLiteral("between %1 frames %2").arg(kind).arg(i);
            jun.send(world.group, texts.constLast());
            QVERIFY(waitUntilShown(e, texts, 10000));
        }
        QVERIFY(e.waitForReady());
        const Seen seen = seenBy(e, texts);
        reportReceived(QStringLiteral("%1 frames").arg(kind), texts, seen, e.socketsOpened() - socketsBefore);
        QCOMPARE(seen.duplicated, 0);
        QVERIFY(seen.inOrder);
        QCOMPARE(e.socketsOpened() - socketsBefore, reconnects);
        for (const auto &m : e.chat.workingList()) {
            QVERIFY(m.messageId != QLatin1String("forged-1"));
        }
    }

    void repeatedReorderedAndMissingEvents_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("duplicated") << QStringLiteral("duplicated");
        QTest::newRow("out of order") << QStringLiteral("out of order");
        QTest::newRow("sequence gap") << QStringLiteral("gap");
        QTest::newRow("replayed") << QStringLiteral("replayed");
    }

    void repeatedReorderedAndMissingEvents()
    {
        QFETCH(QString, kind);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        auto events = std::make_shared<QList<QByteArray>>(); // every event frame the server sent
        auto held = std::make_shared<QList<QByteArray>>();
        world.proxy.setFrameFilter([kind, events, held](const QByteArray &text) -> QList<QByteArray> {
            if (!isOutboxEvent(text)) {
                return {text};
            }
            events->append(text);
            const qsizetype n = events->size();
            if (kind == QLatin1String("duplicated")) {
                return {text, text, text};
            }
            if (kind == QLatin1String("out of order")) {
                // Each odd event waits for the next one and follows it.
                if (n % 2 == 1) {
                    held->append(text);
                    return {};
                }
                return QList<QByteArray> {text} + std::exchange(*held, {});
            }
            if (kind == QLatin1String("gap")) {
                return n % 3 == 0 ? QList<QByteArray> {text} : QList<QByteArray>(); // two of three lost
            }
            return {text};
        });

        QStringList texts;
        for (int i = 0; i < 6; ++i) {
            texts << QStringLiteral("%1 event %2").arg(kind).arg(i);
            jun.send(world.group, texts.constLast());
            QTest::qWait(30);
        }
        // Events only nudge: whatever reached the client, the last one brings everything.
        QVERIFY(waitUntilShown(e, texts, 10000));
        if (kind == QLatin1String("replayed")) {
            // The same events again, on this socket and on the next.
            for (const QByteArray &frame : std::as_const(*events)) {
                world.proxy.injectFrame(frame);
            }
            world.proxy.cut(Kind::WebSocket);
            QVERIFY(e.waitForReady());
            for (const QByteArray &frame : std::as_const(*events)) {
                world.proxy.injectFrame(frame);
            }
            e.advance(5000);
        }
        const Seen seen = seenBy(e, texts);
        const int reconnects = e.socketsOpened() - socketsBefore;
        reportReceived(QStringLiteral("%1 events").arg(kind), texts, seen, reconnects);
        QCOMPARE(seen.shown, 6);
        QCOMPARE(seen.duplicated, 0);
        QVERIFY(seen.inOrder);
        QCOMPARE(reconnects, kind == QLatin1String("replayed") ? 1 : 0);
    }

    void tokenExpiresOnTheSocket()
    {
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();
        const QString userNo = world.mika.user.userNo;
        const QString good = world.mika.user.token;

        // The token runs out and the server drops the socket: every attempt is refused with 401
        // until the session has a renewed token.
        e.h.session.set(QString::fromLatin1(SESSION_AUTHED), userNo, QStringLiteral("expired.token.value"));
        world.proxy.cut(Kind::WebSocket);
        const QStringList texts {QStringLiteral("while the token was stale")};
        jun.send(world.group, texts.first());
        e.advance(30000);
        const int refused = e.socketsOpened() - socketsBefore;
        QVERIFY2(refused >= 4 && refused <= 5, qPrintable(QString::number(refused))); // after 1, 2, 4, 8 s
        QCOMPARE(e.h.realtime.getStatus(), QString::fromLatin1(WS_STATUS_CONNECTING));

        e.h.session.set(QString::fromLatin1(SESSION_AUTHED), userNo, good);
        QVERIFY(e.waitForReady(31000));
        QVERIFY(waitUntilShown(e, texts));
        const Seen seen = seenBy(e, texts);
        reportReceived(QStringLiteral("token expired on the socket"), texts, seen, e.socketsOpened() - socketsBefore);
        QCOMPARE(seen.duplicated, 0);
    }

    // A burst of events (the server's event frames held back, then let go together): every event
    // asks for a catch-up of each cached conversation, and the open chat for one of its own, yet no
    // conversation is fetched more than twice (one request, then one more for everything asked for
    // while it ran), and the last event's message arrives.
    void eventBurstFetchesEachConversationAtMostTwice()
    {
        constexpr int BURST = 10;
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        const QString direct = chat_test::conversationsOf(world.mika.user).direct;
        QVERIFY(!direct.isEmpty());
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        e.h.cache.seed(direct, {}, false); // a second cached conversation, not shown
        QTest::qWait(1000); // the resync that followed the connection has settled

        // Every event frame is held back until all of Jun's messages are stored; then they go to
        // the client together.
        auto held = std::make_shared<QList<QByteArray>>();
        world.proxy.setFrameFilter([held](const QByteArray &text) -> QList<QByteArray> {
            if (!isOutboxEvent(text)) {
                return {text};
            }
            held->append(text);
            return {};
        });
        // The client's own requests (the network layer may send one again on a fresh connection:
        // the proxy would count it twice). Only catch-ups fetch these lists from here on.
        auto fetched = std::make_shared<QHash<QString, int>>();
        *world.mika.onSettled = [fetched](const kelo::core::RequestReport &report) {
            if (report.method == QLatin1String("GET") && report.path.endsWith(QLatin1String("/messages"))) {
                ++(*fetched)[report.path];
            }
        };
        auto catchUps = [fetched](const QString &conversationId) {
            return fetched->value(
                QStringLiteral("/api/im/conversations/%1/messages").arg(encodePathSegment(conversationId)));
        };
        QStringList texts;
        for (int i = 0; i < BURST; ++i) {
            texts << QStringLiteral("burst %1").arg(i);
            jun.send(world.group, texts.constLast());
        }
        QTRY_VERIFY_WITH_TIMEOUT(held->size() >= BURST, 10000);
        QTest::qWait(300); // any event that follows them
        world.proxy.setFrameFilter({});
        // The frames may reach the client over some milliseconds: a slow service keeps the first
        // fetch on its way until all of them are in.
        world.proxy.setDelay(400);
        for (const QByteArray &frame : std::exchange(*held, {})) {
            world.proxy.injectFrame(frame);
        }
        auto cached = [&e, &world](const QString &text) {
            const MessageList window = e.h.cache.windowMessages(world.group);
            return std::any_of(window.cbegin(), window.cend(), [&](const auto &m) { return messageText(m) == text; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(cached(texts.constLast()), 15000);
        QTest::qWait(1500);
        world.proxy.setDelay(0);
        e.advance(2000); // whatever else the burst started has run its course
        QVERIFY(waitUntilShown(e, texts));
        *world.mika.onSettled = {};

        qInfo().noquote() << QStringLiteral("burst of %1 events: %2 catch-up requests of the open chat, %3 of the "
                                            "other cached one")
                                 .arg(BURST)
                                 .arg(catchUps(world.group))
                                 .arg(catchUps(direct));
        QVERIFY(catchUps(world.group) >= 1);
        QVERIFY2(catchUps(world.group) <= 2, qPrintable(QString::number(catchUps(world.group))));
        QVERIFY(catchUps(direct) >= 1);
        QVERIFY2(catchUps(direct) <= 2, qPrintable(QString::number(catchUps(direct))));
        const Seen seen = seenBy(e, texts);
        QCOMPARE(seen.duplicated, 0);
        QVERIFY(seen.inOrder);
    }

    void catchUpMeetsAFault_data()
    {
        QTest::addColumn<int>("status"); // 0: never answered
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("401 token expired") << 401 << QByteArray();
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("503 page") << 503 << QByteArray("<html>Service Unavailable</html>");
        QTest::newRow("never answered") << 0 << QByteArray();
        QTest::newRow("truncated page") << 200 << truncatedPage();
        QTest::newRow("invalid record") << 200 << invalidRecordPage();
        QTest::newRow("records of another chat") << 200 << otherChatPage();
    }

    void catchUpMeetsAFault()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun.user);
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        // Every catch-up the first message's event starts (the chat's and the cached chats') fails.
        world.proxy.answerHttp(status, 2, body, "afterSeq");
        const QStringList texts {QStringLiteral("caught up late 0"), QStringLiteral("caught up late 1")};
        jun.send(world.group, texts.first());
        QTRY_VERIFY_WITH_TIMEOUT(world.proxy.requestsContaining("afterSeq") >= 2, 10000);
        // The open chat's catch-up was one of them: its failure is reported (a page that arrived
        // whole but held only another chat's records is no failure: they are dropped).
        const bool pageFails = QTest::currentDataTag() != QLatin1String("records of another chat");
        if (pageFails) {
            QTRY_VERIFY_WITH_TIMEOUT(!e.h.events(QStringLiteral("chat_message_sync_fail")).isEmpty(), 30000);
        }
        e.advance(3000);
        // The next event's catch-up brings both.
        jun.send(world.group, texts.last());
        QVERIFY(waitUntilShown(e, texts, 15000));
        const Seen seen = seenBy(e, texts);
        reportReceived(
            QStringLiteral("catch-up %1")
                .arg(status == 0 ? QStringLiteral("never answered") : QString::fromLatin1(QTest::currentDataTag())),
            texts, seen, e.socketsOpened() - socketsBefore);
        QCOMPARE(seen.duplicated, 0);
        QVERIFY(seen.inOrder);
        for (const auto &m : e.chat.workingList()) {
            QCOMPARE(m.conversationId, world.group);
        }
        QCOMPARE(*world.mika.authErrors > 0, status == 401);
        QCOMPARE(e.h.events(QStringLiteral("chat_message_sync_fail")).isEmpty(), !pageFails);
    }
};

QTEST_GUILESS_MAIN(TestFaultRealtime)
#include "tst_fault_realtime.moc"
