/*
 * Loopback test servers for exercising an HTTP client. TestHttpServer records every request as a
 * Received value, then answers it with the Handler registered for its exact path through on(), or
 * else with the status, body and content type last set by respond() or respondJson(). Tests read
 * the record back through received(), last() and receivedAt(). SilentServer accepts TCP
 * connections but never writes to them, and refusedPort() gives a loopback port with no listener,
 * so clients can also be driven into hangs and refused connections.
 */
#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

// A real HTTP server on loopback for client tests. Every request is recorded and answered by the
// handler installed for its path, or else with the scripted status, content type and body.
class TestHttpServer : public QAbstractHttpServer {
public:
    // One recorded request. Headers are kept as an ordered list of pairs, so repeated headers are
    // all preserved.
    struct Received {
        QByteArray method;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Names match case-insensitively and the first match wins. A missing header returns an
        // empty array, the same as a header sent with an empty value; hasHeader tells the two
        // apart.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0) {
                    return value;
                }
            }
            return {};
        }
        bool hasHeader(const QByteArray &name) const
        {
            for (const auto &entry : headers) {
                if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                    return true;
                }
            }
            return false;
        }
    };

    // Defaults give a 200 JSON reply, so a handler only has to set the fields it changes.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    using Handler = std::function<Answer(const Received &)>;

    // Port 0 lets the system choose a free port. listen returns 0 on failure, and isListening
    // reports that.
    TestHttpServer() { m_port = listen(QHostAddress::LocalHost, 0); }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    bool isListening() const { return m_port != 0; }

    // Sets the reply for every path without a handler. It stays in force until the next call, so
    // later requests get the same answer.
    void respond(int status, QByteArray body, QByteArray contentType = "application/json")
    {
        m_status = status;
        m_body = std::move(body);
        m_contentType = std::move(contentType);
    }
    void respondJson(int status, const QJsonObject &body)
    {
        respond(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // Keyed by URL path only, without the query. A second call for the same path replaces the
    // earlier handler.
    void on(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }

    const QList<Received> &received() const { return m_received; }
    // Requires at least one recorded request.
    const Received &last() const { return m_received.constLast(); }
    // Compares paths exactly, with no prefix matching. The returned copies keep the order in which
    // requests arrived.
    QList<Received> receivedAt(const QString &path) const
    {
        QList<Received> out;
        for (const Received &r : m_received) {
            if (r.url.path() == path) {
                out.append(r);
            }
        }
        return out;
    }

    // The service's success envelope around `data`.
    static QByteArray envelope(const QJsonObject &data)
    {
        return QJsonDocument(QJsonObject {{"code", 0}, {"message", "ok"}, {"data", data}})
            .toJson(QJsonDocument::Compact);
    }

protected:
    // The request is recorded before the answer is chosen, so it appears in received() even while
    // a handler is running. Methods missing from the table are recorded as OTHER. The status int
    // is cast straight to the responder's enum, so any scripted number is sent unchanged.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        static const QHash<int, QByteArray> methods = {
            {int(QHttpServerRequest::Method::Get), "GET"},
            {int(QHttpServerRequest::Method::Post), "POST"},
            {int(QHttpServerRequest::Method::Put), "PUT"},
            {int(QHttpServerRequest::Method::Patch), "PATCH"},
            {int(QHttpServerRequest::Method::Delete), "DELETE"},
        };
        const Received received {
            methods.value(int(request.method()), "OTHER"), request.url(), request.headers(), request.body()};
        m_received.append(received);
        const auto handler = m_handlers.constFind(request.url().path());
        const Answer answer
            = handler != m_handlers.constEnd() ? (*handler)(received) : Answer {m_status, m_body, m_contentType};
        makeResponder(request, socket)
            .write(answer.body, answer.contentType, static_cast<QHttpServerResponder::StatusCode>(answer.status));
        return true;
    }
    // Left empty because handleRequest returns true for every request.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    quint16 m_port = 0;
    int m_status = 200;
    // Until respond() is called, unhandled paths get a success envelope whose data is null.
    QByteArray m_body = R"({"code":0,"message":"ok","data":null})";
    QByteArray m_contentType = "application/json";
    QHash<QString, Handler> m_handlers;
    QList<Received> m_received;
};

// A server that accepts connections and never answers.
class SilentServer : public QTcpServer {
public:
    SilentServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since one signal can stand for several.
            while (QTcpSocket *socket = nextPendingConnection()) {
                m_sockets.append(socket); // kept open, never written to
            }
        });
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    QList<QTcpSocket *> m_sockets;
};

// A loopback port where nothing listens (connections are refused).
inline quint16 refusedPort()
{
    // Binds an OS-chosen port and closes it at once, so the returned port has just been freed and
    // nothing listens on it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
