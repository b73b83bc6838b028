#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

#include "devserver/TokenService.h"

class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace kelo::devserver {

class Clock;

// Who should hear about a change: events go to every open socket of every user listed.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void publish(
        const QStringList &userNos, const QString &eventType, const QString &conversationId, const QJsonObject &payload)
        = 0;
};

// The realtime side: greets accepted sockets with "ready", answers heartbeats, records acknowledgements
// and pushes "im.outbox" event frames. A socket that sends nothing for three heartbeat intervals is closed,
// and so is one whose access token has expired (the client reconnects with its renewed token).
class RealtimeHub final : public QObject, public EventSink {
    Q_OBJECT
public:
    using UserResolver = std::function<std::optional<TokenClaims>(quint16 peerPort)>;

    RealtimeHub(const Clock &clock, int heartbeatIntervalMs, QObject *parent = nullptr);
    ~RealtimeHub() override;

    QWebSocketServer &server() { return *m_server; }
    void setUserResolver(UserResolver resolver) { m_resolveUser = std::move(resolver); }

    void publish(const QStringList &userNos, const QString &eventType, const QString &conversationId,
        const QJsonObject &payload) override;
    void disconnectUser(const QString &userNo);
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

private:
    struct Connection {
        QString userNo;
        QString connectionId;
        QSet<QString> unacked;
        qint64 lastHeardMs = 0;
        qint64 tokenExpiresAtMs = 0;
    };

    void accept();
    void closeSilentSockets();
    void receive(QWebSocket *socket, const QString &text);
    void sendFrame(QWebSocket *socket, const QString &type, const QJsonObject &payload, const QString &msgId = {});
    QString nextFrameId();

    const Clock &m_clock;
    int m_heartbeatIntervalMs;
    QWebSocketServer *m_server;
    UserResolver m_resolveUser;
    QHash<QWebSocket *, Connection> m_connections;
    quint64 m_frameCounter = 0;
    QTimer *m_sweep;
};

} // namespace kelo::devserver
