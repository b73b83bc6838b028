/*
 * Runs an in-process DevServer and gives tests blocking helpers for calling it over HTTP, raw TCP
 * and WebSocket. Each blocking wait spins a nested event loop through waitUntil, so the server and
 * the client sockets make progress on the same thread while the caller waits. TestApi builds
 * requests, attaches the bearer token from a Session and captures the status, body and parsed JSON
 * object into an Answer. Higher-level helpers chain these calls: signIn must come first because
 * every authenticated call needs its Session, then pair, then sendText. SocketClient records every
 * incoming text frame and lets tests wait for one that matches.
 */
#include "TestApi.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <QWebSocketHandshakeOptions>

namespace kelo::devserver::test {

namespace {
// Returns at once if done already holds. Otherwise it re-checks done every 2 ms inside a nested
// loop until done holds or the deadline fires, and the return value tells a timeout apart from
// success.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (done())
        return true;
    poll.start(2);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}
} // namespace

// An Answer counts as an envelope when code is a number and the message and data keys exist; a
// null data still counts.
bool Answer::isEnvelope() const
{
    return envelope.value(QStringLiteral("code")).isDouble() && envelope.contains(QStringLiteral("message"))
        && envelope.contains(QStringLiteral("data"));
}

ServerSettings TestApi::defaults()
{
    ServerSettings s;
    s.databasePath = QStringLiteral(":memory:");
    // signIn sends this code back to verify-otp, so it must match what the server accepts.
    s.otpCode = QStringLiteral("246810");
    s.agentDelayMs = 0;
    s.logRequests = false;
    return s;
}

// The server is given the settings and the address of m_clock, and it starts here so that calls
// can follow construction right away.
TestApi::TestApi(ServerSettings settings)
    : m_settings(std::move(settings))
    , m_server(std::make_unique<DevServer>(m_settings, &m_clock))
{
    m_server->start();
}

TestApi::~TestApi() = default;

QUrl TestApi::url(const QString &path, const QUrlQuery &query) const
{
    // Requests always go to the loopback address at the server's port.
    QUrl u(QStringLiteral("http://127.0.0.1:%1").arg(port()));
    u.setPath(path, QUrl::TolerantMode);
    if (!query.isEmpty())
        u.setQuery(query);
    return u;
}

QUrl TestApi::wsUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port()));
}

Answer TestApi::rawCall(const QByteArray &method, const QUrl &url, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // sendCustomRequest takes the verb as given, so any method, including nonstandard ones, can be
    // sent.
    QNetworkReply *reply = m_net.sendCustomRequest(request, method, body);
    // The wait's result is ignored, so a reply that doesn't finish within 15 s yields status 0
    // (from an invalid attribute) and whatever body had arrived.
    waitUntil([reply] { return reply->isFinished(); }, 15000);
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A body that isn't a JSON object leaves envelope as an empty object.
    answer.envelope = QJsonDocument::fromJson(answer.body).object();
    // The reply is freed on a later event-loop pass rather than at once.
    reply->deleteLater();
    return answer;
}

Answer TestApi::call(
    const QByteArray &method, const QString &path, const QJsonValue &body, const Session *as, const QUrlQuery &query)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray bytes;
    // An undefined body sends no bytes and no Content-Type. Objects and arrays go as compact JSON,
    // and every other value, strings and numbers included, is sent as the text null.
    if (!body.isUndefined()) {
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        bytes = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
            : body.isArray()    ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                : QByteArray("null");
    }
    if (as)
        headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + as->accessToken.toLatin1()));
    return rawCall(method, url(path, query), bytes, headers);
}

// Writes raw bytes and collects everything the server sends until it closes the connection or 12 s
// pass.
QByteArray TestApi::rawSocket(const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port());
    waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    socket.write(bytes);
    QByteArray received;
    // Connecting after the write loses nothing, because incoming data is only delivered when the
    // next wait runs the event loop. The final readAll picks up anything still buffered.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 12000);
    received += socket.readAll();
    return received;
}

Session TestApi::signIn(const QString &phone)
{
    // With no phone given, each call makes a new number from "139" and the incremented counter
    // padded to 8 digits; the first is 13900000001.
    const QString number
        = phone.isEmpty() ? QStringLiteral("139%1").arg(++m_phoneCounter, 8, 10, QLatin1Char('0')) : phone;
    const QUrlQuery query {{QStringLiteral("phoneNumber"), number}, {QStringLiteral("areaCode"), QStringLiteral("86")}};
    // The send-otp reply is ignored, and verify reuses the same query with the otp added.
    call("POST", QStringLiteral("/api/auth/send-otp"), QJsonValue::Undefined, nullptr, query);
    QUrlQuery verify = query;
    verify.addQueryItem(QStringLiteral("otp"), m_settings.otpCode);
    const Answer login = call("POST", QStringLiteral("/api/auth/verify-otp"), QJsonValue::Undefined, nullptr, verify);
    Session s;
    s.accessToken = login.object().value(QStringLiteral("accessToken")).toString();
    s.refreshToken = login.object().value(QStringLiteral("refreshToken")).toString();
    // The middle dot-separated part of the access token is decoded as base64url JSON, and its sub
    // value is taken as the user number.
    const QByteArray claims = QByteArray::fromBase64(
        s.accessToken.section(QLatin1Char('.'), 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
    s.userNo = QJsonDocument::fromJson(claims).object().value(QStringLiteral("sub")).toString();
    // Registers a WEB endpoint whose installId is derived from userNo, so a later textEntry has a
    // sender endpoint.
    const Answer endpoint = call("POST", QStringLiteral("/api/im/endpoints/upsert"),
        QJsonObject {{QStringLiteral("clientType"), QStringLiteral("WEB")},
            {QStringLiteral("installId"), QStringLiteral("app-") + s.userNo},
            {QStringLiteral("deviceFingerprint"), QStringLiteral("web-0.0.0")}},
        &s);
    s.endpointId = endpoint.object().value(QStringLiteral("endpointId")).toString();
    return s;
}

QString TestApi::pair(const Session &inviter, const Session &joiner, QString *spaceNo)
{
    const Answer created = call("POST", QStringLiteral("/api/pairings"),
        QJsonObject {{QStringLiteral("selfNickname"), QStringLiteral("Ann")},
            {QStringLiteral("partnerNickname"), QStringLiteral("Ben")},
            {QStringLiteral("avatarId"), QStringLiteral("preset:2-1")}},
        &inviter);
    // The joiner uses the invite code from the inviter's reply and sends a null nickname.
    const Answer joined = call("POST", QStringLiteral("/api/pairings/join"),
        QJsonObject {{QStringLiteral("inviteCode"), created.object().value("inviteCode")},
            {QStringLiteral("nickname"), QJsonValue::Null}},
        &joiner);
    // spaceNo is an optional out-parameter, and null skips it.
    if (spaceNo)
        *spaceNo = joined.object().value(QStringLiteral("spaceNo")).toString();
    return joined.object().value(QStringLiteral("conversationId")).toString();
}

QString TestApi::participantId(const Session &as, const QString &conversationId)
{
    // Each call makes one GET to find the caller's participant id in the conversation.
    return call(
        "GET", QStringLiteral("/api/im/conversations/%1/participants").arg(conversationId), QJsonValue::Undefined, &as)
        .object()
        .value(QStringLiteral("myParticipantId"))
        .toString();
}

QJsonObject TestApi::textEntry(
    const Session &as, const QString &conversationId, const QString &text, const QString &clientMessageId)
{
    // Builds a TEXT message with the text.v1 payload schema. An empty clientMessageId is replaced
    // with a fresh UUID, while passing the same id twice sends the same clientMessageId.
    return {{QStringLiteral("conversationId"), conversationId}, {QStringLiteral("senderEndpointId"), as.endpointId},
        {QStringLiteral("senderParticipantId"), participantId(as, conversationId)},
        {QStringLiteral("clientMessageId"),
            clientMessageId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : clientMessageId},
        {QStringLiteral("messageType"), QStringLiteral("TEXT")},
        {QStringLiteral("payloadSchema"), QStringLiteral("text.v1")},
        {QStringLiteral("payload"), QJsonObject {{QStringLiteral("text"), text}}}};
}

Answer TestApi::sendText(
    const Session &as, const QString &conversationId, const QString &text, const QString &clientMessageId)
{
    return call(
        "POST", QStringLiteral("/api/im/messages/send"), textEntry(as, conversationId, text, clientMessageId), &as);
}

SocketClient::SocketClient()
{
    // Every text frame is appended in arrival order; a frame that isn't a JSON object is stored as
    // an empty object.
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
        [this](const QString &text) { m_frames.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
}

SocketClient::~SocketClient()
{
    // abort drops the connection at once, without a closing handshake.
    m_socket.abort();
}

bool SocketClient::open(const QUrl &url, const QString &token)
{
    QWebSocketHandshakeOptions options;
    // The token goes in a "bearer."-prefixed subprotocol. A null token adds none, but an empty,
    // non-null token still adds "bearer.".
    QStringList protocols {QStringLiteral("quorel.im.v1")};
    if (!token.isNull())
        protocols << QStringLiteral("bearer.") + token;
    options.setSubprotocols(protocols);
    m_socket.open(QNetworkRequest(url), options);
    // Waits until the handshake either succeeds or fails; true only when it ends connected.
    waitUntil(
        [this] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

std::optional<QJsonObject> SocketClient::waitFor(
    const std::function<bool(const QJsonObject &)> &predicate, int timeoutMs)
{
    // checked starts at 0 on every call, so each waitFor scans the whole recorded history and can
    // return a frame that an earlier call already matched. Within one call, frames already checked
    // aren't re-checked on later polls.
    qsizetype checked = 0;
    std::optional<QJsonObject> found;
    waitUntil(
        [&] {
            for (; checked < m_frames.size(); ++checked) {
                if (predicate(m_frames[checked])) {
                    found = m_frames[checked];
                    ++checked;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::optional<QJsonObject> SocketClient::waitForEvent(const QString &eventType, int timeoutMs)
{
    // Matches on the event type nested at payload.data.eventType.
    return waitFor([&eventType](const QJsonObject &f) { return eventTypeOf(f) == eventType; }, timeoutMs);
}

void SocketClient::send(const QJsonObject &frame)
{
    // Each frame is sent as one compact JSON text message.
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

// Any missing level along the path gives an empty string.
QString eventTypeOf(const QJsonObject &frame)
{
    return frame.value(QStringLiteral("payload"))
        .toObject()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("eventType"))
        .toString();
}

} // namespace kelo::devserver::test
