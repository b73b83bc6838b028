// The realtime socket at "/ws": token check before the upgrade, the greeting, event delivery to every
// socket of every participant, heartbeats and acknowledgements, and the agent's events.
#include "TestApi.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Passed as the body to api.call when a request carries none, as in the GET calls below.
const QJsonValue none = QJsonValue::Undefined;

// Builds the upgrade request by hand so the test can read the server's raw answer to a refused
// handshake; the key is fixed, and the protocol header is left out entirely when the list is
// empty, which covers the "empty" row.
QByteArray upgradeRequest(quint16 port, const QByteArray &protocols)
{
    QByteArray r = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n";
    if (!protocols.isEmpty())
        r += "Sec-WebSocket-Protocol: " + protocols + "\r\n";
    return r + "\r\n";
}

// The sequence appears both in msgId and, as a string, in payload.data.sequence, so the matching
// pong can be told apart from earlier ones.
QJsonObject pingFrame(int sequence)
{
    return {{"version", 1}, {"type", "ping"}, {"msgId", QStringLiteral("web-test-%1").arg(sequence)}, {"ts", 0},
        {"payload", QJsonObject {{"data", QJsonObject {{"sequence", QString::number(sequence)}, {"appState", "fg"}}}}}};
}

// An ack names the event frame's msgId in payload.data.messageId; its own msgId is fixed.
QJsonObject ackFrame(const QString &msgId)
{
    return {{"version", 1}, {"type", "ack"}, {"msgId", "web-ack"}, {"ts", 0},
        {"payload", QJsonObject {{"data", QJsonObject {{"messageId", msgId}}}}}};
}

// Sends a ping and waits for the pong with the same sequence, then returns its unackedCount; a
// missing pong or missing count gives -1, which never equals an expected count.
int unackedFromPong(SocketClient &socket, int sequence)
{
    socket.send(pingFrame(sequence));
    const auto pong = socket.waitFor([sequence](const QJsonObject &f) {
        return f.value("type").toString() == "pong"
            && f.value("payload").toObject().value("data").toObject().value("sequence").toString()
            == QString::number(sequence);
    });
    return pong ? pong->value("payload").toObject().value("data").toObject().value("unackedCount").toInt(-1) : -1;
}
} // namespace

class TstDevServerRealtime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Four ways to fail: only the subprotocol with no bearer entry, a malformed bearer token, a
    // real token used after the clock passes its TTL, and no protocol header at all.
    void aBadTokenIsRefusedBeforeTheUpgrade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no bearer protocol") << "none";
        QTest::newRow("garbage token") << "garbage";
        QTest::newRow("expired token") << "expired";
        QTest::newRow("no protocols at all") << "empty";
    }
    void aBadTokenIsRefusedBeforeTheUpgrade()
    {
        QFETCH(QString, kind);
        TestApi api;
        const Session s = api.signIn();
        // The token travels inside the subprotocol list as a "bearer."-prefixed entry after
        // "quorel.im.v1".
        QByteArray protocols = "quorel.im.v1";
        if (kind == "garbage")
            protocols += ", bearer.abc.def.ghi";
        if (kind == "expired") {
            protocols += ", bearer." + s.accessToken.toLatin1();
            // Moves the test clock one second past the access-token TTL, so the real token has
            // expired before the handshake.
            api.clock().advance(api.settings().accessTokenTtlMs + 1000);
        }
        if (kind == "empty")
            protocols.clear();
        // A refusal is a 401 with envelope code 401 in the body and no Sec-WebSocket-Accept
        // header, so the connection is never upgraded.
        const QByteArray answer = api.rawSocket(upgradeRequest(api.port(), protocols));
        QVERIFY2(answer.startsWith("HTTP/1.1 401"), answer.constData());
        QVERIFY(answer.contains("\"code\":401"));
        QVERIFY(!answer.contains("Sec-WebSocket-Accept"));

        SocketClient client;
        // The real client must also fail to open: with the expired token in that row, and with a
        // malformed one in every other row.
        QVERIFY(!client.open(api.wsUrl(), kind == "expired" ? s.accessToken : QStringLiteral("abc.def.ghi")));
        // The server keeps serving.
        QCOMPARE(api.call("GET", "/api/launch").code(), 0);
    }

    // The ready frame echoes the configured heartbeat (12000, not the default), the signed-in user
    // number and a msgId of its own; the accepted subprotocol is "quorel.im.v1", never the bearer
    // entry.
    void aGoodTokenIsGreetedWithReady()
    {
        ServerSettings settings = TestApi::defaults();
        settings.heartbeatIntervalMs = 12000;
        TestApi api(settings);
        const Session s = api.signIn();
        SocketClient client;
        QVERIFY(client.open(api.wsUrl(), s.accessToken));
        QCOMPARE(client.acceptedSubprotocol(), QStringLiteral("quorel.im.v1"));
        const auto ready = client.waitFor([](const QJsonObject &f) { return f.value("type").toString() == "ready"; });
        QVERIFY(ready);
        const QJsonObject data = ready->value("payload").toObject().value("data").toObject();
        QCOMPARE(data.value("heartbeatIntervalMs").toInt(), 12000);
        QCOMPARE(data.value("userId").toString(), s.userNo);
        QVERIFY(!ready->value("msgId").toString().isEmpty());
    }

    void eventsReachEverySocketOfEveryParticipant()
    {
        ServerSettings settings = TestApi::defaults();
        // An agent delay of 600000 ms puts any agent reply far beyond this test's waits, so only
        // the users' events are counted.
        settings.agentDelayMs = 600000;
        TestApi api(settings);
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session eve = api.signIn();
        const QString group = api.pair(ann, ben);
        // Ann has two sockets to show delivery to each socket, not once per user; Eve is signed in
        // but outside the group.
        SocketClient annDesk, annLaptop, benDesk, eveDesk;
        QVERIFY(annDesk.open(api.wsUrl(), ann.accessToken));
        QVERIFY(annLaptop.open(api.wsUrl(), ann.accessToken));
        QVERIFY(benDesk.open(api.wsUrl(), ben.accessToken));
        QVERIFY(eveDesk.open(api.wsUrl(), eve.accessToken));
        for (SocketClient *c : {&annDesk, &annLaptop, &benDesk, &eveDesk})
            QVERIFY(c->waitFor([](const QJsonObject &f) { return f.value("type").toString() == "ready"; }));

        const QJsonObject sent = api.sendText(ann, group, "hello both").object();
        for (SocketClient *c : {&annDesk, &annLaptop, &benDesk}) {
            // Each group socket gets an "event" frame of kind im.outbox whose message has the same
            // messageId and conversationSeq as the REST answer.
            const auto frame = c->waitForEvent("MESSAGE_ACCEPTED");
            QVERIFY(frame);
            QCOMPARE(frame->value("type").toString(), QStringLiteral("event"));
            QVERIFY(!frame->value("msgId").toString().isEmpty());
            const QJsonObject payload = frame->value("payload").toObject();
            QCOMPARE(payload.value("event").toString(), QStringLiteral("im.outbox"));
            const QJsonObject event = payload.value("data").toObject();
            QCOMPARE(event.value("conversationId").toString(), group);
            const QJsonObject message = event.value("payload").toObject().value("message").toObject();
            QCOMPARE(message.value("messageId"), sent.value("messageId"));
            QCOMPARE(message.value("conversationSeq"), sent.value("conversationSeq"));
        }
        // Eve's socket must get nothing; the 300 ms wait keeps this negative check short.
        QVERIFY(!eveDesk.waitForEvent("MESSAGE_ACCEPTED", 300));

        // A recall sends MESSAGE_RECALLED to the partner with the message's displayStatus set to
        // RECALLED.
        api.call("POST", "/api/im/messages/" + sent.value("messageId").toString() + "/recall", QJsonObject {}, &ann);
        const auto recalled = benDesk.waitForEvent("MESSAGE_RECALLED");
        QVERIFY(recalled);
        QCOMPARE(recalled->value("payload")
                     .toObject()
                     .value("data")
                     .toObject()
                     .value("payload")
                     .toObject()
                     .value("message")
                     .toObject()
                     .value("displayStatus")
                     .toString(),
            QStringLiteral("RECALLED"));
    }

    // Ann's socket is open before Ben joins with her invite code, so she gets PARTICIPANT_ADDED
    // naming Ben's user number.
    void joiningAnnouncesTheNewParticipant()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString code = api.call("POST", "/api/pairings", QJsonObject {{"selfNickname", "Ann"}}, &ann)
                                 .object()
                                 .value("inviteCode")
                                 .toString();
        SocketClient annDesk;
        QVERIFY(annDesk.open(api.wsUrl(), ann.accessToken));
        api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}}, &ben);
        const auto added = annDesk.waitForEvent("PARTICIPANT_ADDED");
        QVERIFY(added);
        QCOMPARE(added->value("payload")
                     .toObject()
                     .value("data")
                     .toObject()
                     .value("payload")
                     .toObject()
                     .value("participant")
                     .toObject()
                     .value("personNo")
                     .toString(),
            ben.userNo);
        // The first-meet card follows as an accepted agent message.
        QVERIFY(annDesk.waitFor([](const QJsonObject &f) {
            return eventTypeOf(f) == "MESSAGE_ACCEPTED"
                && f.value("payload")
                       .toObject()
                       .value("data")
                       .toObject()
                       .value("payload")
                       .toObject()
                       .value("message")
                       .toObject()
                       .value("messageType")
                       .toString()
                == "CARD";
        }));
    }

    // Traces the unacked count: 0 at first, 2 after two events, 1 after acking the first, still 1
    // after an ack for an unknown id, then 0 after acking the second.
    void acknowledgementsAreRecorded()
    {
        ServerSettings settings = TestApi::defaults();
        settings.agentDelayMs = 600000;
        TestApi api(settings);
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString group = api.pair(ann, ben);
        SocketClient benDesk;
        QVERIFY(benDesk.open(api.wsUrl(), ben.accessToken));
        QCOMPARE(unackedFromPong(benDesk, 1), 0);
        api.sendText(ann, group, "one");
        api.sendText(ann, group, "two");
        QVERIFY(benDesk.waitForEvent("MESSAGE_ACCEPTED"));
        QVERIFY(benDesk.waitForEvent("MESSAGE_ACCEPTED"));
        QCOMPARE(unackedFromPong(benDesk, 2), 2);
        QStringList ids;
        // Filtering by type "event" leaves out the ready and pong frames, leaving exactly the two
        // message events because the agent is held back.
        for (const QJsonObject &f : benDesk.frames()) {
            if (f.value("type").toString() == "event")
                ids << f.value("msgId").toString();
        }
        QCOMPARE(ids.size(), 2);
        benDesk.send(ackFrame(ids[0]));
        QCOMPARE(unackedFromPong(benDesk, 3), 1);
        // An ack for an id the server never sent changes nothing, so the count after the next ack
        // is 0, not below it.
        benDesk.send(ackFrame("unknown-frame"));
        benDesk.send(ackFrame(ids[1]));
        QCOMPARE(unackedFromPong(benDesk, 4), 0);
    }

    // Heartbeat 100 ms: both sockets open at 0, the talking one pings at 250, and at 350 the
    // silent one has been quiet 350 ms, past three intervals (300), while the talking one has been
    // quiet only 100.
    void silentSocketsAreClosed()
    {
        ServerSettings settings = TestApi::defaults();
        settings.heartbeatIntervalMs = 100;
        TestApi api(settings);
        const Session s = api.signIn();
        SocketClient talking, silent;
        QVERIFY(talking.open(api.wsUrl(), s.accessToken));
        QVERIFY(silent.open(api.wsUrl(), s.accessToken));
        api.clock().advance(250);
        QCOMPARE(unackedFromPong(talking, 1), 0); // heard from within three intervals
        api.clock().advance(100); // the silent one is now 350 ms quiet
        // QTRY polls until the server has closed the silent socket.
        QTRY_COMPARE(silent.socket().state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(talking.socket().state(), QAbstractSocket::ConnectedState);
    }

    // Heartbeat 1000 ms, TTL 5000 ms: after a ping at 2500 the token is still valid; advancing
    // 2600 more brings its age to 5100, past the TTL, while the socket has been quiet only 2600
    // ms, below 3000, so the close can only come from expiry.
    void aSocketEndsWhenItsTokenExpires()
    {
        ServerSettings settings = TestApi::defaults();
        settings.heartbeatIntervalMs = 1000; // the server looks once a second
        settings.accessTokenTtlMs = 5000;
        TestApi api(settings);
        const Session s = api.signIn();
        SocketClient client;
        QVERIFY(client.open(api.wsUrl(), s.accessToken));
        api.clock().advance(2500);
        QCOMPARE(unackedFromPong(client, 1), 0); // heard from, token still valid
        // Real time passes here so the server's once-a-second check runs at least once while the
        // token is still valid.
        QTest::qWait(1200); // at least one look
        QCOMPARE(client.socket().state(), QAbstractSocket::ConnectedState);
        api.clock().advance(2600); // past the token's expiry, not silent
        QTRY_COMPARE_WITH_TIMEOUT(client.socket().state(), QAbstractSocket::UnconnectedState, 5000);
    }

    // Sends text that is not JSON, a JSON array, an object with an unknown type and a binary
    // frame; afterwards a ping is still answered with nothing unacked and the socket stays open.
    void junkFramesAreIgnored()
    {
        TestApi api;
        const Session s = api.signIn();
        SocketClient client;
        QVERIFY(client.open(api.wsUrl(), s.accessToken));
        client.socket().sendTextMessage("not json");
        client.socket().sendTextMessage("[1,2,3]");
        client.send(QJsonObject {{"type", "subscribe"}});
        client.socket().sendBinaryMessage(QByteArray(100, '\0'));
        QCOMPARE(unackedFromPong(client, 9), 0);
        QCOMPARE(client.socket().state(), QAbstractSocket::ConnectedState);
    }

    // With no agent delay, plain chat gets ASSISTANT_REPLY_SKIPPED, a message naming Rova gets a
    // text reply, and every message in the direct AI conversation is answered.
    void theAgentAnswersOrAnnouncesASkip()
    {
        TestApi api; // agent delay 0
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        SocketClient annDesk;
        QVERIFY(annDesk.open(api.wsUrl(), ann.accessToken));
        // Matches only an accepted TEXT message in this group whose text contains "eight arms", so
        // a skip notice or the user's own message does not count.
        auto agentReply = [&annDesk, group](int timeoutMs) {
            return annDesk.waitFor(
                [group](const QJsonObject &f) {
                    const QJsonObject message = f.value("payload")
                                                    .toObject()
                                                    .value("data")
                                                    .toObject()
                                                    .value("payload")
                                                    .toObject()
                                                    .value("message")
                                                    .toObject();
                    return eventTypeOf(f) == "MESSAGE_ACCEPTED" && message.value("conversationId").toString() == group
                        && message.value("messageType").toString() == "TEXT"
                        && message.value("displayPayload").toObject().value("text").toString().contains("eight arms");
                },
                timeoutMs);
        };

        api.sendText(ann, group, "just chatting");
        const auto skipped = annDesk.waitForEvent("ASSISTANT_REPLY_SKIPPED");
        QVERIFY(skipped);
        QCOMPARE(
            skipped->value("payload").toObject().value("data").toObject().value("conversationId").toString(), group);

        api.sendText(ann, group, "Rova, hello?");
        QVERIFY(agentReply(5000));

        // The direct AI conversation of the space is opened by POST; its id scopes the reply check
        // below.
        const QString direct = api.call("POST", "/api/spaces/" + spaceNo + "/direct-ai", none, &ann)
                                   .object()
                                   .value("conversationId")
                                   .toString();
        api.sendText(ann, direct, "plain words");
        QVERIFY(annDesk.waitFor([direct](const QJsonObject &f) {
            const QJsonObject message = f.value("payload")
                                            .toObject()
                                            .value("data")
                                            .toObject()
                                            .value("payload")
                                            .toObject()
                                            .value("message")
                                            .toObject();
            // A non-empty sender participant together with the "Got it" opening identifies the
            // agent's reply, not the user's own message coming back.
            return message.value("conversationId").toString() == direct
                && message.value("senderParticipantId").toString() != QString()
                && message.value("displayPayload").toObject().value("text").toString().startsWith("Got it");
        }));
    }
};

QTEST_GUILESS_MAIN(TstDevServerRealtime)
#include "tst_devserver_realtime.moc"
