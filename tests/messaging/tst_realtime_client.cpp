// The realtime client over a fake socket and a manual clock: heartbeat, backoff, acknowledgements,
// ignored frames, identity of sockets; the manager's relay.
#include "FakeSocket.h"
#include "ManualClock.h"
#include "messaging/AppRealtime.h"
#include "messaging/RealtimeClient.h"
#include "messaging/RealtimeFrames.h"
#include "messaging/RealtimeManager.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kelo::messaging;
using namespace test_support;

namespace {

// A client driven entirely by hand. Time moves only through clock.advanceBy, sockets are fakes
// whose frames the test delivers, and every status change and relayed event is recorded in order.
// The lambdas capture this, so a Harness must stay where it is built.
struct Harness {
    ManualClock clock;
    FakeSocketFactory sockets;
    QString token = QStringLiteral("tok-1");
    QStringList statuses;
    QList<kelo::core::ImOutboxEvent> events;
    std::unique_ptr<RealtimeClient> client;

    Harness()
    {
        RealtimeClientOptions options;
        options.wsUrl = [] { return QStringLiteral("ws://127.0.0.1:1/ws"); };
        // The token is read through this lambda on every connect, so tests change or clear h.token
        // to steer the next attempt.
        options.getAccessToken = [this] { return token; };
        options.socketFactory = sockets.factory();
        options.onStatusChange = [this](const QString &s) { statuses << s; };
        options.onOutboxEvent = [this](const kelo::core::ImOutboxEvent &e) { events << e; };
        options.clock = &clock;
        client = std::make_unique<RealtimeClient>(options);
    }

    // Times (ms after `from`) at which the client sent pings during the next `spanMs`; the server
    // answers each with a pong.
    QList<qint64> pingTimes(qint64 spanMs, qint64 stepMs = 1000)
    {
        QList<qint64> times;
        const qint64 from = clock.nowMs();
        // Resolution is stepMs. With a 25 s period over 55 s in 1 s steps, the result is {25000,
        // 50000}.
        for (qint64 t = 0; t < spanMs; t += stepMs) {
            const qsizetype before = sockets.last()->sentTypes().count("ping");
            clock.advanceBy(stepMs);
            if (sockets.last()->sentTypes().count("ping") > before) {
                times << clock.nowMs() - from;
                // Answering each ping keeps the liveness timer fed, so long spans measure the
                // heartbeat and never trigger a silent close.
                sockets.last()->deliver(QJsonObject {{"type", "pong"}});
            }
        }
        return times;
    }
};

// This is the smallest event the client relays; without eventType it is acknowledged but not
// delivered (see acknowledgements).
const QJsonObject kValidEvent {{"eventType", "MESSAGE_ACCEPTED"}, {"conversationId", "c1"}};

} // namespace

class TestRealtimeClient : public QObject {
    Q_OBJECT

private slots:
    // Opening offers two subprotocols, the fixed one and "bearer." plus the current token.
    // Statuses start at "connecting", so no "idle" notification is emitted.
    void connectOpensWithSubprotocols()
    {
        Harness h;
        h.client->connect();
        QCOMPARE(h.client->getStatus(), QStringLiteral("connecting"));
        QCOMPARE(h.sockets.openCount(), 1);
        QCOMPARE(h.sockets.log->opened.first().url, QStringLiteral("ws://127.0.0.1:1/ws"));
        QCOMPARE(h.sockets.log->opened.first().protocols, (QStringList {"quorel.im.v1", "bearer.tok-1"}));
        h.sockets.last()->deliver(readyFrame());
        QCOMPARE(h.statuses, (QStringList {"connecting", "ready"}));
    }

    // An empty token stops the client before it opens a socket, and no retry is scheduled even two
    // minutes later.
    void noTokenMeansClosedAndNoRetry()
    {
        Harness h;
        h.token.clear();
        h.client->connect();
        QCOMPARE(h.client->getStatus(), QStringLiteral("closed"));
        QCOMPARE(h.sockets.openCount(), 0);
        h.clock.advanceBy(120000);
        QCOMPARE(h.sockets.openCount(), 0);
    }

    // A connect while connecting or ready is ignored; only a drop or close leads to a new socket.
    void connectTwiceOpensOneSocket()
    {
        Harness h;
        h.client->connect();
        h.client->connect();
        QCOMPARE(h.sockets.openCount(), 1);
        h.sockets.last()->deliver(readyFrame());
        h.client->connect();
        QCOMPARE(h.sockets.openCount(), 1);
    }

    // The heartbeat period falls back to 25 s when the ready frame carries no data or a
    // non-numeric interval, and a numeric interval from ready is used as given.
    void heartbeatPeriod_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("no data: 25 s") << QJsonValue(QJsonValue::Undefined) << QList<qint64> {25000, 50000};
        QTest::newRow("invalid data: 25 s")
            << QJsonValue(QJsonObject {{"heartbeatIntervalMs", "fast"}}) << QList<qint64> {25000, 50000};
        QTest::newRow("10 s from ready") << QJsonValue(QJsonObject {{"heartbeatIntervalMs", 10000}})
                                         << QList<qint64> {10000, 20000, 30000, 40000, 50000};
    }
    void heartbeatPeriod()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QList<qint64>, expected);
        Harness h;
        h.client->connect();
        h.sockets.last()->deliver(readyFrame(data));
        QCOMPARE(h.pingTimes(55000), expected);
        const auto pings = h.sockets.last()->sentFrames();
        // Pings carry version 1, a string sequence counting from "1", and the current app state,
        // "fg" by default.
        QCOMPARE(pings.first().value("version").toInt(), 1);
        QCOMPARE(pings.first().value("payload").toObject().value("data").toObject(),
            (QJsonObject {{"sequence", "1"}, {"appState", "fg"}}));
        QCOMPARE(pings.at(1).value("payload").toObject().value("data").toObject().value("sequence").toString(),
            QStringLiteral("2"));
        QVERIFY(QRegularExpression("^web-[0-9a-z]+-\\d+-[0-9a-z]{1,8}$")
                    .match(pings.first().value("msgId").toString())
                    .hasMatch());
    }

    // Liveness timeout from ready data and period. A positive timeout of at least one period is
    // used as is (30000). An absent, zero or negative timeout gives three periods (3 × 25000 =
    // 75000, 3 × 10000 = 30000). A positive value under one period gives one period plus a second
    // (10000 + 1000 = 11000).
    void livenessTimeout_data()
    {
        QTest::addColumn<QJsonValue>("timeout");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("from ready") << QJsonValue(30000) << qint64(10000) << qint64(30000);
        QTest::newRow("absent: three periods") << QJsonValue(QJsonValue::Undefined) << qint64(25000) << qint64(75000);
        QTest::newRow("zero: three periods") << QJsonValue(0) << qint64(10000) << qint64(30000);
        QTest::newRow("negative: three periods") << QJsonValue(-5) << qint64(10000) << qint64(30000);
        QTest::newRow("shorter than a period: a period and a second")
            << QJsonValue(2000) << qint64(10000) << qint64(11000);
    }
    void livenessTimeout()
    {
        QFETCH(QJsonValue, timeout);
        QFETCH(qint64, interval);
        QFETCH(qint64, expected);
        // Only JSON numbers reach livenessTimeoutMs; Undefined becomes nullopt, while 0 and -5
        // pass through as numbers.
        const std::optional<double> given
            = timeout.isDouble() ? std::optional<double>(timeout.toDouble()) : std::optional<double>();
        QCOMPARE(livenessTimeoutMs(given, interval), expected);
    }

    // A socket that stays open but goes silent (a half-open connection after sleep or roaming) is
    // let go once the ready frame's heartbeat timeout passes without any frame, and replaced with
    // the usual backoff.
    void silentSocketIsReplaced()
    {
        Harness h;
        h.client->connect();
        FakeSocket *first = h.sockets.last();
        first->deliver(readyFrame(QJsonObject {{"heartbeatIntervalMs", 10000}, {"heartbeatTimeoutMs", 30000}}));
        // closedWith stays -1 until the socket is closed. At 29999 ms the timeout has not yet
        // passed, and at exactly 30000 it fires.
        h.clock.advanceBy(29999);
        QCOMPARE(h.client->getStatus(), QStringLiteral("ready"));
        QCOMPARE(first->closedWith, -1);
        h.clock.advanceBy(1);
        QCOMPARE(first->closedWith, SILENT_CLOSE_CODE);
        QCOMPARE(h.client->getStatus(), QStringLiteral("connecting"));
        // The silent close schedules a reconnect but opens nothing at once; the second socket only
        // appears after the 1 s backoff step.
        QCOMPARE(h.sockets.openCount(), 1);
        h.clock.advanceBy(1000); // first backoff step
        QCOMPARE(h.sockets.openCount(), 2);
        const qsizetype sent = first->sent.size();
        // Once replaced, the first socket is ignored entirely: its drop triggers no reconnect, and
        // its frames produce neither an ack nor an event.
        first->drop(); // the old socket's late close changes nothing
        first->deliver(outboxFrame(kValidEvent, "late"));
        QCOMPARE(first->sent.size(), sent);
        QVERIFY(h.events.isEmpty());
        QCOMPARE(h.client->getStatus(), QStringLiteral("connecting"));
        h.sockets.last()->deliver(readyFrame());
        QCOMPARE(h.client->getStatus(), QStringLiteral("ready"));
        QCOMPARE(h.statuses, (QStringList {"connecting", "ready", "connecting", "ready"}));
    }

    // Every frame counts as a sign of life: the pongs keep a quiet connection open.
    void answeredHeartbeatsKeepTheSocket()
    {
        Harness h;
        h.client->connect();
        h.sockets.last()->deliver(
            readyFrame(QJsonObject {{"heartbeatIntervalMs", 10000}, {"heartbeatTimeoutMs", 15000}}));
        // Pongs arrive every 10 s, inside the 15 s timeout, so 300 s gives 30 pings on one socket.
        QCOMPARE(h.pingTimes(300000).size(), 30);
        QCOMPARE(h.sockets.openCount(), 1);
        QCOMPARE(h.client->getStatus(), QStringLiteral("ready"));
    }

    // An opened socket that never greets is replaced as well.
    void noReadyFrameInTime()
    {
        Harness h;
        h.client->connect();
        FakeSocket *first = h.sockets.last();
        // The ready timer starts at connect; the socket is closed at exactly READY_TIMEOUT_MS, and
        // the replacement follows the usual 1 s backoff.
        h.clock.advanceBy(READY_TIMEOUT_MS - 1);
        QCOMPARE(first->closedWith, -1);
        h.clock.advanceBy(1);
        QCOMPARE(first->closedWith, SILENT_CLOSE_CODE);
        h.clock.advanceBy(1000);
        QCOMPARE(h.sockets.openCount(), 2);
        QCOMPARE(h.client->getStatus(), QStringLiteral("connecting"));
    }

    void backoffSequenceAndReset()
    {
        Harness h;
        h.client->connect();
        QList<qint64> waits;
        // There is no ready between drops, so the wait keeps growing. It doubles from 1000 and is
        // capped at 30000, measured in 500 ms steps with a 60 s limit.
        for (int attempt = 0; attempt < 7; ++attempt) {
            const int before = h.sockets.openCount();
            h.sockets.last()->drop();
            QCOMPARE(h.client->getStatus(), QStringLiteral("connecting"));
            qint64 waited = 0;
            while (h.sockets.openCount() == before && waited < 60000) {
                h.clock.advanceBy(500);
                waited += 500;
            }
            waits << waited;
        }
        QCOMPARE(waits, (QList<qint64> {1000, 2000, 4000, 8000, 16000, 30000, 30000}));
        // Every reconnect reads the token anew.
        h.token = QStringLiteral("tok-2");
        h.sockets.last()->drop();
        h.clock.advanceBy(30000);
        QCOMPARE(h.sockets.log->opened.last().protocols.last(), QStringLiteral("bearer.tok-2"));

        // A ready frame resets the backoff. After this drop, 999 ms opens nothing and 1000 ms
        // opens the next socket.
        h.sockets.last()->deliver(readyFrame());
        const int before = h.sockets.openCount();
        h.sockets.last()->drop();
        h.clock.advanceBy(999);
        QCOMPARE(h.sockets.openCount(), before);
        h.clock.advanceBy(1);
        QCOMPARE(h.sockets.openCount(), before + 1);
        // Status notifications never repeat a value.
        for (qsizetype i = 1; i < h.statuses.size(); ++i) {
            // Each status notification differs from the one before, so a repeated "connecting"
            // during backoff is not re-announced.
            QVERIFY(h.statuses.at(i) != h.statuses.at(i - 1));
        }
    }

    void connectDuringPendingReconnectKeepsTheWait()
    {
        Harness h;
        h.client->connect();
        h.sockets.last()->drop();
        // A connect while a reconnect is pending neither opens at once nor restarts the timer; the
        // socket still opens at 1000 ms.
        h.client->connect();
        QCOMPARE(h.sockets.openCount(), 1);
        h.clock.advanceBy(1000);
        QCOMPARE(h.sockets.openCount(), 2);
    }

    void reconnectWithoutTokenCloses()
    {
        Harness h;
        h.client->connect();
        // The token is cleared before the scheduled reconnect fires, so the reconnect ends in
        // "closed" and nothing further is opened.
        h.token.clear();
        h.sockets.last()->drop();
        h.clock.advanceBy(1000);
        QCOMPARE(h.client->getStatus(), QStringLiteral("closed"));
        h.clock.advanceBy(120000);
        QCOMPARE(h.sockets.openCount(), 1);
    }

    // An ack depends only on a non-empty msgId, while delivery depends only on a valid event. The
    // two decisions are independent.
    void acknowledgements_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("msgId");
        QTest::addColumn<bool>("acked");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("valid event with id") << QJsonValue(kValidEvent) << "srv-1" << true << true;
        QTest::newRow("invalid event with id is still acked")
            << QJsonValue(QJsonObject {{"conversationId", "c1"}}) << "srv-2" << true << false;
        QTest::newRow("no id: not acked, delivered") << QJsonValue(kValidEvent) << "" << false << true;
    }
    void acknowledgements()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QString, msgId);
        QFETCH(bool, acked);
        QFETCH(bool, delivered);
        Harness h;
        h.client->connect();
        FakeSocket *socket = h.sockets.last();
        socket->deliver(readyFrame());
        socket->deliver(outboxFrame(data, msgId));
        // An ack echoes the frame's msgId as payload.data.messageId, with version 1.
        QCOMPARE(socket->sentTypes().count("ack"), acked ? 1 : 0);
        if (acked) {
            const QJsonObject ack = socket->sentFrames().last();
            QCOMPARE(ack.value("payload").toObject().value("data").toObject(), (QJsonObject {{"messageId", msgId}}));
            QCOMPARE(ack.value("version").toInt(), 1);
        }
        QCOMPARE(h.events.size(), delivered ? 1 : 0);
        if (delivered) {
            QCOMPARE(h.events.first().eventType, QStringLiteral("MESSAGE_ACCEPTED"));
        }
    }

    void ignoredFrames_data()
    {
        // Each of these is delivered before ready; none may change status, send anything or relay
        // an event.
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "hello {";
        QTest::newRow("JSON array") << "[1,2]";
        QTest::newRow("no type") << R"({"msgId":"x"})";
        QTest::newRow("pong") << R"({"type":"pong","msgId":"x"})";
        QTest::newRow("other event name") << R"({"type":"event","msgId":"x","payload":{"event":"im.other","data":{}}})";
    }
    void ignoredFrames()
    {
        QFETCH(QString, text);
        Harness h;
        h.client->connect();
        FakeSocket *socket = h.sockets.last();
        socket->deliver(text);
        QCOMPARE(h.client->getStatus(), QStringLiteral("connecting"));
        QVERIFY(socket->sent.isEmpty());
        QVERIFY(h.events.isEmpty());
        QCOMPARE(h.statuses, QStringList {"connecting"});
    }

    // A frame past the size bound is neither read nor acknowledged; one at the bound is. The socket
    // stays: the catch-ups after the next event or reconnect fetch what it carried.
    void oversizedFramesAreDropped_data()
    {
        QTest::addColumn<qsizetype>("extra");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the bound") << qsizetype(0) << true;
        QTest::newRow("one past the bound") << qsizetype(1) << false;
        QTest::newRow("3 MiB") << qsizetype(2 * 1024 * 1024) << false;
    }
    // The socket stays open and ready whatever the size, and a normal frame afterwards is relayed,
    // so one ignored frame does not disturb later ones.
    void oversizedFramesAreDropped()
    {
        QFETCH(qsizetype, extra);
        QFETCH(bool, read);
        Harness h;
        h.client->connect();
        FakeSocket *socket = h.sockets.last();
        socket->deliver(readyFrame());
        const QString plain = QString::fromUtf8(
            QJsonDocument(outboxFrame(kValidEvent, QStringLiteral("srv-big"))).toJson(QJsonDocument::Compact));
        // Spaces after the JSON object keep it valid and bring it to the size under test.
        const QString text = plain + QString(MAX_INCOMING_MESSAGE_BYTES - plain.size() + extra, QLatin1Char(' '));
        // The padded text is exactly MAX_INCOMING_MESSAGE_BYTES plus the row's extra characters.
        QCOMPARE(text.size(), MAX_INCOMING_MESSAGE_BYTES + extra);
        socket->deliver(text);
        QCOMPARE(h.events.size(), read ? 1 : 0);
        QCOMPARE(socket->sentTypes().count("ack"), read ? 1 : 0);
        QCOMPARE(h.client->getStatus(), QStringLiteral("ready"));
        // A normal event after it is read as usual.
        socket->deliver(outboxFrame(kValidEvent, QStringLiteral("srv-next")));
        QCOMPARE(h.events.size(), read ? 2 : 1);
    }

    // An explicit close sends code 1000 with a reason, reports "closed" once, and leaves no timers
    // behind.
    void closeStopsEverything()
    {
        Harness h;
        h.client->connect();
        FakeSocket *socket = h.sockets.last();
        socket->deliver(readyFrame());
        h.client->close();
        QCOMPARE(socket->closedWith, 1000);
        QCOMPARE(socket->closeReason, QStringLiteral("client closed"));
        QCOMPARE(h.statuses.last(), QStringLiteral("closed"));
        const qsizetype sent = socket->sent.size();
        socket->drop(); // the old socket's late close
        socket->deliver(outboxFrame(kValidEvent, "late"));
        // Two minutes later nothing has reopened, and the old socket got no heartbeat or ack after
        // close.
        h.clock.advanceBy(120000);
        QCOMPARE(h.sockets.openCount(), 1);
        QCOMPARE(h.statuses.last(), QStringLiteral("closed"));
        QCOMPARE(h.statuses.count("closed"), 1);
        QCOMPARE(socket->sent.size(), sent); // no heartbeat, no ack
        QVERIFY(h.events.isEmpty());
    }

    void appStateChangeSendsAHeartbeat()
    {
        Harness h;
        h.client->connect();
        FakeSocket *socket = h.sockets.last();
        // The app state is only remembered before ready; sending waits for the ready frame.
        h.client->setAppState("bg"); // not ready yet: nothing sent
        QVERIFY(socket->sent.isEmpty());
        socket->deliver(readyFrame()); // ready while "bg": one heartbeat at once
        QCOMPARE(socket->sentTypes(), QStringList {"ping"});
        // Setting the same state again sends nothing; only a change sends a heartbeat carrying the
        // new state.
        h.client->setAppState("bg");
        QCOMPARE(socket->sent.size(), 1);
        h.client->setAppState("fg");
        QCOMPARE(socket->sent.size(), 2);
        QCOMPARE(socket->sentFrames().last().value("payload").toObject().value("data").toObject().value("appState"),
            QJsonValue("fg"));
    }

    // The manager forwards status, resync and outbox events only from its current client. After
    // close and reconnect, the previous client's socket is cut off from all signals.
    void managerRelaysOnlyTheCurrentClient()
    {
        ManualClock clock;
        FakeSocketFactory sockets;
        QString token = "u1-token";
        QList<QPair<QString, QJsonObject>> tracked;
        RealtimeManager manager({createAppRealtimeClient({[] { return QStringLiteral("ws://h/ws"); },
                                     [&token] { return token; }, &clock, sockets.factory()}),
            [&tracked](const QString &name, const QJsonObject &props) {
                tracked.append({name, props});
            }});
        QSignalSpy status(&manager, &RealtimeManager::statusChanged);
        QSignalSpy resync(&manager, &RealtimeManager::resyncRequested);
        QSignalSpy events(&manager, &RealtimeManager::outboxEvent);
        // "idle" is the manager's status before its first connect.
        QCOMPARE(manager.getStatus(), QStringLiteral("idle"));

        manager.connect();
        FakeSocket *first = sockets.last();
        first->deliver(readyFrame());
        QCOMPARE(manager.getStatus(), QStringLiteral("ready"));
        // Reaching ready asks for exactly one resync and tracks the transition with the new and
        // previous status.
        QCOMPARE(resync.count(), 1);
        QCOMPARE(tracked.last().first, QStringLiteral("chat_ws_status_change"));
        QCOMPARE(tracked.last().second, (QJsonObject {{"ws_status", "ready"}, {"prev_status", "connecting"}}));
        first->deliver(outboxFrame(kValidEvent, "e1"));
        QCOMPARE(events.count(), 1);

        // A user switch: close, then a fresh client with the new token.
        manager.close();
        QCOMPARE(manager.getStatus(), QStringLiteral("closed"));
        QCOMPARE(first->closedWith, 1000);
        // The token is read again on connect, so the new client offers the second user's bearer
        // subprotocol.
        token = "u2-token";
        manager.connect();
        QCOMPARE(sockets.log->opened.last().protocols.last(), QStringLiteral("bearer.u2-token"));
        const qsizetype statusesBefore = status.count();
        first->deliver(outboxFrame(kValidEvent, "late")); // the old client's socket
        first->drop();
        QCOMPARE(events.count(), 1);
        // The old socket's late frame and drop change neither the event count nor the status
        // signals, and the new client stays "connecting".
        QCOMPARE(status.count(), statusesBefore);
        QCOMPARE(manager.getStatus(), QStringLiteral("connecting"));
    }

    // Letters, digits, dots, dashes and underscores pass. '=', '/', a space, non-ASCII characters
    // and a comma each fail the whole subprotocol.
    void subprotocolCharacters_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("valid");
        QTest::newRow("jwt-like") << "bearer.eyJhbGci.eyJzdWIi.sig-_x" << true;
        QTest::newRow("padding =") << "bearer.abc==" << false;
        QTest::newRow("slash") << "bearer.a/b" << false;
        QTest::newRow("space") << "bearer.a b" << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("bearer.é") << false;
        QTest::newRow("comma") << "a,b" << false;
    }
    void subprotocolCharacters()
    {
        QFETCH(QString, protocol);
        QFETCH(bool, valid);
        QCOMPARE(isValidSubprotocol(protocol), valid);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"
