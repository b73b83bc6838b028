#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

#include "devserver/TokenService.h"
#include <functional>
#include <optional>

class QTcpSocket;
class QWebSocketServer;

namespace kelo::devserver {

// The one listening socket of the service. It reads each connection's request head without consuming
// it and decides where the connection goes:
//  - "GET /ws" with a WebSocket upgrade: the bearer token offered among the sub-protocols is checked
//    first (401 before any upgrade when it is missing or invalid), then the connection goes to the
//    QWebSocketServer, which accepts the "quorel.im.v1" sub-protocol;
//  - anything else: the size of the body it announces is checked against the limit of its path (413,
//    411 for chunked bodies), then the connection is queued for the HTTP server bound to this object.
// Heads that are malformed, too large or too slow to arrive are answered with an envelope and closed.
class FrontServer final : public QTcpServer {
    Q_OBJECT
public:
    using TokenCheck = std::function<std::optional<TokenClaims>(const QString &token)>;
    using BodyLimit = std::function<qint64(const QByteArray &method, const QByteArray &path)>;

    FrontServer(QWebSocketServer &sockets, TokenCheck tokenCheck, BodyLimit bodyLimit, QObject *parent = nullptr);

    // Whose token a freshly upgraded socket presented, looked up by its peer port; given out once.
    std::optional<TokenClaims> takeSocketUser(quint16 peerPort);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void inspect(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int httpStatus, int code, const QString &message);
    void handToWebSockets(QTcpSocket *socket, const TokenClaims &claims);
    void handToHttp(QTcpSocket *socket);
    void release(QTcpSocket *socket);

    QWebSocketServer &m_sockets;
    TokenCheck m_tokenCheck;
    BodyLimit m_bodyLimit;
    QHash<quint16, TokenClaims> m_socketUsers;
};

} // namespace kelo::devserver
