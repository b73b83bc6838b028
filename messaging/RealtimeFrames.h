#pragma once

#include "core/schema/Schema.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The realtime socket's frame protocol: every frame in either direction is one JSON object in one
// text message.
namespace kelo::messaging {

inline constexpr char WS_SUBPROTOCOL[] = "quorel.im.v1";
inline constexpr char WS_BEARER_PREFIX[] = "bearer.";
inline constexpr char WS_EVENT_IM_OUTBOX[] = "im.outbox";

inline constexpr qint64 DEFAULT_HEARTBEAT_INTERVAL_MS = 25000;
inline constexpr qint64 FIRST_RECONNECT_DELAY_MS = 1000;
inline constexpr qint64 MAX_RECONNECT_DELAY_MS = 30000;
inline constexpr int APP_CLOSE_CODE = 1000;
inline constexpr char APP_CLOSE_REASON[] = "client closed";
// A socket let go because it stayed silent (a private-use close code).
inline constexpr int SILENT_CLOSE_CODE = 4000;
inline constexpr char SILENT_CLOSE_REASON[] = "heartbeat timeout";
// The largest message the client takes from the socket. An event carries one message record (a
// few kilobytes at most); anything far beyond is a fault or an attack and is never buffered whole.
inline constexpr qint64 MAX_INCOMING_MESSAGE_BYTES = 1024 * 1024;

struct WsPayload {
    std::optional<QString> event;
    std::optional<QJsonValue> data;
};

struct WsEnvelope {
    QString type; // "ready", "event" from the server; "ping", "ack" from the client
    std::optional<QString> msgId;
    std::optional<double> ts;
    std::optional<QString> connectionId;
    std::optional<QString> ackId;
    std::optional<WsPayload> payload;
    std::optional<double> version;
};
extern const schema::Schema<WsEnvelope> wsEnvelopeSchema;

struct WsReadyData {
    std::optional<QString> userId;
    std::optional<QJsonValue> identityId; // text or number
    std::optional<QString> podId;
    std::optional<QStringList> subscriptions;
    std::optional<double> heartbeatIntervalMs;
    std::optional<double> heartbeatTimeoutMs;
};
extern const schema::Schema<WsReadyData> wsReadyDataSchema;

// "web-" + now in base 36 + "-" + a process-wide counter (1, 2, ...) + "-" + up to 8 random base-36
// characters.
QString newFrameId(qint64 nowMs);

// The two frames the client sends, as JSON text.
QString heartbeatFrame(const QString &msgId, qint64 nowMs, quint64 sequence, const QString &appState);
QString ackFrame(const QString &msgId, qint64 nowMs, const QString &ackedMessageId);

// The sub-protocols of a connection: "quorel.im.v1" and "bearer." + the token.
QStringList realtimeSubprotocols(const QString &accessToken);

} // namespace kelo::messaging
