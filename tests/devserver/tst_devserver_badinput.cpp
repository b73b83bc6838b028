// Bad input of every kind is answered with an envelope error, writes nothing, and the server keeps serving.
#include "TestApi.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Writes a raw HTTP/1.1 request. The bearer header appears only for a non-empty token, and the
// JSON headers only for a non-null body. So QByteArray() sends no Content-Length, while
// QByteArray("") sends "Content-Length: 0". Each line of extraHeaders must end in \r\n.
QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &token, const QByteArray &body,
    const QByteArray &extraHeaders = {})
{
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        r += "Authorization: Bearer " + token + "\r\n";
    r += extraHeaders;
    if (!body.isNull())
        r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The blank line ends the headers; a null body appends nothing after it.
    return r + "\r\n" + body;
}
} // namespace

class TstDevServerBadInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row sends one bad request with a valid session and gives the status expected both on
    // the status line and as the envelope code.
    void answeredWithAnEnvelopeError_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");

        const QByteArray pairing = "/api/pairings";
        QTest::newRow("broken JSON") << QByteArray("POST") << pairing << QByteArray("{\"selfNickname\": ")
                                     << QByteArray() << 400;
        QTest::newRow("JSON list instead of object")
            << QByteArray("POST") << pairing << QByteArray("[1,2]") << QByteArray() << 400;
        QTest::newRow("JSON text instead of object")
            << QByteArray("POST") << pairing << QByteArray("\"hi\"") << QByteArray() << 400;
        // An empty but non-null body, so the request announces Content-Length: 0 on a route that
        // needs a JSON object.
        QTest::newRow("empty body") << QByteArray("POST") << pairing << QByteArray("") << QByteArray() << 400;
        QTest::newRow("missing field") << QByteArray("POST") << pairing << QByteArray("{\"partnerNickname\":\"B\"}")
                                       << QByteArray() << 400;
        QTest::newRow("number for a text")
            << QByteArray("POST") << pairing << QByteArray("{\"selfNickname\":5}") << QByteArray() << 400;
        QTest::newRow("object for a text")
            << QByteArray("POST") << pairing << QByteArray("{\"selfNickname\":{}}") << QByteArray() << 400;
        // A 300-character nickname; the join rows below use the same length for their nickname.
        QTest::newRow("overlong nickname")
            << QByteArray("POST") << pairing << QByteArray("{\"selfNickname\":\"" + QByteArray(300, 'x') + "\"}")
            << QByteArray() << 400;
        const QByteArray join = "/api/pairings/join";
        QTest::newRow("join without a code")
            << QByteArray("POST") << join << QByteArray("{\"nickname\":\"B\"}") << QByteArray() << 400;
        QTest::newRow("join with a number for the code")
            << QByteArray("POST") << join << QByteArray("{\"inviteCode\":1234}") << QByteArray() << 400;
        QTest::newRow("join with an overlong code")
            << QByteArray("POST") << join << QByteArray("{\"inviteCode\":\"" + QByteArray(40, 'A') + "\"}")
            << QByteArray() << 400;
        QTest::newRow("join with an overlong nickname")
            << QByteArray("POST") << join
            << QByteArray("{\"inviteCode\":\"AB12\",\"nickname\":\"" + QByteArray(300, 'x') + "\"}") << QByteArray()
            << 400;
        // The island number is never created here, so the expected answer is 404 rather than a
        // validation error.
        QTest::newRow("leave of an unknown island")
            << QByteArray("POST") << QByteArray("/api/spaces/999999/leave") << QByteArray("{}") << QByteArray() << 404;
        // readSeq given as the text "7"; the next two rows try -1 and 1.5, all expected to be 400.
        QTest::newRow("text for a number")
            << QByteArray("POST") << QByteArray("/api/im/conversations/abc/read")
            << QByteArray("{\"participantId\":\"p\",\"readSeq\":\"7\"}") << QByteArray() << 400;
        QTest::newRow("negative read mark")
            << QByteArray("POST") << QByteArray("/api/im/conversations/abc/read")
            << QByteArray("{\"participantId\":\"p\",\"readSeq\":-1}") << QByteArray() << 400;
        QTest::newRow("fractional read mark")
            << QByteArray("POST") << QByteArray("/api/im/conversations/abc/read")
            << QByteArray("{\"participantId\":\"p\",\"readSeq\":1.5}") << QByteArray() << 400;
        QTest::newRow("batch of strings") << QByteArray("POST") << QByteArray("/api/im/messages/sendBatch")
                                          << QByteArray("{\"messages\":[\"a\"]}") << QByteArray() << 400;
        QTest::newRow("empty batch") << QByteArray("POST") << QByteArray("/api/im/messages/sendBatch")
                                     << QByteArray("{\"messages\":[]}") << QByteArray() << 400;
        QTest::newRow("limit not a number")
            << QByteArray("GET") << QByteArray("/api/im/conversations/abc/messages?limit=ten") << QByteArray()
            << QByteArray() << 400;
        QTest::newRow("unknown route") << QByteArray("GET") << QByteArray("/api/nothing/here") << QByteArray()
                                       << QByteArray() << 404;
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << QByteArray() << QByteArray() << 404;
        QTest::newRow("wrong method") << QByteArray("DELETE") << QByteArray("/api/spaces") << QByteArray()
                                      << QByteArray() << 405;
        // The body is null, so only the extra header announces 5000000 bytes and none are sent;
        // 413 is expected without the body ever arriving.
        QTest::newRow("announced body too large")
            << QByteArray("POST") << pairing << QByteArray() << QByteArray("Content-Length: 5000000\r\n") << 413;
        // No Content-Length is sent, only chunked transfer encoding, and 411 is expected.
        QTest::newRow("chunked body") << QByteArray("POST") << pairing << QByteArray()
                                      << QByteArray("Transfer-Encoding: chunked\r\n") << 411;
        QTest::newRow("malformed length")
            << QByteArray("POST") << pairing << QByteArray() << QByteArray("Content-Length: -5\r\n") << 400;
        // Upgrade headers on a path other than /ws are expected to get 404, while a plain GET of
        // /ws without them gets 400.
        QTest::newRow("websocket upgrade elsewhere")
            << QByteArray("GET") << QByteArray("/api/spaces") << QByteArray()
            << QByteArray("Upgrade: websocket\r\nConnection: Upgrade\r\n") << 404;
        QTest::newRow("plain GET of /ws")
            << QByteArray("GET") << QByteArray("/ws") << QByteArray() << QByteArray() << 400;
        // No island with this number is created in the test, yet these rows expect 400, not 404.
        const QByteArray gifts = "/api/spaces/50000001/gifts";
        QTest::newRow("gift without a request id")
            << QByteArray("POST") << gifts << QByteArray("{\"skuCode\":\"FISH\"}") << QByteArray() << 400;
        QTest::newRow("gift with a number for its food")
            << QByteArray("POST") << gifts << QByteArray("{\"requestId\":\"r1\",\"skuCode\":7}") << QByteArray() << 400;
        QTest::newRow("gift with an overlong request id")
            << QByteArray("POST") << gifts
            << QByteArray("{\"requestId\":\"" + QByteArray(100, 'r') + "\",\"skuCode\":\"FISH\"}") << QByteArray()
            << 400;
        QTest::newRow("gift records on a negative page")
            << QByteArray("GET") << QByteArray(gifts + "?page=-1") << QByteArray() << QByteArray() << 400;
        // A page size of 500 is expected to be refused outright here, unlike the message pages,
        // which cap the limit.
        QTest::newRow("gift records in pages too large")
            << QByteArray("GET") << QByteArray(gifts + "?size=500") << QByteArray() << QByteArray() << 400;
        QTest::newRow("gift records with a word for a size")
            << QByteArray("GET") << QByteArray(gifts + "?size=many") << QByteArray() << QByteArray() << 400;
        QTest::newRow("transfer of a text amount")
            << QByteArray("POST") << QByteArray("/api/wallet/transfer-to-agent")
            << QByteArray("{\"requestId\":\"r\",\"spaceNo\":\"50000001\",\"amount\":\"5\"}") << QByteArray() << 400;
        QTest::newRow("transfer of a fractional amount")
            << QByteArray("POST") << QByteArray("/api/wallet/transfer-to-agent")
            << QByteArray("{\"requestId\":\"r\",\"spaceNo\":\"50000001\",\"amount\":2.5}") << QByteArray() << 400;
        // The wallet route only reads, so a POST is expected to get 405.
        QTest::newRow("wallet written to")
            << QByteArray("POST") << QByteArray("/api/wallet/me") << QByteArray("{}") << QByteArray() << 405;
        // A single 20000-byte header line is expected to get 431.
        QTest::newRow("header too large") << QByteArray("GET") << QByteArray("/api/spaces") << QByteArray()
                                          << QByteArray("X-Filler: " + QByteArray(20000, 'a') + "\r\n") << 431;
    }
    void answeredWithAnEnvelopeError()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        TestApi api;
        const Session s = api.signIn();
        // The session's token is always sent, so the rows test the input and not the sign-in.
        const QByteArray answer = api.rawSocket(request(method, target, s.accessToken.toLatin1(), body, headers));
        // On failure the first 200 bytes of the answer are printed to show what came back.
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status)), answer.left(200).constData());
        // The envelope is the part after the first blank line of the answer.
        const QByteArray json = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        const QJsonObject envelope = QJsonDocument::fromJson(json).object();
        QCOMPARE(envelope.value("code").toInt(), status);
        QVERIFY(!envelope.value("message").toString().isEmpty());
        // data must be present and JSON null, not missing.
        QVERIFY(envelope.contains("data") && envelope.value("data").isNull());

        // Nothing was written and the server goes on serving.
        QCOMPARE(api.call("GET", "/api/spaces", QJsonValue::Undefined, &s).array().size(), 0);
        // The balance still equals the seed amount, so no gift or transfer row charged the wallet.
        QCOMPARE(api.call("GET", "/api/wallet/me", QJsonValue::Undefined, &s).object().value("balance").toInt(),
            int(api.settings().walletSeedShells));
        // /api/launch needs no session and shows the server still answers new connections.
        QCOMPARE(api.call("GET", "/api/launch").code(), 0);
    }

    void malformedRequestLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n");
        QTest::newRow("no target slash") << QByteArray("GET api HTTP/1.1\r\n\r\n");
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nbroken header\r\n\r\n");
        // The length 10 is given because the bytes hold a zero byte, where the one-argument
        // constructor would stop.
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\r\n\r\n", 10);
    }
    void malformedRequestLines()
    {
        QFETCH(QByteArray, bytes);
        TestApi api;
        // No session is involved; each row is expected to get 400 with an envelope.
        const QByteArray answer = api.rawSocket(bytes);
        QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.constData());
        QVERIFY(answer.contains("\"code\":400"));
        QCOMPARE(api.call("GET", "/api/launch").code(), 0);
    }

    void aTruncatedBodyDoesNotStopTheServer()
    {
        TestApi api;
        const Session s = api.signIn();
        // Announces 100 bytes, sends 10, then hangs up.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, api.port());
        QVERIFY(socket.waitForConnected(3000));
        // The request is built with a null body, so it has no length headers. replace splices in
        // headers announcing 100 bytes before the blank line and a partial JSON object after it.
        socket.write(
            request("POST", "/api/pairings", s.accessToken.toLatin1(), QByteArray())
                .replace("\r\n\r\n", "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"selfNi"));
        socket.waitForBytesWritten(1000);
        // abort drops the connection at once with the body still short.
        socket.abort();
        // No island was created from the partial body, and later requests are still served.
        QCOMPARE(api.call("GET", "/api/spaces", QJsonValue::Undefined, &s).array().size(), 0);
        QCOMPARE(api.call("GET", "/api/launch").code(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDevServerBadInput)
#include "tst_devserver_badinput.moc"
