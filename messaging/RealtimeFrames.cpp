/*
 * Holds the schemas that validate incoming envelopes and ready data, and builds the two frames the
 * client sends. Outgoing frames are compact JSON text with version 1, a frame id, a timestamp and
 * a payload under "data". Frame ids combine the current time, a process-wide atomic counter and
 * random base-36 characters.
 */
#include "messaging/RealtimeFrames.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <atomic>

namespace kelo::messaging {

using namespace schema;

namespace {

Schema<QJsonValue> textOrNumber()
{
    // Accepts a string or a number and returns it unchanged in both directions; anything else
    // fails through failType.
    return Schema<QJsonValue>(
        [](const QJsonValue &value) {
            if (!value.isString() && !value.isDouble()) {
                schema::detail::failType("text or number", value);
            }
            return value;
        },
        [](const QJsonValue &value) { return value; });
}

// Atomic, so ids built on different threads still get distinct counts.
std::atomic<quint64> frameCounter {0};

QString base36(quint64 value)
{
    // Lowercase base 36, e.g. 35 gives "z" and 36 gives "10".
    return QString::number(value, 36);
}

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

} // namespace

// Only "type" is required; payload data is kept as raw JSON and checked later against the event's
// own schema.
const Schema<WsEnvelope> wsEnvelopeSchema = record<WsEnvelope>(required("type", &WsEnvelope::type, text()),
    optional("msgId", &WsEnvelope::msgId, text()), optional("ts", &WsEnvelope::ts, number()),
    optional("connectionId", &WsEnvelope::connectionId, text()), optional("ackId", &WsEnvelope::ackId, text()),
    optional("payload", &WsEnvelope::payload,
        record<WsPayload>(optional("event", &WsPayload::event, text()), optional("data", &WsPayload::data, anyJson()))),
    optional("version", &WsEnvelope::version, number()));

const Schema<WsReadyData> wsReadyDataSchema = record<WsReadyData>(optional("userId", &WsReadyData::userId, text()),
    optional("identityId", &WsReadyData::identityId, textOrNumber()), optional("podId", &WsReadyData::podId, text()),
    optional("subscriptions", &WsReadyData::subscriptions,
        Schema<QStringList>([](const QJsonValue &value) { return QStringList(listOf(text()).parse(value)); },
            [](const QStringList &value) { return listOf(text()).toJson(value); })),
    optional("heartbeatIntervalMs", &WsReadyData::heartbeatIntervalMs, number()),
    optional("heartbeatTimeoutMs", &WsReadyData::heartbeatTimeoutMs, number()));

QString newFrameId(qint64 nowMs)
{
    // Pre-increment: the first id of the process carries count 1.
    const quint64 count = ++frameCounter;
    QString random;
    // Eight characters, each picked from the 36-character alphabet by a uniform index from 0 to
    // 35.
    for (int i = 0; i < 8; ++i) {
        random.append(QLatin1Char("0123456789abcdefghijklmnopqrstuvwxyz"[QRandomGenerator::global()->bounded(36)]));
    }
    // A negative time is clamped to 0; e.g. nowMs 36 and the first count give "web-10-1-" followed
    // by the eight random characters.
    return QStringLiteral("web-") + base36(quint64(std::max<qint64>(0, nowMs))) + QLatin1Char('-')
        + QString::number(count) + QLatin1Char('-') + random;
}

QString heartbeatFrame(const QString &msgId, qint64 nowMs, quint64 sequence, const QString &appState)
{
    // The sequence goes out as text and the time as a JSON number.
    return frameText(QJsonObject {{QStringLiteral("version"), 1}, {QStringLiteral("type"), QStringLiteral("ping")},
        {QStringLiteral("msgId"), msgId}, {QStringLiteral("ts"), double(nowMs)},
        {QStringLiteral("payload"),
            QJsonObject {{QStringLiteral("data"),
                QJsonObject {{QStringLiteral("sequence"), QString::number(sequence)},
                    {QStringLiteral("appState"), appState}}}}}});
}

QString ackFrame(const QString &msgId, qint64 nowMs, const QString &ackedMessageId)
{
    return frameText(QJsonObject {{QStringLiteral("version"), 1}, {QStringLiteral("type"), QStringLiteral("ack")},
        {QStringLiteral("msgId"), msgId}, {QStringLiteral("ts"), double(nowMs)},
        {QStringLiteral("payload"),
            QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("messageId"), ackedMessageId}}}}}});
}

QStringList realtimeSubprotocols(const QString &accessToken)
{
    // The token travels as the second sub-protocol, the bearer prefix followed by the token, so it
    // never needs to be in the URL.
    return {QString::fromLatin1(WS_SUBPROTOCOL), QString::fromLatin1(WS_BEARER_PREFIX) + accessToken};
}

} // namespace kelo::messaging
