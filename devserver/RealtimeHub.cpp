/*
 * Keeps one Connection record for each authenticated WebSocket and runs the realtime protocol from
 * it. accept resolves the user from the peer port, registers the socket and greets it with
 * "ready". receive refreshes liveness and handles acks and pings. publish sends event frames to
 * every socket of the listed users and records each frame as unacknowledged. A timer runs
 * closeSilentSockets once per heartbeat interval. A record leaves m_connections only when its
 * socket reports it has disconnected, which is also when the socket is deleted.
 */
#include "devserver/RealtimeHub.h"

#include "devserver/Clock.h"
#include "devserver/Ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace kelo::devserver {

namespace {
constexpr qint64 kMaxIncomingFrameBytes = 64 * 1024;
}

RealtimeHub::RealtimeHub(const Clock &clock, int heartbeatIntervalMs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_heartbeatIntervalMs(heartbeatIntervalMs)
    , m_server(new QWebSocketServer(QStringLiteral("kelo-devserver"), QWebSocketServer::NonSecureMode, this))
    , m_sweep(new QTimer(this))
{
    // Because the sweep runs once per interval, a silent socket is closed between three and four
    // intervals after it was last heard.
    connect(m_sweep, &QTimer::timeout, this, &RealtimeHub::closeSilentSockets);
    m_sweep->start(m_heartbeatIntervalMs);
    m_server->setSupportedSubprotocols({QStringLiteral("quorel.im.v1")});
    connect(m_server, &QWebSocketServer::newConnection, this, &RealtimeHub::accept);
}

RealtimeHub::~RealtimeHub()
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // Detaching first stops the disconnected handler, which erases entries, from running while
        // this loop walks the hash.
        disconnect(it.key(), nullptr, this, nullptr);
        it.key()->abort();
    }
}

QString RealtimeHub::nextFrameId()
{
    // The counter keeps ids distinct within this hub; for example, the third frame's id begins
    // "srv-3-" before the random part.
    return QStringLiteral("srv-%1-%2").arg(++m_frameCounter).arg(ids::randomHex(4));
}

void RealtimeHub::accept()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // With no resolver set, every socket is refused.
        const auto user = m_resolveUser ? m_resolveUser(socket->peerPort()) : std::nullopt;
        if (!user) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unauthenticated"));
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(kMaxIncomingFrameBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxIncomingFrameBytes);
        // lastHeardMs starts at acceptance, so a client has three intervals to send its first
        // frame.
        m_connections.insert(socket, {user->userNo, ids::randomHex(8), {}, m_clock.nowMs(), user->expiresAtMs});
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { receive(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // ready is sent after the insert so that sendFrame finds the record and adds the
        // connectionId. heartbeatTimeoutMs tells the client the same three-interval limit that the
        // sweep applies.
        const Connection &c = m_connections[socket];
        sendFrame(socket, QStringLiteral("ready"),
            {{QStringLiteral("data"),
                QJsonObject {{QStringLiteral("userId"), c.userNo},
                    {QStringLiteral("heartbeatIntervalMs"), m_heartbeatIntervalMs},
                    {QStringLiteral("heartbeatTimeoutMs"), m_heartbeatIntervalMs * 3},
                    {QStringLiteral("subscriptions"), QJsonArray {QStringLiteral("im.outbox")}}}}});
    }
}

void RealtimeHub::receive(QWebSocket *socket, const QString &text)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Any text, even text that is not JSON, counts as a sign of life.
    it->lastHeardMs = m_clock.nowMs();
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QStringLiteral("type")).toString();
    const QJsonObject data = frame.value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject();
    if (type == QLatin1String("ack")) {
        // Acknowledging an id that is not in the set does nothing.
        it->unacked.remove(data.value(QStringLiteral("messageId")).toString());
    } else if (type == QLatin1String("ping")) {
        sendFrame(socket, QStringLiteral("pong"),
            {{QStringLiteral("data"),
                QJsonObject {{QStringLiteral("sequence"), data.value(QStringLiteral("sequence"))},
                    {QStringLiteral("unackedCount"), static_cast<int>(it->unacked.size())}}}});
    }
    // Anything else (not JSON, unknown types) is ignored.
}

void RealtimeHub::sendFrame(QWebSocket *socket, const QString &type, const QJsonObject &payload, const QString &msgId)
{
    const auto it = m_connections.constFind(socket);
    // A frame sent without a msgId gets a fresh one. The connectionId is added only for registered
    // sockets.
    QJsonObject frame {{QStringLiteral("version"), 1}, {QStringLiteral("type"), type},
        {QStringLiteral("msgId"), msgId.isEmpty() ? nextFrameId() : msgId}, {QStringLiteral("ts"), m_clock.nowMs()},
        {QStringLiteral("payload"), payload}};
    if (it != m_connections.constEnd())
        frame.insert(QStringLiteral("connectionId"), it->connectionId);
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void RealtimeHub::publish(
    const QStringList &userNos, const QString &eventType, const QString &conversationId, const QJsonObject &payload)
{
    const qint64 now = m_clock.nowMs();
    const QJsonObject event {{QStringLiteral("eventId"), ids::randomHex(10)},
        {QStringLiteral("aggregateType"), QStringLiteral("CONVERSATION")},
        {QStringLiteral("aggregateId"), conversationId}, {QStringLiteral("conversationId"), conversationId},
        {QStringLiteral("eventType"), eventType}, {QStringLiteral("eventVersion"), 1},
        {QStringLiteral("occurredAt"), isoTime(now)}, {QStringLiteral("payload"), payload}};
    const QJsonObject framePayload {
        {QStringLiteral("event"), QStringLiteral("im.outbox")}, {QStringLiteral("data"), event}};
    // The set drops repeated user numbers, so a user listed twice still gets one frame per socket.
    const QSet<QString> targets(userNos.cbegin(), userNos.cend());
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (!targets.contains(it->userNo))
            continue;
        // Each socket gets its own msgId, which stays in unacked until the client acks it; pong
        // frames report how many remain.
        const QString msgId = nextFrameId();
        it->unacked.insert(msgId);
        sendFrame(it.key(), QStringLiteral("event"), framePayload, msgId);
    }
}

void RealtimeHub::closeSilentSockets()
{
    const qint64 now = m_clock.nowMs();
    // For example, with a 10000 ms interval and now at 100000, the limit is 70000, so a socket
    // last heard at 69999 is closed. The heartbeat test comes first, so a socket that is both
    // silent and expired is closed as a heartbeat timeout.
    const qint64 limit = now - 3LL * m_heartbeatIntervalMs;
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->lastHeardMs < limit)
            it.key()->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
        else if (it->tokenExpiresAtMs <= now)
            it.key()->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("token expired"));
    }
}

void RealtimeHub::disconnectUser(const QString &userNo)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // Sockets are only closed here; their records are removed when each one reports it has
        // disconnected.
        if (it->userNo == userNo)
            it.key()->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("account closed"));
    }
}

} // namespace kelo::devserver
