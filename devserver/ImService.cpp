// Conversations and participants. Messages are in ImMessages.cpp.
#include "devserver/ImService.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/Ids.h"
#include "devserver/RealtimeHub.h"

namespace kelo::devserver {

namespace {
// Column order here must match the indexes 0..7 that participantFrom reads.
const QString kParticipantColumns = QStringLiteral(
    "participant_id, conversation_id, participant_type, user_no, display_name, avatar, role, read_seq");

// Builds a Participant by position from a row selected with kParticipantColumns; read_seq at index
// 7 becomes the readSeq integer.
ImService::Participant participantFrom(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
        q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toLongLong()};
}
} // namespace

// The database, clock and event sink are held by reference and must outlive the service; the
// recall window is kept in milliseconds.
ImService::ImService(Database &db, const Clock &clock, EventSink &events, qint64 recallWindowMs, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
    , m_events(events)
    , m_recallWindowMs(recallWindowMs)
{
}

// The new conversation starts at last_seq 0, and an empty spaceNo is stored as NULL. The creation
// event goes to the caller-supplied notifyUsers, because the conversation has no participants yet.
QString ImService::createConversation(
    const QString &type, const QString &spaceNo, const QString &title, const QStringList &notifyUsers)
{
    const QString id = ids::conversationId();
    const qint64 now = m_clock.nowMs();
    m_db.run(QStringLiteral("INSERT INTO conversations (conversation_id, type, space_no, title, last_seq, created_at, "
                            "updated_at) VALUES (?, ?, ?, ?, 0, ?, ?)"),
        {id, type, spaceNo.isEmpty() ? QVariant() : QVariant(spaceNo), title, now, now});
    m_events.publish(notifyUsers, QStringLiteral("CONVERSATION_CREATED"), id,
        {{QStringLiteral("conversationId"), id}, {QStringLiteral("conversationType"), type}});
    return id;
}

// A missing conversation row yields a last_seq of 0, so the newcomer's read_seq is 0. Empty userNo
// and avatar are stored as NULL.
QString ImService::addParticipant(const QString &conversationId, const QString &type, const QString &userNo,
    const QString &displayName, const QString &avatar, const QString &role)
{
    const QString id = ids::participantId();
    const qint64 lastSeq
        = m_db.scalar(QStringLiteral("SELECT last_seq FROM conversations WHERE conversation_id = ?"), {conversationId})
              .value_or(0)
              .toLongLong();
    // A newcomer starts with everything before them read.
    m_db.run(QStringLiteral("INSERT INTO participants (participant_id, conversation_id, participant_type, user_no, "
                            "display_name, avatar, role, read_seq, joined_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, conversationId, type, userNo.isEmpty() ? QVariant() : QVariant(userNo), displayName,
            avatar.isEmpty() ? QVariant() : QVariant(avatar), role, lastSeq, m_clock.nowMs()});
    Participant p {id, conversationId, type, userNo, displayName, avatar, role, lastSeq};
    // The announcement runs after the insert, so memberUsers already includes the new participant
    // and they receive their own PARTICIPANT_ADDED event.
    announce(
        conversationId, QStringLiteral("PARTICIPANT_ADDED"), {{QStringLiteral("participant"), participantJson(p)}});
    return id;
}

// Returns quietly when the user is not a participant. The member list is taken before the delete,
// so the leaving user also receives PARTICIPANT_LEFT.
void ImService::removeUser(const QString &conversationId, const QString &userNo)
{
    const auto p = participantOfUser(conversationId, userNo);
    if (!p)
        return;
    const QStringList before = memberUsers(conversationId);
    m_db.run(QStringLiteral("DELETE FROM participants WHERE participant_id = ?"), {p->id});
    m_events.publish(
        before, QStringLiteral("PARTICIPANT_LEFT"), conversationId, {{QStringLiteral("participantId"), p->id}});
}

void ImService::deleteConversation(const QString &conversationId)
{
    // Members must be read first because their participant rows are deleted below; the event then
    // reaches everyone who was in the conversation.
    const QStringList members = memberUsers(conversationId);
    m_db.run(QStringLiteral("DELETE FROM messages WHERE conversation_id = ?"), {conversationId});
    m_db.run(QStringLiteral("DELETE FROM participants WHERE conversation_id = ?"), {conversationId});
    m_db.run(QStringLiteral("DELETE FROM group_invites WHERE conversation_id = ?"), {conversationId});
    m_db.run(QStringLiteral("DELETE FROM conversations WHERE conversation_id = ?"), {conversationId});
    m_events.publish(
        members, QStringLiteral("PARTICIPANT_LEFT"), conversationId, {{QStringLiteral("conversationDeleted"), true}});
}

// Only supplied fields are written; an empty string is stored as is rather than as NULL. No event
// is published and updated_at is left unchanged.
void ImService::updateParticipant(
    const QString &participantId, const std::optional<QString> &displayName, const std::optional<QString> &avatar)
{
    if (displayName)
        m_db.run(QStringLiteral("UPDATE participants SET display_name = ? WHERE participant_id = ?"),
            {*displayName, participantId});
    if (avatar)
        m_db.run(
            QStringLiteral("UPDATE participants SET avatar = ? WHERE participant_id = ?"), {*avatar, participantId});
}

void ImService::setTitle(const QString &conversationId, const QString &title)
{
    // Bumping updated_at moves the conversation up in inbox, which sorts by updated_at descending.
    m_db.run(QStringLiteral("UPDATE conversations SET title = ?, updated_at = ? WHERE conversation_id = ?"),
        {title, m_clock.nowMs(), conversationId});
}

QStringList ImService::memberUsers(const QString &conversationId)
{
    // Participants whose user_no is NULL are skipped, so only rows tied to a user are returned as
    // event recipients.
    QSqlQuery q
        = m_db.run(QStringLiteral("SELECT user_no FROM participants WHERE conversation_id = ? AND user_no IS NOT NULL"),
            {conversationId});
    QStringList users;
    while (q.next())
        users << q.value(0).toString();
    return users;
}

QList<ImService::Participant> ImService::participantsOf(const QString &conversationId)
{
    // participant_type sorts descending, so with the types "USER" and "AI_AGENT" the user rows
    // come first. Within each type rows follow joining time, with participant_id breaking ties.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT %1 FROM participants WHERE conversation_id = ? "
                                          "ORDER BY participant_type DESC, joined_at, participant_id")
                               .arg(kParticipantColumns),
        {conversationId});
    QList<Participant> out;
    while (q.next())
        out << participantFrom(q);
    return out;
}

std::optional<ImService::Participant> ImService::participantOfUser(const QString &conversationId, const QString &userNo)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT %1 FROM participants WHERE conversation_id = ? AND user_no = ?")
                               .arg(kParticipantColumns),
        {conversationId, userNo});
    if (!q.next())
        return std::nullopt;
    return participantFrom(q);
}

// A missing conversation and a conversation the caller is not in both raise the same 404.
ImService::Participant ImService::requireMember(const QString &conversationId, const QString &userNo)
{
    auto p = participantOfUser(conversationId, userNo);
    if (!p)
        throw ApiError::notFound(QStringLiteral("No such conversation"));
    return *p;
}

QString ImService::conversationType(const QString &conversationId)
{
    // Returns an empty string when no conversation has that id.
    return m_db.scalar(QStringLiteral("SELECT type FROM conversations WHERE conversation_id = ?"), {conversationId})
        .value_or(QString())
        .toString();
}

QString ImService::conversationTitle(const QString &conversationId)
{
    return m_db.scalar(QStringLiteral("SELECT title FROM conversations WHERE conversation_id = ?"), {conversationId})
        .value_or(QString())
        .toString();
}

// Builds the per-user conversation card: the title, the caller's unread count and, when any
// message exists, the newest message's preview, time, seq and id.
QJsonObject ImService::conversationSummary(const QString &conversationId, const QString &userNo)
{
    QJsonObject summary {{QStringLiteral("conversationId"), conversationId},
        {QStringLiteral("title"), conversationTitle(conversationId)}};
    const auto me = participantOfUser(conversationId, userNo);
    qint64 unread = 0;
    if (me) {
        // Counts messages after the caller's read_seq that are not recalled and not sent by the
        // caller; messages with no sender participant count. For example, with readSeq 10 and
        // messages 11 to 14, where 12 is recalled and 13 is the caller's own, the count is 2. A
        // non-member gets 0.
        unread = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM messages WHERE conversation_id = ? AND seq > ? "
                                            "AND status != 'RECALLED' AND (sender_participant_id IS NULL OR "
                                            "sender_participant_id != ?)"),
                         {conversationId, me->readSeq, me->id})
                     ->toLongLong();
    }
    summary.insert(QStringLiteral("unreadCount"), unread);
    // The newest message is taken by highest seq regardless of status, so a recalled message can
    // still supply the preview.
    QSqlQuery last = m_db.run(QStringLiteral("SELECT preview, received_at, seq, message_id FROM messages "
                                             "WHERE conversation_id = ? ORDER BY seq DESC LIMIT 1"),
        {conversationId});
    if (last.next()) {
        summary.insert(QStringLiteral("lastMessagePreview"), last.value(0).toString());
        summary.insert(QStringLiteral("lastMessageAt"), isoTime(last.value(1).toLongLong()));
        summary.insert(QStringLiteral("lastMessageSeq"), last.value(2).toLongLong());
        summary.insert(QStringLiteral("lastMessageId"), last.value(3).toString());
    }
    return summary;
}

void ImService::announce(const QString &conversationId, const QString &eventType, const QJsonObject &payload)
{
    // Recipients are the conversation's current user members at the moment of the call.
    m_events.publish(memberUsers(conversationId), eventType, conversationId, payload);
}

QJsonObject ImService::participantJson(const Participant &p)
{
    // The role, personNo (taken from userNo) and avatar keys are left out when their values are
    // empty.
    QJsonObject o {{QStringLiteral("participantId"), p.id}, {QStringLiteral("participantType"), p.type},
        {QStringLiteral("displayName"), p.displayName}};
    if (!p.role.isEmpty())
        o.insert(QStringLiteral("role"), p.role);
    if (!p.userNo.isEmpty())
        o.insert(QStringLiteral("personNo"), p.userNo);
    if (!p.avatar.isEmpty())
        o.insert(QStringLiteral("avatar"), p.avatar);
    return o;
}

QJsonObject ImService::participantList(const QString &userNo, const QString &conversationId)
{
    // The membership check runs first, so a non-member gets a 404 before any participant is
    // listed.
    const Participant me = requireMember(conversationId, userNo);
    QJsonArray list;
    for (const Participant &p : participantsOf(conversationId))
        list.append(participantJson(p));
    return {{QStringLiteral("myParticipantId"), me.id}, {QStringLiteral("participants"), list}};
}

QString ImService::upsertEndpoint(
    const QString &userNo, const QString &installId, const QString &clientType, const QString &fingerprint)
{
    const qint64 now = m_clock.nowMs();
    // An endpoint is identified by the pair of user and installId: a repeat call keeps the
    // existing id and overwrites client type, fingerprint and updated_at, while a first call
    // creates a new id.
    if (const auto existing
        = m_db.scalar(QStringLiteral("SELECT endpoint_id FROM endpoints WHERE user_no = ? AND install_id = ?"),
            {userNo, installId})) {
        m_db.run(QStringLiteral("UPDATE endpoints SET client_type = ?, device_fingerprint = ?, updated_at = ? "
                                "WHERE endpoint_id = ?"),
            {clientType, fingerprint, now, *existing});
        return existing->toString();
    }
    const QString id = ids::endpointId();
    m_db.run(QStringLiteral("INSERT INTO endpoints (endpoint_id, user_no, install_id, client_type, "
                            "device_fingerprint, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
        {id, userNo, installId, clientType, fingerprint, now});
    return id;
}

QJsonArray ImService::inbox(const QString &userNo)
{
    // Lists every conversation the user participates in, newest updated_at first, with the
    // conversation id breaking ties.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT c.conversation_id, c.type, c.updated_at FROM conversations c "
                                          "JOIN participants p ON p.conversation_id = c.conversation_id "
                                          "WHERE p.user_no = ? ORDER BY c.updated_at DESC, c.conversation_id"),
        {userNo});
    QList<std::tuple<QString, QString, qint64>> rows;
    // All rows are read out before conversationSummary issues its own queries for each
    // conversation.
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    QJsonArray items;
    for (const auto &[id, type, updatedAt] : rows) {
        QJsonObject item = conversationSummary(id, userNo);
        // The inbox entry drops lastMessageAt from the summary and reports updatedAt instead;
        // pinned and archived are always false here.
        item.remove(QStringLiteral("lastMessageAt"));
        item.insert(QStringLiteral("conversationType"), type);
        item.insert(QStringLiteral("pinned"), false);
        item.insert(QStringLiteral("archived"), false);
        item.insert(QStringLiteral("updatedAt"), isoTime(updatedAt));
        items.append(item);
    }
    return items;
}

} // namespace kelo::devserver
