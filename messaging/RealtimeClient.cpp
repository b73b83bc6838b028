/*
 * Drives one socket at a time through the idle, connecting, ready and closed statuses, using three
 * timers from the injected clock: heartbeat, reconnect and liveness. open() reads the token and
 * URL, builds a socket through the factory and tags its callbacks with a generation number, so
 * callbacks from replaced sockets are ignored. A peer close, a silent socket or a failed open all
 * lead to scheduleReconnect with growing delays, until close() sets m_closedByApp. Incoming frames
 * are size-checked and parsed as envelopes; "ready" sets up heartbeat and liveness, and outbox
 * events are acknowledged, then handed to onOutboxEvent.
 */
#include "messaging/RealtimeClient.h"

#include "messaging/RealtimeFrames.h"
#include "messaging/RealtimeLog.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaObject>
#include <QUrl>
#include <cmath>
#include <stdexcept>

namespace kelo::messaging {

namespace {
// A heartbeat period below this is taken as this (a zero or negative one as the default).
constexpr qint64 MIN_HEARTBEAT_INTERVAL_MS = 1000;
} // namespace

qint64 livenessTimeoutMs(std::optional<double> heartbeatTimeoutMs, qint64 heartbeatIntervalMs)
{
    // The floor is one heartbeat period plus a second, so the reply to a heartbeat can always
    // arrive before the socket counts as silent.
    const qint64 floor = heartbeatIntervalMs + MIN_HEARTBEAT_INTERVAL_MS;
    if (heartbeatTimeoutMs && std::isfinite(*heartbeatTimeoutMs) && *heartbeatTimeoutMs > 0) {
        // A server timeout is capped at 24 hours and raised to the floor, e.g. interval 25000 and
        // timeout 10000 give max(26000, 10000) = 26000.
        return std::max<qint64>(floor, qint64(std::min(*heartbeatTimeoutMs, 24.0 * 3600 * 1000)));
    }
    // Without a usable timeout: three periods, e.g. 3 × 25000 = 75000, which is above the 26000
    // floor.
    return std::max<qint64>(floor, 3 * heartbeatIntervalMs);
}

qint64 reconnectDelayMs(int attempt)
{
    // From the fifth attempt on, the delay is the maximum, which also keeps the shift below from
    // growing without bound; attempts 0 to 4 give 1000, 2000, 4000, 8000 and 16000 ms.
    if (attempt >= 5) {
        return MAX_RECONNECT_DELAY_MS;
    }
    // A negative attempt is treated as 0 and gives 1000 ms.
    return std::min<qint64>(FIRST_RECONNECT_DELAY_MS << std::max(0, attempt), MAX_RECONNECT_DELAY_MS);
}

RealtimeClient::RealtimeClient(RealtimeClientOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (m_options.clock == nullptr || !m_options.socketFactory) {
        throw std::invalid_argument("RealtimeClient needs a clock and a socket factory");
    }
    m_heartbeat = m_options.clock->createTimer(true, [this] { sendHeartbeat(); });
    // A timed reconnect reopens without resetting m_backoff, unlike connect(), so the delays keep
    // growing until a "ready" arrives.
    m_reconnect = m_options.clock->createTimer(false, [this] {
        qCInfo(lcRealtime) << "reconnecting (attempt" << m_backoff << "since the last ready)";
        open();
    });
    // Before "ready" this fires after READY_TIMEOUT_MS; once ready it fires after m_livenessMs
    // without a frame.
    m_liveness = m_options.clock->createTimer(false, [this] {
        dropSilentSocket(m_status == QLatin1String(WS_STATUS_READY) ? "no frame within the heartbeat timeout"
                                                                    : "no ready frame in time");
    });
}

RealtimeClient::~RealtimeClient()
{
    m_heartbeat->stop();
    m_reconnect->stop();
    m_liveness->stop();
    if (m_socket) {
        // Clearing the handlers keeps anything the socket reports while it is being destroyed from
        // reaching this object.
        m_socket->onopen = {};
        m_socket->onmessage = {};
        m_socket->onclose = {};
        m_socket->onerror = {};
    }
}

void RealtimeClient::setStatus(const QString &status)
{
    // Repeated statuses are dropped, so onStatusChange never sees the same value twice in a row.
    if (status == m_status) {
        return;
    }
    m_status = status;
    if (m_options.onStatusChange) {
        m_options.onStatusChange(status);
    }
}

void RealtimeClient::connect()
{
    // "connecting" also covers the wait for a scheduled reconnect, because every close and failed
    // open sets it before scheduling.
    if (m_status == QLatin1String(WS_STATUS_CONNECTING) || m_status == QLatin1String(WS_STATUS_READY)) {
        return;
    }
    // An explicit connect starts fresh: a later close by the peer may reconnect again, and the
    // first delay is back to 1000 ms.
    m_closedByApp = false;
    m_backoff = 0;
    open();
}

void RealtimeClient::open()
{
    const QString token = m_options.getAccessToken ? m_options.getAccessToken() : QString();
    // With no token the client stops at "closed" and schedules nothing, so only another connect()
    // tries again.
    if (token.isEmpty()) {
        qCInfo(lcRealtime) << "not connecting: signed out (no access token)";
        setStatus(QString::fromLatin1(WS_STATUS_CLOSED));
        return;
    }
    setStatus(QString::fromLatin1(WS_STATUS_CONNECTING));
    const QString url = m_options.wsUrl ? m_options.wsUrl() : QString();
    // Where to, without anything but scheme, host, port and path (the token is never in it anyway).
    qCInfo(lcRealtime).noquote()
        << "connecting to"
        << QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    std::unique_ptr<RealtimeSocket> socket;
    try {
        socket = m_options.socketFactory(url, realtimeSubprotocols(token));
    } catch (...) {
        socket.reset();
    }
    // The old socket is retired and the generation raised before the new handlers are bound, so
    // the old socket's remaining callbacks fail the generation check.
    retireSocket();
    const quint64 generation = ++m_generation;
    if (!socket) {
        // Could not even start: treat as an immediate close of that attempt.
        qCInfo(lcRealtime) << "the socket could not be opened";
        // A socket that cannot be created counts as a backoff step like any close.
        scheduleReconnect();
        return;
    }
    socket->onopen = [] { qCDebug(lcRealtime) << "socket open; waiting for ready"; };
    socket->onerror = [](const QString &message) { qCDebug(lcRealtime).noquote() << "socket error:" << message; };
    socket->onmessage = [this, generation](const QString &text) { onSocketMessage(generation, text); };
    socket->onclose = [this, generation](int code, const QString &reason) { onSocketClosed(generation, code, reason); };
    m_socket = std::move(socket);
    // The new socket must deliver "ready" within READY_TIMEOUT_MS, or the liveness timer drops it.
    m_liveness->start(READY_TIMEOUT_MS);
}

void RealtimeClient::retireSocket()
{
    if (!m_socket) {
        return;
    }
    // Retiring can happen inside the socket's own callback, so the socket is kept alive here and
    // destroyed from a queued call once control is back in the event loop.
    m_retired.push_back(std::move(m_socket));
    QMetaObject::invokeMethod(
        this, [this] { m_retired.clear(); }, Qt::QueuedConnection);
}

void RealtimeClient::onSocketClosed(quint64 generation, int code, const QString &reason)
{
    // Also ignores callbacks after close() or dropSilentSocket(), which detach the socket by
    // raising the generation.
    if (generation != m_generation || !m_socket) {
        return; // a socket that was replaced or detached
    }
    qCInfo(lcRealtime).noquote() << "closed by the peer or the network, code" << code
                                 << (reason.isEmpty() ? QString()
                                                      : QLatin1Char('"') + reason.left(120) + QLatin1Char('"'));
    retireSocket();
    m_heartbeat->stop();
    m_liveness->stop();
    if (m_closedByApp) {
        setStatus(QString::fromLatin1(WS_STATUS_CLOSED));
        return;
    }
    setStatus(QString::fromLatin1(WS_STATUS_CONNECTING));
    scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    if (m_closedByApp) {
        return;
    }
    // The delay uses the count before the increment, so the first reconnect after "ready" waits
    // 1000 ms and leaves m_backoff at 1.
    const qint64 delay = reconnectDelayMs(m_backoff);
    ++m_backoff;
    qCInfo(lcRealtime) << "reconnect in" << delay << "ms (backoff step" << m_backoff << ")";
    m_reconnect->start(delay);
}

void RealtimeClient::dropSilentSocket(const char *why)
{
    if (!m_socket) {
        return;
    }
    qCInfo(lcRealtime) << "dropping a silent socket:" << why;
    RealtimeSocket *socket = m_socket.get();
    // Raising the generation first means this socket's own onclose, whether it comes during
    // close() or later, is ignored and cannot schedule a second reconnect.
    ++m_generation; // its own close, when it comes, finds it detached
    retireSocket();
    m_heartbeat->stop();
    m_liveness->stop();
    try {
        socket->close(SILENT_CLOSE_CODE, QString::fromLatin1(SILENT_CLOSE_REASON));
    } catch (...) {
    }
    setStatus(QString::fromLatin1(WS_STATUS_CONNECTING));
    scheduleReconnect();
}

void RealtimeClient::onSocketMessage(quint64 generation, const QString &text)
{
    if (generation != m_generation || !m_socket) {
        return;
    }
    // Any frame shows the socket is alive (the pong to a heartbeat above all).
    if (m_status == QLatin1String(WS_STATUS_READY)) {
        m_liveness->start(m_livenessMs);
    }
    // Compares the frame's length in UTF-16 characters with the limit.
    if (text.size() > MAX_INCOMING_MESSAGE_BYTES) {
        qCInfo(lcRealtime) << "dropped an oversized frame of" << text.size() << "characters";
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return;
    }
    WsEnvelope frame;
    try {
        frame = wsEnvelopeSchema.parse(document.object());
    } catch (const core::ValidationError &) {
        return;
    }

    if (frame.type == QLatin1String(WS_STATUS_READY)) {
        // A "ready" without payload or data passes an undefined value; onReady then falls back to
        // the defaults.
        onReady(frame.payload && frame.payload->data ? *frame.payload->data : QJsonValue());
        return;
    }
    // Every frame that is not an event named by WS_EVENT_IM_OUTBOX is ignored.
    if (frame.type != QLatin1String("event") || !frame.payload
        || frame.payload->event.value_or(QString()) != QLatin1String(WS_EVENT_IM_OUTBOX)) {
        return;
    }
    // Acknowledge first: the server stops resending even when we cannot read the event.
    if (frame.msgId) {
        const qint64 now = m_options.clock->nowMs();
        // The ack gets a fresh frame id of its own and carries the server's msgId as the
        // acknowledged id; it is sent before the event data is validated.
        send(ackFrame(newFrameId(now), now, *frame.msgId));
    }
    core::ImOutboxEvent event;
    try {
        event = core::imOutboxEventSchema.parse(frame.payload->data.value_or(QJsonValue()));
    } catch (const core::ValidationError &) {
        return;
    }
    if (m_options.onOutboxEvent) {
        m_options.onOutboxEvent(event);
    }
}

void RealtimeClient::onReady(const QJsonValue &data)
{
    // A "ready" ends the backoff sequence, so the next drop starts again at 1000 ms.
    m_backoff = 0;
    qint64 interval = DEFAULT_HEARTBEAT_INTERVAL_MS;
    std::optional<double> timeout;
    try {
        const WsReadyData ready = wsReadyDataSchema.parse(data);
        // A usable interval is clamped to 1000 ms through 24 hours, e.g. 500 becomes 1000; zero,
        // negative or non-finite values keep the 25000 default.
        if (ready.heartbeatIntervalMs && std::isfinite(*ready.heartbeatIntervalMs) && *ready.heartbeatIntervalMs > 0) {
            interval = std::max<qint64>(
                MIN_HEARTBEAT_INTERVAL_MS, qint64(std::min(*ready.heartbeatIntervalMs, 24.0 * 3600 * 1000)));
        }
        timeout = ready.heartbeatTimeoutMs;
    } catch (const core::ValidationError &) {
        // Unreadable ready data keeps the default interval with no timeout, giving a liveness of
        // 75000 ms.
        interval = DEFAULT_HEARTBEAT_INTERVAL_MS;
    }
    m_livenessMs = livenessTimeoutMs(timeout, interval);
    qCInfo(lcRealtime) << "ready: heartbeat every" << interval << "ms, silence allowed" << m_livenessMs << "ms";
    m_heartbeat->start(interval);
    m_liveness->start(m_livenessMs);
    // In the background a heartbeat goes out at once, so the server learns the app state without
    // waiting a full period.
    if (m_appState == QLatin1String(APP_STATE_BACKGROUND)) {
        sendHeartbeat();
    }
    // "ready" is announced only after both timers are running.
    setStatus(QString::fromLatin1(WS_STATUS_READY));
}

void RealtimeClient::sendHeartbeat()
{
    const qint64 now = m_options.clock->nowMs();
    // The sequence is incremented first, so the first heartbeat of the client carries 1; it never
    // resets across reconnects.
    send(heartbeatFrame(newFrameId(now), now, ++m_heartbeatSequence, m_appState));
}

void RealtimeClient::send(const QString &text)
{
    // With no socket, e.g. during a reconnect wait, the frame is dropped.
    if (!m_socket) {
        return;
    }
    try {
        m_socket->send(text);
    } catch (...) {
        // A failing send is dropped: the close that follows drives the reconnect.
    }
}

void RealtimeClient::close()
{
    // Logs only when there is a socket or a pending reconnect to stop.
    if (m_socket || m_reconnect->isActive()) {
        qCInfo(lcRealtime) << "closed by the app";
    }
    m_closedByApp = true;
    m_heartbeat->stop();
    m_reconnect->stop();
    m_liveness->stop();
    if (m_socket) {
        RealtimeSocket *socket = m_socket.get();
        // Raising the generation keeps this socket's later close from being handled as a drop by
        // the peer.
        ++m_generation; // its later notifications find it detached
        retireSocket();
        try {
            socket->close(APP_CLOSE_CODE, QString::fromLatin1(APP_CLOSE_REASON));
        } catch (...) {
        }
    }
    setStatus(QString::fromLatin1(WS_STATUS_CLOSED));
}

void RealtimeClient::setAppState(const QString &state)
{
    if (state == m_appState) {
        return;
    }
    m_appState = state;
    // Outside "ready" the new state is not sent now; the next heartbeat carries it.
    if (m_status == QLatin1String(WS_STATUS_READY)) {
        sendHeartbeat();
    }
}

} // namespace kelo::messaging
