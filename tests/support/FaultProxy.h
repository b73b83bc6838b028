#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <memory>

namespace kelo::testing {

// A TCP proxy on 127.0.0.1 between a client and a devserver that breaks the connection on command:
// delay, hold, swallow, cut, reset, drop bytes, refuse connections, answer HTTP requests itself, and
// filter, repeat or inject the server's WebSocket text frames.
//
//     FaultProxy proxy;
//     QVERIFY(proxy.listen(server.port()));
//     http.baseUrl = proxy.origin();        // and the realtime URL = proxy.wsUrl()
//     proxy.answerHttp(503, 2);             // the next two requests get 503 from the proxy
//     proxy.cut(FaultProxy::Kind::WebSocket);
//
// Each connection is classified by its request head: a WebSocket upgrade or a plain HTTP request.
// Faults given per kind apply to live connections and to new ones until turned off.
class FaultProxy : public QObject {
    Q_OBJECT

public:
    enum class Kind { Http, WebSocket };
    // What becomes of one text frame the server sends: the frames passed on in its place. An empty
    // list drops it; {text, text} repeats it; holding it and returning it later reorders.
    using FrameFilter = std::function<QList<QByteArray>(const QByteArray &text)>;

    explicit FaultProxy(QObject *parent = nullptr);
    ~FaultProxy() override;

    // Listens on a free loopback port and forwards to `upstreamPort`.
    bool listen(quint16 upstreamPort);
    quint16 port() const { return m_port; }
    QString origin() const; // http://127.0.0.1:PORT
    QString wsUrl() const; // ws://127.0.0.1:PORT/ws
    // New connections go to this port (a restarted server).
    void setUpstreamPort(quint16 port) { m_upstreamPort = port; }

    // Closes (false) or reopens (true) the listening port: while closed, connections are refused.
    void setAccepting(bool accepting);
    // Every chunk in either direction waits this long.
    void setDelay(int ms) { m_delayMs = ms; }
    // Client-to-server bytes of this kind are kept back (the server never sees the request); turning
    // it off sends what was kept.
    void holdRequests(Kind kind, bool hold);
    // Server-to-client bytes of this kind are dropped, and the server's close is not passed on: the
    // client waits for an answer that never comes.
    void swallowResponses(Kind kind, bool swallow) { m_swallow[int(kind)] = swallow; }
    // The next `times` HTTP requests whose request line contains `requestContains` are answered by
    // the proxy with this status and body (a JSON envelope when empty) and never reach the server.
    // Status 0: the request is taken and never answered.
    void answerHttp(int status, int times, QByteArray body = {}, QByteArray requestContains = {});
    // Ends every live connection of this kind: with FIN (cut) or RST (reset). No WebSocket close
    // frame is sent.
    void cut(Kind kind);
    void reset(Kind kind);
    // Live connections of this kind go silent without closing (half-open): nothing passes either
    // way and the server's close is not passed on. New connections are not affected.
    void freeze(Kind kind);
    // The next `count` bytes the server sends on each live WebSocket (after its handshake) are lost.
    void dropBytes(int count);
    void setFrameFilter(FrameFilter filter) { m_filter = std::move(filter); }
    // Sends a text frame to every live WebSocket client, between the server's frames.
    void injectFrame(const QByteArray &text);

    // Connections seen so far, by kind; those open now.
    int connectionCount(Kind kind) const { return m_seen[int(kind)]; }
    int liveCount(Kind kind) const;
    // The request line of every HTTP request seen ("POST /api/im/messages/sendBatch HTTP/1.1").
    const QList<QByteArray> &requestLines() const { return m_requestLines; }
    // The request lines seen that contain `part`.
    int requestsContaining(const QByteArray &part) const;
    // Forgets the request lines seen so far (a long run that does not count them).
    void clearRequestLines() { m_requestLines.clear(); }

private:
    struct Link;
    struct Answer {
        int status = 0;
        int times = 0;
        QByteArray body;
        QByteArray requestContains;
    };

    void onNewConnection();
    void onClientData(const std::shared_ptr<Link> &link);
    void classify(const std::shared_ptr<Link> &link);
    void connectUpstream(const std::shared_ptr<Link> &link);
    void onUpstreamData(const std::shared_ptr<Link> &link);
    void forwardUp(const std::shared_ptr<Link> &link, QByteArray bytes);
    void writeDown(const std::shared_ptr<Link> &link, QByteArray bytes);
    void passFrames(const std::shared_ptr<Link> &link);
    void closeLink(const std::shared_ptr<Link> &link, bool reset);
    bool takeAnswer(const QByteArray &requestLine, Answer &answer);

    QTcpServer m_server;
    quint16 m_port = 0;
    quint16 m_upstreamPort = 0;
    int m_delayMs = 0;
    bool m_hold[2] = {false, false};
    bool m_swallow[2] = {false, false};
    int m_seen[2] = {0, 0};
    QList<Answer> m_answers;
    FrameFilter m_filter;
    QList<std::shared_ptr<Link>> m_links;
    QList<QByteArray> m_requestLines;
};

} // namespace kelo::testing
