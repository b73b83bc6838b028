#pragma once

#include "core/records/ConversationRecords.h"
#include "messaging/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One realtime connection: frames, heartbeat, acknowledgements and reconnect backoff. It knows
// nothing of the app: the socket, the URL and the token come from outside.
namespace kelo::messaging {

inline constexpr char WS_STATUS_IDLE[] = "idle";
inline constexpr char WS_STATUS_CONNECTING[] = "connecting";
inline constexpr char WS_STATUS_READY[] = "ready";
inline constexpr char WS_STATUS_CLOSED[] = "closed";
inline constexpr char APP_STATE_FOREGROUND[] = "fg";
inline constexpr char APP_STATE_BACKGROUND[] = "bg";

// An open socket as the client uses it. The factory's socket reports through the four handlers;
// they may be called from the event loop at any time until the socket is destroyed.
class RealtimeSocket {
public:
    virtual ~RealtimeSocket() = default;
    virtual void send(const QString &text) = 0;
    virtual void close(int code, const QString &reason) = 0;

    std::function<void()> onopen;
    std::function<void(const QString &text)> onmessage;
    std::function<void(int code, const QString &reason)> onclose;
    std::function<void(const QString &message)> onerror;
};

// Opens a socket on a URL with a list of sub-protocols.
using RealtimeSocketFactory
    = std::function<std::unique_ptr<RealtimeSocket>(const QString &url, const QStringList &protocols)>;

struct RealtimeClientOptions {
    std::function<QString()> wsUrl; // read anew on every attempt
    std::function<QString()> getAccessToken; // read anew on every attempt; empty = no token
    RealtimeSocketFactory socketFactory;
    std::function<void(const QString &status)> onStatusChange; // optional; never twice the same value
    std::function<void(const core::ImOutboxEvent &event)> onOutboxEvent;
    Clock *clock = nullptr; // required; must outlive the client
};

class RealtimeClient : public QObject {
    Q_OBJECT

public:
    explicit RealtimeClient(RealtimeClientOptions options, QObject *parent = nullptr);
    ~RealtimeClient() override;

    // Does nothing while "connecting" or "ready" (a pending reconnect keeps its wait).
    void connect();
    // Closes for good: no reconnect; the socket is closed with 1000 "client closed".
    void close();
    QString getStatus() const { return m_status; }
    // "fg" or "bg"; a change is announced at once by a heartbeat while "ready".
    void setAppState(const QString &state);

    // Reconnects scheduled since the last "ready" or connect() (for tests and diagnostics).
    int backoffCount() const { return m_backoff; }

private:
    void open();
    void setStatus(const QString &status);
    void onSocketClosed(quint64 generation, int code, const QString &reason);
    // The socket looks open but is silent: let it go and reconnect with backoff.
    void dropSilentSocket(const char *why);
    void onSocketMessage(quint64 generation, const QString &text);
    void onReady(const QJsonValue &data);
    void scheduleReconnect();
    void sendHeartbeat();
    void send(const QString &text);
    void retireSocket();

    RealtimeClientOptions m_options;
    QString m_status = QString::fromLatin1(WS_STATUS_IDLE);
    QString m_appState = QString::fromLatin1(APP_STATE_FOREGROUND);
    std::unique_ptr<RealtimeSocket> m_socket;
    quint64 m_generation = 0; // of m_socket; callbacks of older sockets are ignored
    std::vector<std::unique_ptr<RealtimeSocket>> m_retired; // deleted from the event loop, never in their own callbacks
    std::unique_ptr<Timer> m_heartbeat;
    std::unique_ptr<Timer> m_reconnect;
    std::unique_ptr<Timer> m_liveness; // no ready, or no frame, within its time: the socket is dead
    qint64 m_livenessMs = 0; // while "ready": the longest silence allowed
    quint64 m_heartbeatSequence = 0;
    int m_backoff = 0;
    bool m_closedByApp = false;
};

// The reconnect delay after `attempt` reconnects since the last "ready": 1 s doubling, at most 30 s.
qint64 reconnectDelayMs(int attempt);

// How long an opened socket may take to greet with "ready".
inline constexpr qint64 READY_TIMEOUT_MS = 20000;
// The longest silence of a ready socket: the ready frame's heartbeatTimeoutMs, else three heartbeat
// periods; never shorter than a period and a second, so the answer to a heartbeat can arrive.
qint64 livenessTimeoutMs(std::optional<double> heartbeatTimeoutMs, qint64 heartbeatIntervalMs);

} // namespace kelo::messaging
