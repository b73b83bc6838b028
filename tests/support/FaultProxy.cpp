/*
 * Sits between each accepted client socket and a new upstream socket to the devserver, and keeps
 * one Link per pair in m_links. Client bytes collect in the Link until the request head ends.
 * classify then decides between HTTP and WebSocket and may answer from m_answers itself. Otherwise
 * it opens the upstream and sends everything through forwardUp, which holds the bytes, buffers
 * them until the connection is up, or delays them. Server bytes come back through onUpstreamData;
 * on a WebSocket the 101 answer head goes first, then whole frames pass through passFrames and the
 * optional filter. Every client-bound write ends in writeDown, and every teardown goes through
 * closeLink.
 */
#include "tests/support/FaultProxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <limits>

#include <sys/socket.h>

namespace kelo::testing {

namespace {

// A head that grows past 64 KiB without its blank line is classified anyway, so the buffer for one
// connection cannot grow without bound.
constexpr qsizetype MAX_REQUEST_HEAD = 64 * 1024;
const QByteArray HEAD_END = QByteArrayLiteral("\r\n\r\n");

// Only the statuses the proxy is likely to answer get their own phrase; for example 404 gives
// "Error" and 200 gives "OK".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 401:
        return "Unauthorized";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

// An unmasked, final text frame, as a server sends it.
QByteArray textFrame(const QByteArray &payload)
{
    QByteArray frame;
    // First byte: the FIN bit and the text opcode.
    frame.append(char(0x81));
    const quint64 size = quint64(payload.size());
    // For example, a 300-byte payload gives the byte 126 and then 0x01 0x2C, which makes a 4-byte
    // header before the payload.
    if (size < 126) {
        frame.append(char(size));
    } else if (size <= 0xFFFF) {
        frame.append(char(126));
        char length[2];
        qToBigEndian(quint16(size), length);
        frame.append(length, 2);
    } else {
        frame.append(char(127));
        char length[8];
        qToBigEndian(size, length);
        frame.append(length, 8);
    }
    frame.append(payload);
    return frame;
}

// The size of the whole frame at the start of `bytes`, or 0 when it has not fully arrived.
qsizetype frameSize(const QByteArray &bytes, qsizetype &headerSize, quint64 &payloadSize)
{
    // Example: 0x81 0x05 followed by five payload bytes gives a header of 2 and a payload of 5, so
    // the result is 7; with only four bytes buffered the result is 0, and the caller waits for
    // more.
    if (bytes.size() < 2) {
        return 0;
    }
    const auto b1 = quint8(bytes.at(1));
    headerSize = 2;
    payloadSize = b1 & 0x7F;
    if (payloadSize == 126) {
        if (bytes.size() < 4) {
            return 0;
        }
        payloadSize = qFromBigEndian<quint16>(bytes.constData() + 2);
        headerSize = 4;
    } else if (payloadSize == 127) {
        if (bytes.size() < 10) {
            return 0;
        }
        payloadSize = qFromBigEndian<quint64>(bytes.constData() + 2);
        headerSize = 10;
    }
    if ((b1 & 0x80) != 0) {
        headerSize += 4; // a mask key (servers do not mask; kept for completeness)
    }
    // The 64-bit length comes off the wire, so it is checked against what qsizetype can hold
    // before it is cast and added.
    if (payloadSize > quint64(std::numeric_limits<qsizetype>::max() - headerSize)
        || bytes.size() < headerSize + qsizetype(payloadSize)) {
        return 0;
    }
    return headerSize + qsizetype(payloadSize);
}

} // namespace

// One client connection and its upstream. The QPointers become null once Qt deletes a socket, so a
// stale Link never touches a freed socket.
struct FaultProxy::Link {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    bool classified = false;
    Kind kind = Kind::Http;
    QByteArray head; // client bytes until the request head is complete
    QByteArray held; // client bytes kept back while requests are held
    QByteArray beforeConnect; // client bytes waiting for the upstream connection
    bool upstreamConnected = false;
    bool handshakeDone = false; // WebSocket: the server's 101 answer has passed
    QByteArray down; // WebSocket: server bytes not yet a whole frame (or the answer head)
    // Bytes still to be cut from the front of what the server sends next; dropBytes adds to it.
    int dropDown = 0;
    // A frozen link passes nothing in either direction and ignores the server's close.
    bool frozen = false;
    // Set once by closeLink; every later call on this Link returns early.
    bool closed = false;
};

FaultProxy::FaultProxy(QObject *parent)
    : QObject(parent)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

FaultProxy::~FaultProxy()
{
    // An abort reports the disconnection at once: take the links out first, and stop listening.
    const QList<std::shared_ptr<Link>> links = std::exchange(m_links, {});
    for (const auto &link : links) {
        for (QTcpSocket *socket : {link->client.data(), link->upstream.data()}) {
            if (socket) {
                // Removing this object's connections keeps the disconnected lambdas from calling
                // closeLink while the proxy is being torn down.
                socket->disconnect(this);
                socket->abort();
            }
        }
    }
}

bool FaultProxy::listen(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    // Port 0 lets the system choose a free port, which is then read back into m_port for origin
    // and wsUrl.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    m_port = m_server.serverPort();
    return true;
}

QString FaultProxy::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString FaultProxy::wsUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port);
}

void FaultProxy::setAccepting(bool accepting)
{
    if (accepting && !m_server.isListening()) {
        // Reopens on the same port, so URLs handed out earlier stay valid.
        m_server.listen(QHostAddress::LocalHost, m_port);
    } else if (!accepting) {
        m_server.close();
    }
}

void FaultProxy::holdRequests(Kind kind, bool hold)
{
    m_hold[int(kind)] = hold;
    if (hold) {
        return;
    }
    // Only already classified links have kept bytes. Because the flag is now off, forwardUp sends
    // them on, or buffers them until the upstream connects.
    for (const auto &link : QList<std::shared_ptr<Link>>(m_links)) {
        if (link->classified && link->kind == kind && !link->held.isEmpty()) {
            forwardUp(link, std::exchange(link->held, {}));
        }
    }
}

void FaultProxy::answerHttp(int status, int times, QByteArray body, QByteArray requestContains)
{
    if (body.isEmpty()) {
        body = QJsonDocument(QJsonObject {{QStringLiteral("code"), status},
                                 {QStringLiteral("message"), QString::fromLatin1(reasonPhrase(status))},
                                 {QStringLiteral("data"), QJsonValue::Null}})
                   .toJson(QJsonDocument::Compact);
    }
    // Answers are matched in the order they were added; see takeAnswer.
    m_answers.append({status, times, std::move(body), std::move(requestContains)});
}

void FaultProxy::cut(Kind kind)
{
    // A copy is walked, because closeLink removes the link from m_links.
    for (const auto &link : QList<std::shared_ptr<Link>>(m_links)) {
        if (link->classified && link->kind == kind) {
            closeLink(link, false);
        }
    }
}

void FaultProxy::reset(Kind kind)
{
    for (const auto &link : QList<std::shared_ptr<Link>>(m_links)) {
        if (link->classified && link->kind == kind) {
            closeLink(link, true);
        }
    }
}

void FaultProxy::freeze(Kind kind)
{
    // Only links that exist now are frozen; the flag lives on each Link, not on the kind.
    for (const auto &link : std::as_const(m_links)) {
        if (link->classified && link->kind == kind) {
            link->frozen = true;
        }
    }
}

void FaultProxy::dropBytes(int count)
{
    for (const auto &link : std::as_const(m_links)) {
        // Only links whose handshake has passed are counted, so the 101 answer is never cut.
        if (link->classified && link->kind == Kind::WebSocket && link->handshakeDone) {
            link->dropDown += count;
        }
    }
}

void FaultProxy::injectFrame(const QByteArray &text)
{
    for (const auto &link : QList<std::shared_ptr<Link>>(m_links)) {
        if (link->classified && link->kind == Kind::WebSocket && link->handshakeDone) {
            writeDown(link, textFrame(text));
        }
    }
}

// Counts classified links still in m_links; closeLink removes a link at once, even while its
// client is still flushing.
int FaultProxy::liveCount(Kind kind) const
{
    int live = 0;
    for (const auto &link : m_links) {
        live += link->classified && link->kind == kind ? 1 : 0;
    }
    return live;
}

int FaultProxy::requestsContaining(const QByteArray &part) const
{
    int count = 0;
    for (const QByteArray &line : m_requestLines) {
        count += line.contains(part) ? 1 : 0;
    }
    return count;
}

void FaultProxy::onNewConnection()
{
    // All pending sockets are drained in one slot, because several may be queued before it runs.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto link = std::make_shared<Link>();
        link->client = socket;
        // Parenting the socket to the proxy lets it outlive the slot; closeLink later deletes it
        // with deleteLater.
        socket->setParent(this);
        m_links.append(link);
        // The lambdas hold only a weak_ptr, so a Link removed from m_links is freed, and late
        // signals find nothing.
        const std::weak_ptr<Link> weak = link;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto l = weak.lock()) {
                onClientData(l);
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            if (auto l = weak.lock()) {
                closeLink(l, false);
            }
        });
    }
}

void FaultProxy::onClientData(const std::shared_ptr<Link> &link)
{
    if (!link->client) {
        return;
    }
    QByteArray bytes = link->client->readAll();
    if (link->classified) {
        forwardUp(link, std::move(bytes));
        return;
    }
    link->head += bytes;
    // Until the head ends, nothing goes upstream: the kind and any canned answer depend on the
    // head.
    if (link->head.contains(HEAD_END) || link->head.size() > MAX_REQUEST_HEAD) {
        classify(link);
    }
}

void FaultProxy::classify(const std::shared_ptr<Link> &link)
{
    link->classified = true;
    // Header matching is done in lower case, because header names and the token can come in any
    // case.
    const QByteArray requestLine = link->head.left(link->head.indexOf("\r\n"));
    const qsizetype headEnd = link->head.indexOf(HEAD_END);
    const QByteArray headers = link->head.left(headEnd < 0 ? link->head.size() : headEnd).toLower();
    link->kind = headers.contains("upgrade: websocket") ? Kind::WebSocket : Kind::Http;
    // Counted before a canned answer is taken, so connectionCount includes requests the server
    // never saw.
    ++m_seen[int(link->kind)];
    if (link->kind == Kind::Http) {
        // Only HTTP request lines are recorded; WebSocket upgrades are not.
        m_requestLines.append(requestLine);
        Answer answer;
        if (takeAnswer(requestLine, answer)) {
            if (answer.status == 0) {
                link->frozen = true; // taken, never answered
                return;
            }
            // The Content-Type is chosen by the body's first byte; Connection: close tells the
            // client not to reuse this socket.
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status)
                + "\r\nContent-Type: " + (answer.body.startsWith('{') ? "application/json" : "text/html")
                + "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n"
                + answer.body;
            writeDown(link, std::move(response));
            const QPointer<QTcpSocket> client = link->client;
            // Timers with the same interval fire in the order they were started, so with a delay
            // the response written above is queued before this close.
            QTimer::singleShot(m_delayMs, this, [client] {
                if (client) {
                    client->disconnectFromHost();
                }
            });
            return;
        }
    }
    // The upstream connection cannot be up yet, so the head waits in beforeConnect until the
    // connected signal flushes it.
    connectUpstream(link);
    forwardUp(link, std::exchange(link->head, {}));
}

bool FaultProxy::takeAnswer(const QByteArray &requestLine, Answer &answer)
{
    for (qsizetype i = 0; i < m_answers.size(); ++i) {
        Answer &candidate = m_answers[i];
        // An empty filter matches any request line.
        if (candidate.requestContains.isEmpty() || requestLine.contains(candidate.requestContains)) {
            answer = candidate;
            // A times value of 0 or less still answers once and is then removed.
            if (--candidate.times <= 0) {
                m_answers.removeAt(i);
            }
            return true;
        }
    }
    return false;
}

void FaultProxy::connectUpstream(const std::shared_ptr<Link> &link)
{
    auto *upstream = new QTcpSocket(this);
    link->upstream = upstream;
    const std::weak_ptr<Link> weak = link;
    // Once connected, bytes the client sent meanwhile go up in the order they arrived.
    QObject::connect(upstream, &QTcpSocket::connected, this, [this, weak] {
        if (auto l = weak.lock()) {
            l->upstreamConnected = true;
            if (!l->beforeConnect.isEmpty()) {
                forwardUp(l, std::exchange(l->beforeConnect, {}));
            }
        }
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, this, [this, weak] {
        if (auto l = weak.lock()) {
            onUpstreamData(l);
        }
    });
    auto upstreamGone = [this, weak] {
        auto l = weak.lock();
        // A swallowed or frozen link stays in m_links with its client open, which is how the hang
        // is modelled.
        if (!l || m_swallow[int(l->kind)] || l->frozen) {
            return; // a swallowed answer: the client keeps waiting
        }
        onUpstreamData(l); // what arrived with the close
        closeLink(l, false);
    };
    QObject::connect(upstream, &QTcpSocket::disconnected, this, upstreamGone);
    // A refused or failed connection ends the link the same way a close does; closeLink ignores
    // the second of the two signals.
    QObject::connect(upstream, &QTcpSocket::errorOccurred, this, upstreamGone);
    upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
}

void FaultProxy::forwardUp(const std::shared_ptr<Link> &link, QByteArray bytes)
{
    // Bytes for a frozen link are thrown away, not kept, so unfreezing would never replay them.
    if (bytes.isEmpty() || link->closed || link->frozen) {
        return;
    }
    // The hold check comes before the connection check, so held bytes wait in held rather than in
    // beforeConnect.
    if (m_hold[int(link->kind)]) {
        link->held += bytes;
        return;
    }
    if (!link->upstreamConnected) {
        link->beforeConnect += bytes;
        return;
    }
    const QPointer<QTcpSocket> upstream = link->upstream;
    if (m_delayMs <= 0) {
        upstream->write(bytes);
        return;
    }
    // The QPointer skips the write if the upstream socket was deleted while the timer was pending.
    QTimer::singleShot(m_delayMs, this, [upstream, bytes] {
        if (upstream) {
            upstream->write(bytes);
        }
    });
}

void FaultProxy::onUpstreamData(const std::shared_ptr<Link> &link)
{
    if (!link->upstream) {
        return;
    }
    // The data is read even when it is then dropped, so the socket buffer is drained and readyRead
    // can fire again.
    QByteArray bytes = link->upstream->readAll();
    if (m_swallow[int(link->kind)] || link->frozen) {
        return;
    }
    if (link->kind == Kind::Http) {
        writeDown(link, std::move(bytes));
        return;
    }
    link->down += bytes;
    if (!link->handshakeDone) {
        // The server's answer head is passed on whole, and only the bytes after it are parsed as
        // frames.
        const qsizetype end = link->down.indexOf(HEAD_END);
        if (end < 0) {
            return;
        }
        link->handshakeDone = true;
        writeDown(link, link->down.left(end + HEAD_END.size()));
        link->down.remove(0, end + HEAD_END.size());
    }
    passFrames(link);
}

void FaultProxy::passFrames(const std::shared_ptr<Link> &link)
{
    for (;;) {
        qsizetype headerSize = 0;
        quint64 payloadSize = 0;
        const qsizetype size = frameSize(link->down, headerSize, payloadSize);
        if (size == 0) {
            return;
        }
        QByteArray frame = link->down.left(size);
        link->down.remove(0, size);
        const auto b0 = quint8(frame.at(0));
        // Only final, unmasked text frames reach the filter; continuation, binary, control and
        // masked frames pass unchanged, so fragmented messages bypass it.
        const bool finalText = (b0 & 0x80) != 0 && (b0 & 0x0F) == 0x1;
        const bool masked = (quint8(frame.at(1)) & 0x80) != 0;
        if (!m_filter || !finalText || masked) {
            writeDown(link, std::move(frame));
            continue;
        }
        // Each text that comes back is sent as a fresh frame; an empty list sends nothing for this
        // frame.
        for (const QByteArray &text : m_filter(frame.mid(headerSize))) {
            writeDown(link, textFrame(text));
        }
    }
}

void FaultProxy::writeDown(const std::shared_ptr<Link> &link, QByteArray bytes)
{
    if (link->closed || link->frozen || !link->client) {
        return;
    }
    if (link->dropDown > 0) {
        // The cut ignores frame boundaries. For example, with dropDown at 10, a 4-byte chunk is
        // lost whole and dropDown falls to 6; the next chunk then loses its first 6 bytes.
        const int lost = int(std::min<qsizetype>(link->dropDown, bytes.size()));
        bytes.remove(0, lost);
        link->dropDown -= lost;
    }
    if (bytes.isEmpty()) {
        return;
    }
    const QPointer<QTcpSocket> client = link->client;
    if (m_delayMs <= 0) {
        client->write(bytes);
        return;
    }
    QTimer::singleShot(m_delayMs, this, [client, bytes] {
        if (client) {
            client->write(bytes);
        }
    });
}

void FaultProxy::closeLink(const std::shared_ptr<Link> &link, bool reset)
{
    if (link->closed) {
        return;
    }
    link->closed = true;
    // Removed before the sockets are touched, so liveCount and the per-kind loops no longer see
    // this link.
    m_links.removeAll(link);
    if (QTcpSocket *upstream = link->upstream) {
        // The upstream's signals are cut first, so the abort cannot call upstreamGone and re-enter
        // closeLink.
        upstream->disconnect(this);
        upstream->abort();
        upstream->deleteLater();
    }
    if (QTcpSocket *client = link->client) {
        client->disconnect(this);
        // Without a valid descriptor the RST path is skipped, and the client gets the ordinary
        // close below.
        if (reset && client->socketDescriptor() >= 0) {
            // A zero linger time makes the close send RST instead of FIN.
            const linger immediate {1, 0};
            ::setsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
            client->abort();
            client->deleteLater();
            return;
        }
        // After the delayed bytes still on their way, then after what is buffered.
        const QPointer<QTcpSocket> target = client;
        auto finish = [target] {
            if (!target) {
                return;
            }
            // A socket that is already unconnected would never emit disconnected, so it is deleted
            // at once.
            if (target->state() == QAbstractSocket::UnconnectedState) {
                target->deleteLater();
                return;
            }
            QObject::connect(target, &QTcpSocket::disconnected, target, &QObject::deleteLater);
            target->disconnectFromHost();
        };
        if (m_delayMs > 0) {
            QTimer::singleShot(m_delayMs, this, finish);
        } else {
            finish();
        }
    }
}

} // namespace kelo::testing
