#pragma once

// An in-process kelo-devserver for tests, on a free port with a manual clock, and small synchronous
// helpers to call it over real HTTP and WebSocket connections.
#include "devserver/Clock.h"
#include "devserver/DevServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrlQuery>
#include <QWebSocket>
#include <functional>
#include <memory>

namespace kelo::devserver::test {

struct Answer {
    int status = 0;
    QJsonObject envelope;
    QByteArray body;
    QByteArray contentType;

    int code() const { return envelope.value(QStringLiteral("code")).toInt(-1); }
    QString message() const { return envelope.value(QStringLiteral("message")).toString(); }
    QJsonValue data() const { return envelope.value(QStringLiteral("data")); }
    QJsonObject object() const { return data().toObject(); }
    QJsonArray array() const { return data().toArray(); }
    bool isEnvelope() const;
};

struct Session {
    QString userNo;
    QString accessToken;
    QString refreshToken;
    QString endpointId;
};

class TestApi {
public:
    static ServerSettings defaults();
    explicit TestApi(ServerSettings settings = defaults());
    ~TestApi();

    ManualClock &clock() { return m_clock; }
    DevServer &server() { return *m_server; }
    quint16 port() const { return m_server->port(); }
    QUrl url(const QString &path, const QUrlQuery &query = {}) const;
    QUrl wsUrl() const;
    const ServerSettings &settings() const { return m_settings; }

    Answer call(const QByteArray &method, const QString &path, const QJsonValue &body = QJsonValue::Undefined,
        const Session *as = nullptr, const QUrlQuery &query = {});
    Answer rawCall(const QByteArray &method, const QUrl &url, const QByteArray &body,
        const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // Sends bytes on a fresh TCP connection and returns everything the server answers before closing.
    QByteArray rawSocket(const QByteArray &bytes);

    // Signs a new person in with a fresh 11-digit number; also registers a messaging endpoint.
    Session signIn(const QString &phone = {});
    // Creates a pending island for `inviter` and lets `joiner` join it; gives the group conversation id.
    QString pair(const Session &inviter, const Session &joiner, QString *spaceNo = nullptr);
    QString participantId(const Session &as, const QString &conversationId);
    QJsonObject textEntry(
        const Session &as, const QString &conversationId, const QString &text, const QString &clientMessageId = {});
    Answer sendText(
        const Session &as, const QString &conversationId, const QString &text, const QString &clientMessageId = {});

private:
    ServerSettings m_settings;
    ManualClock m_clock;
    std::unique_ptr<DevServer> m_server;
    QNetworkAccessManager m_net;
    int m_phoneCounter = 0;
};

// A realtime client that records every frame it receives.
class SocketClient {
public:
    SocketClient();
    ~SocketClient();
    // Opens the socket with the sub-protocols the client offers; true once the handshake succeeded.
    bool open(const QUrl &url, const QString &token);
    QString acceptedSubprotocol() const { return m_socket.subprotocol(); }
    QList<QJsonObject> frames() const { return m_frames; }
    // Waits until a frame matching `predicate` has arrived (or the timeout) and gives it.
    std::optional<QJsonObject> waitFor(const std::function<bool(const QJsonObject &)> &predicate, int timeoutMs = 5000);
    std::optional<QJsonObject> waitForEvent(const QString &eventType, int timeoutMs = 5000);
    void send(const QJsonObject &frame);
    QWebSocket &socket() { return m_socket; }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_frames;
};

QString eventTypeOf(const QJsonObject &frame);

} // namespace kelo::devserver::test
