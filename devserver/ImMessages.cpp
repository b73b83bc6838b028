// Messages: sending (single and batch, deduplicated by client message id), pages, recall and read marks.
#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/Ids.h"
#include "devserver/ImService.h"
#include "devserver/JsonInput.h"
#include "devserver/RealtimeHub.h"

#include <QJsonDocument>
#include <QUrl>

namespace kelo::devserver {

namespace {
// Upper bound for a text payload, counted in UTF-16 units as QString::size reports them.
constexpr int kMaxTextChars = 5000;
// Column order that messageById reads by index, 0 for message_id through 13 for quoted_message_id;
// changing it means updating every q.value index there.
const QString kMessageColumns = QStringLiteral(
    "message_id, conversation_id, seq, sender_participant_id, sender_endpoint_id, message_type, version, status, "
    "payload, preview, received_at, edited_at, recalled_at, quoted_message_id");

// Rebuilds a media object from the checked fields only, so other keys the client sent are dropped.
// Voice needs durationMs in (0, 3600000] given as a number or numeric string; images may give
// width and height, each a JSON number in (0, 100000].
QJsonObject checkedMedia(const QJsonObject &media, const QString &field, bool voice)
{
    QJsonObject out;
    const QString url = media.value(QStringLiteral("url")).toString().trimmed();
    const QUrl parsed(url);
    // The trimmed URL must parse and use http or https; a URL longer than 2000 characters is
    // refused.
    if (url.isEmpty() || !parsed.isValid()
        || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        throw ApiError::badRequest(QStringLiteral("`payload.%1.url` must be an http or https address").arg(field));
    if (url.size() > 2000)
        throw ApiError::badRequest(QStringLiteral("`payload.%1.url` is too long").arg(field));
    out.insert(QStringLiteral("url"), url);
    const QJsonValue key = media.value(QStringLiteral("objectKey"));
    // An empty or non-string objectKey is left out; a longer key is cut to 500 characters rather
    // than refused.
    if (key.isString() && !key.toString().isEmpty())
        out.insert(QStringLiteral("objectKey"), key.toString().left(500));
    if (voice) {
        const QJsonValue d = media.value(QStringLiteral("durationMs"));
        const double duration = d.isString() ? d.toString().toDouble() : d.toDouble();
        // A string that does not parse gives 0 and is refused; the negated test also refuses NaN.
        if (!(duration > 0) || duration > 3600000)
            throw ApiError::badRequest(QStringLiteral("`payload.audio.durationMs` must be a positive duration"));
        out.insert(QStringLiteral("durationMs"), duration);
    } else {
        for (const QString &dim : {QStringLiteral("width"), QStringLiteral("height")}) {
            const QJsonValue v = media.value(dim);
            // Absent or null dimensions are simply omitted.
            if (v.isUndefined() || v.isNull())
                continue;
            if (!v.isDouble() || !(v.toDouble() > 0) || v.toDouble() > 100000)
                throw ApiError::badRequest(QStringLiteral("`payload.image.%1` must be a positive number").arg(dim));
            out.insert(dim, v.toDouble());
        }
    }
    return out;
}

// Text previews collapse whitespace and keep 120 characters; any type other than text, image or
// voice uses its fallbackText, or "[card]" when that is blank.
QString previewOf(const QString &type, const QJsonObject &payload)
{
    if (type == QLatin1String("TEXT"))
        return payload.value(QStringLiteral("text")).toString().simplified().left(120);
    if (type == QLatin1String("IMAGE"))
        return QStringLiteral("[image]");
    if (type == QLatin1String("VOICE"))
        return QStringLiteral("[voice]");
    const QString fallback = payload.value(QStringLiteral("fallbackText")).toString().simplified();
    return fallback.isEmpty() ? QStringLiteral("[card]") : fallback.left(120);
}
} // namespace

// Three type and schema pairs are accepted: TEXT with text.v1, IMAGE with image.v1 and VOICE with
// text.voice.v1; a known type with another schema is refused. The stored payload is rebuilt from
// the checked fields.
ImService::SendInput ImService::parseSendInput(const QJsonObject &entry)
{
    const JsonInput in(entry);
    SendInput s;
    s.conversationId = in.requiredText(QStringLiteral("conversationId"), 64);
    // Endpoint and quote ids are optional and become empty strings, which store writes as NULL.
    s.senderEndpointId = in.optionalText(QStringLiteral("senderEndpointId"), 64).value_or(QString());
    s.senderParticipantId = in.requiredText(QStringLiteral("senderParticipantId"), 64);
    s.clientMessageId = in.requiredText(QStringLiteral("clientMessageId"), 64);
    s.messageType = in.requiredText(QStringLiteral("messageType"), 16);
    s.payloadSchema = in.requiredText(QStringLiteral("payloadSchema"), 64);
    s.quotedMessageId = in.optionalText(QStringLiteral("quotedMessageId"), 64).value_or(QString());
    const QJsonObject payload = in.requiredObject(QStringLiteral("payload"));
    if (s.messageType == QLatin1String("TEXT") && s.payloadSchema == QLatin1String("text.v1")) {
        const QJsonValue text = payload.value(QStringLiteral("text"));
        // Whitespace-only text is refused, but the text kept is the original, untrimmed one.
        if (!text.isString() || text.toString().trimmed().isEmpty())
            throw ApiError::badRequest(QStringLiteral("`payload.text` must be a non-empty text"));
        if (text.toString().size() > kMaxTextChars)
            throw ApiError::badRequest(
                QStringLiteral("`payload.text` is longer than %1 characters").arg(kMaxTextChars));
        s.payload = {{QStringLiteral("text"), text.toString()}};
    } else if (s.messageType == QLatin1String("IMAGE") && s.payloadSchema == QLatin1String("image.v1")) {
        if (!payload.value(QStringLiteral("image")).isObject())
            throw ApiError::badRequest(QStringLiteral("`payload.image` must be an object"));
        s.payload = {{QStringLiteral("image"),
            checkedMedia(payload.value(QStringLiteral("image")).toObject(), QStringLiteral("image"), false)}};
    } else if (s.messageType == QLatin1String("VOICE") && s.payloadSchema == QLatin1String("text.voice.v1")) {
        if (!payload.value(QStringLiteral("audio")).isObject())
            throw ApiError::badRequest(QStringLiteral("`payload.audio` must be an object"));
        s.payload = {{QStringLiteral("audio"),
            checkedMedia(payload.value(QStringLiteral("audio")).toObject(), QStringLiteral("audio"), true)}};
    } else {
        throw ApiError::badRequest(
            QStringLiteral("Unsupported message type %1 with payload schema %2").arg(s.messageType, s.payloadSchema));
    }
    return s;
}

// Summary of a quoted message: UNAVAILABLE when the row is gone, RECALLED without contentPreview
// once recalled, otherwise AVAILABLE with the stored preview. The sender name comes from a LEFT
// JOIN and is left out when no participant row matches.
QJsonObject ImService::quotedState(const QString &messageId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT m.message_id, m.sender_participant_id, p.display_name, "
                                          "m.message_type, m.status, m.preview FROM messages m LEFT JOIN participants "
                                          "p ON p.participant_id = m.sender_participant_id WHERE m.message_id = ?"),
        {messageId});
    if (!q.next()) {
        return {
            {QStringLiteral("messageId"), messageId}, {QStringLiteral("quoteState"), QStringLiteral("UNAVAILABLE")}};
    }
    const QString status = q.value(4).toString();
    const bool recalled = status == QLatin1String("RECALLED");
    QJsonObject quoted {{QStringLiteral("messageId"), q.value(0).toString()},
        {QStringLiteral("senderParticipantId"), q.value(1).toString()},
        {QStringLiteral("messageType"), q.value(3).toString()}, {QStringLiteral("sourceDisplayStatus"), status},
        {QStringLiteral("quoteState"), recalled ? QStringLiteral("RECALLED") : QStringLiteral("AVAILABLE")}};
    if (!q.value(2).isNull())
        quoted.insert(QStringLiteral("senderDisplayName"), q.value(2).toString());
    if (!recalled)
        quoted.insert(QStringLiteral("contentPreview"), q.value(5).toString());
    return quoted;
}

// Builds the API form of one message from kMessageColumns by index, or an empty object when the id
// is unknown. Nullable columns become keys only when set, and a quote is expanded through
// quotedState; deduplicated starts false and store sets it for repeats.
QJsonObject ImService::messageById(const QString &messageId)
{
    QSqlQuery q
        = m_db.run(QStringLiteral("SELECT %1 FROM messages WHERE message_id = ?").arg(kMessageColumns), {messageId});
    if (!q.next())
        return {};
    QJsonObject m {{QStringLiteral("messageId"), q.value(0).toString()},
        {QStringLiteral("conversationId"), q.value(1).toString()},
        {QStringLiteral("conversationSeq"), q.value(2).toLongLong()},
        {QStringLiteral("messageType"), q.value(5).toString()},
        {QStringLiteral("currentVersion"), q.value(6).toLongLong()},
        {QStringLiteral("displayStatus"), q.value(7).toString()},
        {QStringLiteral("displayPayload"), QJsonDocument::fromJson(q.value(8).toByteArray()).object()},
        {QStringLiteral("displayTextPreview"), q.value(9).toString()},
        {QStringLiteral("serverReceivedAt"), isoTime(q.value(10).toLongLong())},
        {QStringLiteral("deduplicated"), false}};
    if (!q.value(3).isNull())
        m.insert(QStringLiteral("senderParticipantId"), q.value(3).toString());
    if (!q.value(4).isNull())
        m.insert(QStringLiteral("senderEndpointId"), q.value(4).toString());
    if (!q.value(11).isNull())
        m.insert(QStringLiteral("editedAt"), isoTime(q.value(11).toLongLong()));
    if (!q.value(12).isNull())
        m.insert(QStringLiteral("recalledAt"), isoTime(q.value(12).toLongLong()));
    if (!q.value(13).isNull()) {
        m.insert(QStringLiteral("quotedMessageId"), q.value(13).toString());
        m.insert(QStringLiteral("quotedMessage"), quotedState(q.value(13).toString()));
    }
    return m;
}

// Checks one entry without writing: the caller must be a member, must send as its own participant,
// may name only its own registered endpoint, and may quote only a message of the same
// conversation.
void ImService::checkSendable(const QString &userNo, const SendInput &input)
{
    const Participant me = requireMember(input.conversationId, userNo);
    if (me.id != input.senderParticipantId)
        throw ApiError::forbidden(QStringLiteral("`senderParticipantId` is not yours in this conversation"));
    if (!input.senderEndpointId.isEmpty()
        && !m_db.scalar(QStringLiteral("SELECT 1 FROM endpoints WHERE endpoint_id = ? AND user_no = ?"),
            {input.senderEndpointId, userNo}))
        throw ApiError::badRequest(QStringLiteral("`senderEndpointId` is not a registered endpoint of yours"));
    if (!input.quotedMessageId.isEmpty()
        && !m_db.scalar(QStringLiteral("SELECT 1 FROM messages WHERE message_id = ? AND conversation_id = ?"),
            {input.quotedMessageId, input.conversationId}))
        throw ApiError::badRequest(QStringLiteral("The quoted message is not in this conversation"));
}

// The dedup key is conversation, sender participant and client message id: a repeat returns the
// stored message with deduplicated true and isNew false, so it is neither announced nor signalled
// again.
ImService::Accepted ImService::store(const QString &userNo, const SendInput &input)
{
    Q_UNUSED(userNo)
    if (const auto existing = m_db.scalar(QStringLiteral("SELECT message_id FROM messages WHERE conversation_id = ? "
                                                         "AND sender_participant_id = ? AND client_message_id = ?"),
            {input.conversationId, input.senderParticipantId, input.clientMessageId})) {
        QJsonObject message = messageById(existing->toString());
        message.insert(QStringLiteral("deduplicated"), true);
        return {message, false, QStringLiteral("USER")};
    }
    // The sequence is taken by bumping last_seq and reading it back inside the caller's
    // transaction; last_seq 41 gives this message seq 42.
    const qint64 now = m_clock.nowMs();
    m_db.run(
        QStringLiteral("UPDATE conversations SET last_seq = last_seq + 1, updated_at = ? WHERE conversation_id = ?"),
        {now, input.conversationId});
    const qint64 seq = m_db.scalar(QStringLiteral("SELECT last_seq FROM conversations WHERE conversation_id = ?"),
                               {input.conversationId})
                           ->toLongLong();
    const QString id = ids::messageId();
    m_db.run(QStringLiteral("INSERT INTO messages (message_id, conversation_id, seq, sender_participant_id, "
                            "sender_endpoint_id, client_message_id, message_type, payload_schema, payload, preview, "
                            "status, version, received_at, quoted_message_id) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NORMAL', 1, ?, ?)"),
        {id, input.conversationId, seq, input.senderParticipantId,
            input.senderEndpointId.isEmpty() ? QVariant() : QVariant(input.senderEndpointId),
            input.clientMessageId.isEmpty() ? QVariant() : QVariant(input.clientMessageId), input.messageType,
            input.payloadSchema, QJsonDocument(input.payload).toJson(QJsonDocument::Compact),
            previewOf(input.messageType, input.payload), now,
            input.quotedMessageId.isEmpty() ? QVariant() : QVariant(input.quotedMessageId)});
    // The sender type falls back to USER when no participant row is found; publishAccepted passes
    // it with the messageAccepted signal.
    const QString senderType
        = m_db.scalar(QStringLiteral("SELECT participant_type FROM participants WHERE participant_id = ?"),
                  {input.senderParticipantId})
              .value_or(QStringLiteral("USER"))
              .toString();
    return {messageById(id), true, senderType};
}

// Only new messages are published, and all MESSAGE_ACCEPTED events go out before any
// messageAccepted signal is emitted.
void ImService::publishAccepted(const QList<Accepted> &accepted)
{
    for (const Accepted &a : accepted) {
        if (!a.isNew)
            continue;
        announce(a.message.value(QStringLiteral("conversationId")).toString(), QStringLiteral("MESSAGE_ACCEPTED"),
            {{QStringLiteral("message"), a.message}});
    }
    for (const Accepted &a : accepted) {
        if (a.isNew)
            emit messageAccepted(a.message, a.senderType);
    }
}

// A single send is a batch of one, so it gets the same checks, deduplication and publishing.
QJsonObject ImService::send(const QString &userNo, const SendInput &input)
{
    return sendBatch(userNo, {input}).first().toObject();
}

QJsonArray ImService::sendBatch(const QString &userNo, const QList<SendInput> &inputs)
{
    // Every entry is checked before anything is written: a batch is accepted whole or not at all.
    for (const SendInput &input : inputs)
        checkSendable(userNo, input);
    // Writes happen in one transaction; publishing runs only after commit.
    QList<Accepted> accepted;
    {
        Transaction tx(m_db);
        for (const SendInput &input : inputs)
            accepted.append(store(userNo, input));
        tx.commit();
    }
    publishAccepted(accepted);
    QJsonArray out;
    for (const Accepted &a : accepted)
        out.append(a.message);
    return out;
}

// Posts as an AI_AGENT participant of the conversation (LIMIT 1 with no ORDER BY), without
// checkSendable; with no agent nothing is stored and an empty object is returned. No client
// message id is given, so store writes NULL there.
QJsonObject ImService::postAsAgent(
    const QString &conversationId, const QString &messageType, const QString &payloadSchema, const QJsonObject &payload)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT participant_id FROM participants WHERE conversation_id = ? AND "
                                          "participant_type = 'AI_AGENT' LIMIT 1"),
        {conversationId});
    if (!q.next())
        return {};
    SendInput input {conversationId, {}, q.value(0).toString(), {}, messageType, payloadSchema, payload, {}};
    Accepted a;
    {
        Transaction tx(m_db);
        a = store({}, input);
        tx.commit();
    }
    publishAccepted({a});
    return a.message;
}

QJsonObject ImService::fetchMessages(const QString &userNo, const QString &conversationId,
    std::optional<qint64> afterSeq, std::optional<qint64> beforeSeq, int limit)
{
    // Membership is required before anything is read; limit is clamped to 1..100.
    requireMember(conversationId, userNo);
    limit = std::clamp(limit, 1, 100);
    QString sql;
    QVariantList binds {conversationId};
    bool descending = false;
    // With afterSeq the page runs forward from that seq, oldest first; without it, the newest
    // messages below beforeSeq (or the newest overall) are fetched newest first and reversed, so
    // items are always in ascending seq.
    if (afterSeq) {
        sql = QStringLiteral("SELECT message_id FROM messages WHERE conversation_id = ? AND seq > ?");
        binds << *afterSeq;
        if (beforeSeq) {
            sql += QStringLiteral(" AND seq < ?");
            binds << *beforeSeq;
        }
        sql += QStringLiteral(" ORDER BY seq ASC LIMIT ?");
    } else {
        descending = true;
        sql = QStringLiteral("SELECT message_id FROM messages WHERE conversation_id = ?");
        if (beforeSeq) {
            sql += QStringLiteral(" AND seq < ?");
            binds << *beforeSeq;
        }
        sql += QStringLiteral(" ORDER BY seq DESC LIMIT ?");
    }
    // One extra row is fetched to learn whether more remain: limit 20 with 21 rows found gives
    // hasMore and drops the 21st, the row farthest from the starting point in either direction.
    binds << limit + 1;
    QSqlQuery q = m_db.run(sql, binds);
    QStringList idsFound;
    while (q.next())
        idsFound << q.value(0).toString();
    const bool hasMore = idsFound.size() > limit;
    if (hasMore)
        idsFound.removeLast();
    if (descending)
        std::reverse(idsFound.begin(), idsFound.end());
    QJsonArray items;
    for (const QString &id : idsFound)
        items.append(messageById(id));
    QJsonObject page {{QStringLiteral("items"), items}, {QStringLiteral("hasMore"), hasMore}};
    if (hasMore && !items.isEmpty()) {
        // nextCursor is the seq at the far edge of the page: the oldest item when paging back, the
        // newest when paging forward.
        const QJsonObject edge = (descending ? items.first() : items.last()).toObject();
        page.insert(
            QStringLiteral("nextCursor"), QString::number(edge.value(QStringLiteral("conversationSeq")).toInteger()));
    }
    return page;
}

// Only the sender may recall, and only within m_recallWindowMs of server receipt; recalling an
// already recalled message returns it unchanged.
QJsonObject ImService::recall(const QString &userNo, const QString &messageId)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT conversation_id, sender_participant_id, status, received_at "
                                          "FROM messages WHERE message_id = ?"),
        {messageId});
    if (!q.next())
        throw ApiError::notFound(QStringLiteral("No such message"));
    const QString conversationId = q.value(0).toString();
    const Participant me = requireMember(conversationId, userNo);
    if (q.value(1).toString() != me.id)
        throw ApiError(403, codes::NotSender, QStringLiteral("Only the sender can recall a message"));
    if (q.value(2).toString() == QLatin1String("RECALLED"))
        return messageById(messageId);
    const qint64 now = m_clock.nowMs();
    // With a window of 120000 ms, a message received at t and recalled at t+120001 is refused.
    if (now - q.value(3).toLongLong() > m_recallWindowMs)
        throw ApiError(
            400, codes::RecallWindowPassed, QStringLiteral("Messages can only be recalled within 2 minutes"));
    // Payload and preview are wiped and version rises by one; quotes of this message then report
    // RECALLED through quotedState.
    m_db.run(QStringLiteral("UPDATE messages SET status = 'RECALLED', recalled_at = ?, payload = '{}', preview = '', "
                            "version = version + 1 WHERE message_id = ?"),
        {now, messageId});
    const QJsonObject message = messageById(messageId);
    announce(conversationId, QStringLiteral("MESSAGE_RECALLED"), {{QStringLiteral("message"), message}});
    return message;
}

// Read marks only move forward and never past the conversation's last seq: with read_seq 5 and
// last_seq 10, readSeq 20 stores 10 and readSeq 3 keeps 5.
void ImService::markRead(
    const QString &userNo, const QString &conversationId, const QString &participantId, qint64 readSeq)
{
    // Only the caller's own participant can be marked.
    const Participant me = requireMember(conversationId, userNo);
    if (me.id != participantId)
        throw ApiError::forbidden(QStringLiteral("`participantId` is not yours in this conversation"));
    m_db.run(QStringLiteral("UPDATE participants SET read_seq = MAX(read_seq, MIN(?, (SELECT last_seq FROM "
                            "conversations WHERE conversation_id = ?))) WHERE participant_id = ?"),
        {readSeq, conversationId, participantId});
}

} // namespace kelo::devserver
