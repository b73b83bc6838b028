/*
 * Sits in front of both the HTTP server and the QWebSocketServer on one port. Each accepted socket
 * gets a 10 s head timer, and every readyRead peeks, without consuming, at the bytes up to the
 * blank line that ends the head. Once a whole head is there, inspect parses it and then does one
 * of three things: refuses with a raw envelope, hands the socket to the WebSocket server after
 * checking the bearer token, or queues it as a pending HTTP connection. release() detaches this
 * object's slots and the timer before any handover. Token claims for upgraded sockets wait in
 * m_socketUsers, keyed by peer port, until the hub takes them.
 */
#include "devserver/FrontServer.h"

#include "devserver/Envelope.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>

namespace kelo::devserver {

namespace {
// A head of up to 16384 bytes; inspect peeks 4 bytes more so the terminator right after a head of
// that size is still found.
constexpr qint64 kMaxHeadBytes = 16 * 1024;
constexpr int kHeadTimeoutMs = 10000;
// The timer is named so release() can find it among the socket's children and delete it.
const char *const kInspectTimerName = "keloHeadTimer";

struct RequestHead {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray value(const QByteArray &name) const
    {
        // Repeated headers are joined with commas and names match case-insensitively; lines "a"
        // and "bearer.x" give "a,bearer.x". A missing header gives an empty value.
        QByteArray joined;
        for (const auto &h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                joined += (joined.isEmpty() ? QByteArray() : QByteArray(",")) + h.second;
        }
        return joined;
    }
    QByteArray path() const
    {
        // The query string is cut off, so "/ws?x=1" gives "/ws".
        const qsizetype q = target.indexOf('?');
        return q < 0 ? target : target.left(q);
    }
};

std::optional<RequestHead> parseHead(const QByteArray &head)
{
    // Lines are split on '\n' and trimmed, which also drops the '\r' of CRLF endings.
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // The line needs exactly three space-separated parts, so a double space already fails. The
    // target must start with '/' and the version with "HTTP/1.".
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") || !requestLine[1].startsWith('/'))
        return std::nullopt;
    RequestHead parsed {requestLine[0], requestLine[1], {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or an empty name before it, rejects the whole head.
        if (colon <= 0)
            return std::nullopt;
        parsed.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return parsed;
}
} // namespace

FrontServer::FrontServer(QWebSocketServer &sockets, TokenCheck tokenCheck, BodyLimit bodyLimit, QObject *parent)
    : QTcpServer(parent)
    , m_sockets(sockets)
    , m_tokenCheck(std::move(tokenCheck))
    , m_bodyLimit(std::move(bodyLimit))
{
}

std::optional<TokenClaims> FrontServer::takeSocketUser(quint16 peerPort)
{
    const auto it = m_socketUsers.constFind(peerPort);
    if (it == m_socketUsers.constEnd())
        return std::nullopt;
    TokenClaims user = *it;
    // The entry is erased, so a second lookup for the same port gives nothing.
    m_socketUsers.erase(it);
    return user;
}

void FrontServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The timer is a child of the socket and dies with it. If it fires, the connection is refused
    // with 408.
    auto *timer = new QTimer(socket);
    timer->setObjectName(QString::fromLatin1(kInspectTimerName));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket,
        [this, socket] { refuse(socket, 408, 408, QStringLiteral("The request head did not arrive in time")); });
    timer->start(kHeadTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes already buffered at accept are inspected at once rather than waiting for another
    // readyRead.
    if (socket->bytesAvailable() > 0)
        inspect(socket);
}

void FrontServer::release(QTcpSocket *socket)
{
    // This removes every connection from the socket to this object, including the inspecting slot,
    // plus the self-deleting one. The new owner then controls the socket's lifetime.
    disconnect(socket, nullptr, this, nullptr);
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (auto *timer = socket->findChild<QTimer *>(QString::fromLatin1(kInspectTimerName)))
        delete timer;
}

void FrontServer::inspect(QTcpSocket *socket)
{
    // peek leaves the bytes in the buffer, so whoever takes the socket next still reads the full
    // request.
    const QByteArray peeked = socket->peek(kMaxHeadBytes + 4);
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0) {
        // No terminator within 16388 bytes means 431; fewer bytes mean the head may still be
        // coming.
        if (peeked.size() > kMaxHeadBytes)
            refuse(socket, 431, 431, QStringLiteral("The request head is too large"));
        return; // wait for the rest of the head
    }
    const auto head = parseHead(peeked.left(end));
    if (!head) {
        refuse(socket, 400, 400, QStringLiteral("Malformed HTTP request"));
        return;
    }
    const QByteArray path = head->path();
    const bool upgrade = head->value("Upgrade").toLower().contains("websocket");
    if (path == "/ws") {
        if (!upgrade || head->method != "GET") {
            refuse(socket, 400, 400, QStringLiteral("The realtime endpoint takes WebSocket upgrades only"));
            return;
        }
        QString token;
        // The token is taken from a sub-protocol entry of the form "bearer.<token>"; if several
        // are offered, the last one wins.
        for (const QByteArray &item : head->value("Sec-WebSocket-Protocol").split(',')) {
            const QByteArray p = item.trimmed();
            if (p.startsWith("bearer."))
                token = QString::fromLatin1(p.mid(7));
        }
        // An empty token is refused without calling the checker.
        const auto user = token.isEmpty() ? std::nullopt : m_tokenCheck(token);
        if (!user) {
            refuse(socket, 401, 401, QStringLiteral("A valid access token is required"));
            return;
        }
        handToWebSockets(socket, *user);
        return;
    }
    if (upgrade) {
        refuse(socket, 404, 404, QStringLiteral("No WebSocket endpoint at this path"));
        return;
    }
    // A chunked body announces no size to check against the limit, so it is refused with 411.
    if (head->value("Transfer-Encoding").toLower().contains("chunked")) {
        refuse(socket, 411, 411, QStringLiteral("Send the body with a Content-Length"));
        return;
    }
    const QByteArray lengthText = head->value("Content-Length").trimmed();
    // A head with no Content-Length is passed on without a size check.
    if (!lengthText.isEmpty()) {
        bool ok = false;
        const qint64 length = lengthText.toLongLong(&ok);
        // Text such as "12abc" fails toLongLong, and a negative value is also malformed.
        if (!ok || length < 0) {
            refuse(socket, 400, 400, QStringLiteral("Malformed Content-Length"));
            return;
        }
        if (length > m_bodyLimit(head->method, path)) {
            refuse(socket, 413, 413, QStringLiteral("The request body is too large"));
            return;
        }
    }
    handToHttp(socket);
}

void FrontServer::refuse(QTcpSocket *socket, int httpStatus, int code, const QString &message)
{
    release(socket);
    // release() removed the self-deleting connection, so it is made again for the refused socket.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(rawHttpEnvelope(httpStatus, code, message));
    socket->disconnectFromHost();
    // A peer that never reads its answer is cut off.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
}

void FrontServer::handToWebSockets(QTcpSocket *socket, const TokenClaims &claims)
{
    release(socket);
    // The claims are stored before the handover, so they are already there when the hub looks them
    // up by this port.
    m_socketUsers.insert(socket->peerPort(), claims);
    m_sockets.handleConnection(socket);
    // The head is still buffered in the socket: let the handshake reader see it.
    QMetaObject::invokeMethod(
        socket,
        [socket] {
            if (socket->bytesAvailable() > 0)
                emit socket->readyRead();
        },
        Qt::QueuedConnection);
}

void FrontServer::handToHttp(QTcpSocket *socket)
{
    release(socket);
    // The socket joins this QTcpServer's pending connections, and newConnection tells whoever is
    // bound to take it.
    addPendingConnection(socket);
    emit newConnection();
    // The head is still buffered, so readyRead is emitted again, queued, for the new reader.
    QMetaObject::invokeMethod(
        socket,
        [socket] {
            if (socket->bytesAvailable() > 0)
                emit socket->readyRead();
        },
        Qt::QueuedConnection);
}

} // namespace kelo::devserver
