/*
 * Manages islands stored in the spaces and space_members tables and mirrors them into
 * conversations through ImService. An island starts PENDING with an invite code when one user
 * pairs. It becomes MATCHED when a second user joins with that code, and CLOSED with its code
 * cleared when its last member leaves. Methods that change data open a Transaction before their
 * checks and commit at the end. join emits islandMatched after the commit, and the profile updates
 * announce their changes after it. card and cards build the JSON one caller sees from the island
 * row, its members and conversation summaries.
 */
#include "devserver/SpaceService.h"

#include "devserver/ApiError.h"
#include "devserver/Clock.h"
#include "devserver/Database.h"
#include "devserver/Ids.h"
#include "devserver/ImService.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kelo::devserver {

// Accepts "N-1" or "N-2", where N has one or two digits and the "preset:" prefix is optional, and
// returns the other half with the prefix. For example, "3-1" and "preset:3-1" both give
// "preset:3-2". "preset:100-1" or any other text gives an empty string.
QString partnerAvatarOf(const QString &avatarId)
{
    static const QRegularExpression preset(QStringLiteral("^(preset:)?([0-9]{1,2})-([12])$"));
    const auto m = preset.match(avatarId);
    if (!m.hasMatch())
        return {};
    return QStringLiteral("preset:%1-%2").arg(m.captured(2), m.captured(3) == QLatin1String("1") ? "2" : "1");
}

// m_maxIslands caps how many space_members rows one user may have, which is the number of islands
// they belong to.
SpaceService::SpaceService(Database &db, const Clock &clock, ImService &im, int maxIslands, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
    , m_maxIslands(maxIslands)
    , m_im(im)
{
}

int SpaceService::islandCount(const QString &userNo)
{
    // COUNT(*) always yields one row, so the optional from scalar holds a value here.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM space_members WHERE user_no = ?"), {userNo})->toInt();
}

void SpaceService::checkIslandLimit(const QString &userNo)
{
    // Islands of every status with a member row count, pending ones included. With the default of
    // 3, a user already on 3 islands gets a conflict on the next pairing or join.
    if (islandCount(userNo) >= m_maxIslands)
        throw ApiError::conflict(
            codes::IslandLimit, QStringLiteral("You can be on at most %1 islands").arg(m_maxIslands))
            .inChinese(QStringLiteral("最多只能加入 %1 个小岛").arg(m_maxIslands));
}

void SpaceService::requireMembership(const QString &userNo, const QString &spaceNo)
{
    // Unknown islands and islands the user is not on get the same not-found error.
    if (!m_db.scalar(
            QStringLiteral("SELECT 1 FROM space_members WHERE space_no = ? AND user_no = ?"), {spaceNo, userNo}))
        throw ApiError::notFound(QStringLiteral("No such island"));
}

QList<SpaceService::Member> SpaceService::members(const QString &spaceNo)
{
    // Rows are ordered by join time and then by user number, so the inviter comes first. join
    // relies on this order for the group title.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT user_no, nickname, avatar_id FROM space_members WHERE space_no = ? "
                                          "ORDER BY joined_at, user_no"),
        {spaceNo});
    QList<Member> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QString SpaceService::agentName(const QString &spaceNo)
{
    // If the query gives no value, DefaultAgentName is used.
    return m_db.scalar(QStringLiteral("SELECT agent_name FROM spaces WHERE space_no = ?"), {spaceNo})
        .value_or(DefaultAgentName)
        .toString();
}

QString SpaceService::inviteCode(const QString &spaceNo)
{
    // Gives an empty string when nothing is found. The code stays stored after matching and is set
    // to NULL only when the island closes.
    return m_db.scalar(QStringLiteral("SELECT invite_code FROM spaces WHERE space_no = ?"), {spaceNo})
        .value_or(QString())
        .toString();
}

QJsonObject SpaceService::card(const QString &userNo, const QString &spaceNo)
{
    QSqlQuery s
        = m_db.run(QStringLiteral("SELECT status, invite_code, partner_nickname, partner_avatar, "
                                  "group_conversation_id, agent_name, agent_avatar FROM spaces WHERE space_no = ?"),
            {spaceNo});
    // An unknown island yields an empty object.
    if (!s.next())
        return {};
    const QString status = s.value(0).toString();
    // claimed tells a real member from the placeholder partner of a pending island. Empty person
    // number, nickname and avatar are left out of the JSON.
    auto person = [](const QString &personNo, const QString &nickname, const QString &avatar, bool claimed) {
        QJsonObject p {{QStringLiteral("claimed"), claimed}};
        if (!personNo.isEmpty())
            p.insert(QStringLiteral("personNo"), personNo);
        if (!nickname.isEmpty())
            p.insert(QStringLiteral("nickname"), nickname);
        if (!avatar.isEmpty())
            p.insert(QStringLiteral("avatarId"), avatar);
        return p;
    };
    QJsonObject card {{QStringLiteral("spaceNo"), spaceNo}, {QStringLiteral("status"), status}};
    // The invite code is shown only while the island is still waiting for a partner.
    if (status == QLatin1String("PENDING") && !s.value(1).isNull())
        card.insert(QStringLiteral("inviteCode"), s.value(1).toString());
    QJsonArray partners;
    QString directAi;
    // The caller becomes myPerson and also gets their own private agent chat id. Every other
    // member goes into partners.
    for (const Member &m : members(spaceNo)) {
        if (m.userNo == userNo) {
            card.insert(QStringLiteral("myPerson"), person(m.userNo, m.nickname, m.avatarId, true));
            directAi = m_db.scalar(QStringLiteral("SELECT direct_ai_conversation_id FROM space_members WHERE "
                                                  "space_no = ? AND user_no = ?"),
                               {spaceNo, userNo})
                           ->toString();
        } else {
            partners.append(person(m.userNo, m.nickname, m.avatarId, true));
        }
    }
    // A pending island lists an unclaimed partner with no person number, built from the nickname
    // the inviter chose and the partner_avatar stored at pairing.
    if (status == QLatin1String("PENDING"))
        partners.append(person({}, s.value(2).toString(), s.value(3).toString(), false));
    card.insert(QStringLiteral("partners"), partners);
    const QString group = s.value(4).toString();
    // Empty ids are skipped, so an island without a group, or a caller without a private agent
    // chat, gets no such field.
    if (!group.isEmpty())
        card.insert(QStringLiteral("group"), m_im.conversationSummary(group, userNo));
    if (!directAi.isEmpty())
        card.insert(QStringLiteral("directAi"), m_im.conversationSummary(directAi, userNo));
    QJsonObject agent {{QStringLiteral("name"), s.value(5).toString()}};
    if (!s.value(6).isNull())
        agent.insert(QStringLiteral("avatar"), s.value(6).toString());
    card.insert(QStringLiteral("agent"), agent);
    return card;
}

QJsonArray SpaceService::cards(const QString &userNo)
{
    // All island numbers are read into a list before any card is built. Each card then runs its
    // own queries.
    QSqlQuery q = m_db.run(QStringLiteral("SELECT space_no FROM space_members WHERE user_no = ? ORDER BY joined_at, "
                                          "space_no"),
        {userNo});
    QStringList spaces;
    while (q.next())
        spaces << q.value(0).toString();
    QJsonArray out;
    for (const QString &spaceNo : spaces)
        out.append(card(userNo, spaceNo));
    return out;
}

QJsonObject SpaceService::createPairing(const QString &userNo, const QString &selfNickname,
    const std::optional<QString> &partnerNickname, const std::optional<QString> &avatarId)
{
    // The limit check, the code search, the counter update, the inserts and the participant setup
    // all happen before one commit at the end.
    Transaction tx(m_db);
    checkIslandLimit(userNo);
    QString code;
    // Tries up to 50 random codes. A code only has to be unused among PENDING islands, because a
    // matched island's code can no longer be found. If all 50 are taken, a runtime_error is
    // thrown.
    for (int attempt = 0; attempt < 50 && code.isEmpty(); ++attempt) {
        const QString candidate = ids::inviteCode();
        if (!m_db.scalar(
                QStringLiteral("SELECT 1 FROM spaces WHERE invite_code = ? AND status = 'PENDING'"), {candidate}))
            code = candidate;
    }
    if (code.isEmpty())
        throw std::runtime_error("no free invite code");
    const qint64 now = m_clock.nowMs();
    // Island numbers come from the single space_counter row: the current next_no is used and then
    // incremented. For example, next_no 1005 gives island "1005" and leaves 1006.
    const QString spaceNo
        = QString::number(m_db.scalar(QStringLiteral("SELECT next_no FROM space_counter WHERE id = 1"))->toLongLong());
    m_db.run(QStringLiteral("UPDATE space_counter SET next_no = next_no + 1 WHERE id = 1"));
    const QString myAvatar = avatarId.value_or(QString());
    // The group starts with only the inviter. The agent is added below, and the partner is added
    // in join.
    const QString groupId = m_im.createConversation(
        QStringLiteral("GROUP"), spaceNo, QStringLiteral("%1's island").arg(selfNickname), {userNo});
    // partner_avatar stores the other half of the inviter's preset avatar, or an empty string if
    // the avatar is not a preset. The agent starts as DefaultAgentName.
    m_db.run(QStringLiteral("INSERT INTO spaces (space_no, status, invite_code, inviter_user_no, partner_nickname, "
                            "partner_avatar, group_conversation_id, agent_name, created_at) "
                            "VALUES (?, 'PENDING', ?, ?, ?, ?, ?, ?, ?)"),
        {spaceNo, code, userNo, partnerNickname ? QVariant(*partnerNickname) : QVariant(), partnerAvatarOf(myAvatar),
            groupId, DefaultAgentName, now});
    // An empty avatar is stored as NULL, so preview and card leave it out.
    m_db.run(QStringLiteral("INSERT INTO space_members (space_no, user_no, nickname, avatar_id, joined_at) "
                            "VALUES (?, ?, ?, ?, ?)"),
        {spaceNo, userNo, selfNickname, myAvatar.isEmpty() ? QVariant() : QVariant(myAvatar), now});
    m_im.addParticipant(groupId, QStringLiteral("USER"), userNo, selfNickname, myAvatar, QStringLiteral("OWNER"));
    m_im.addParticipant(groupId, QStringLiteral("AI_AGENT"), {}, DefaultAgentName, {}, QStringLiteral("AGENT"));
    tx.commit();
    // establishedAt is the creation time as a UTC ISO string with milliseconds.
    return {{QStringLiteral("spaceNo"), spaceNo}, {QStringLiteral("inviteCode"), code},
        {QStringLiteral("status"), QStringLiteral("PENDING")}, {QStringLiteral("conversationId"), groupId},
        {QStringLiteral("establishedAt"), QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs)}};
}

QJsonObject SpaceService::preview(const QString &inviteCode)
{
    // Joins the pending island to its inviter's member row to get the inviter's nickname and
    // avatar. The code is trimmed and upper-cased first, so " ab12 " finds "AB12".
    QSqlQuery q = m_db.run(QStringLiteral("SELECT m.nickname, m.avatar_id FROM spaces s JOIN space_members m ON "
                                          "m.space_no = s.space_no AND m.user_no = s.inviter_user_no "
                                          "WHERE s.invite_code = ? AND s.status = 'PENDING'"),
        {inviteCode.trimmed().toUpper()});
    // Unknown, matched and closed codes all give the same 404.
    if (!q.next())
        throw ApiError(404, codes::InviteCodeUnknown, QStringLiteral("No island is waiting for this code"))
            .inChinese(QStringLiteral("邀请码无效或已使用"));
    QJsonObject out {{QStringLiteral("inviterDisplayName"), q.value(0).toString()}};
    if (!q.value(1).isNull())
        out.insert(QStringLiteral("inviterAvatarId"), q.value(1).toString());
    return out;
}

QJsonObject SpaceService::join(const QString &userNo, const QString &inviteCode, const std::optional<QString> &nickname)
{
    Transaction tx(m_db);
    QSqlQuery q = m_db.run(QStringLiteral("SELECT space_no, inviter_user_no, partner_nickname, partner_avatar, "
                                          "group_conversation_id FROM spaces WHERE invite_code = ? AND status = "
                                          "'PENDING'"),
        {inviteCode.trimmed().toUpper()});
    if (!q.next())
        throw ApiError(404, codes::InviteCodeUnknown, QStringLiteral("No island is waiting for this code"))
            .inChinese(QStringLiteral("邀请码无效或已使用"));
    const QString spaceNo = q.value(0).toString();
    // The inviter cannot join their own island. This is checked before the island limit, so the
    // inviter gets this error rather than a limit conflict.
    if (q.value(1).toString() == userNo)
        throw ApiError::conflict(
            codes::OwnIsland, QStringLiteral("This is your own island; send the code to your partner"))
            .inChinese(QStringLiteral("这是你自己的小岛，把邀请码发给 TA 吧"));
    checkIslandLimit(userNo);
    // An explicit nickname wins. Otherwise the nickname the inviter chose for the partner is used,
    // or "Partner" if none was set.
    const QString displayName
        = nickname.value_or(q.value(2).toString().isEmpty() ? QStringLiteral("Partner") : q.value(2).toString());
    // The joiner takes the avatar set aside for the partner at pairing time, which may be empty.
    const QString avatar = q.value(3).toString();
    const QString groupId = q.value(4).toString();
    const qint64 now = m_clock.nowMs();
    // Once the status is MATCHED, preview and join no longer find this code.
    m_db.run(QStringLiteral("UPDATE spaces SET status = 'MATCHED', matched_at = ? WHERE space_no = ?"), {now, spaceNo});
    m_db.run(QStringLiteral("INSERT INTO space_members (space_no, user_no, nickname, avatar_id, joined_at) "
                            "VALUES (?, ?, ?, ?, ?)"),
        {spaceNo, userNo, displayName, avatar.isEmpty() ? QVariant() : QVariant(avatar), now});
    m_im.addParticipant(groupId, QStringLiteral("USER"), userNo, displayName, avatar, QStringLiteral("MEMBER"));
    // The title joins the first member's nickname (the inviter, by join order) with the joiner's
    // name, for example "Ann & Bo".
    m_im.setTitle(groupId, QStringLiteral("%1 & %2").arg(members(spaceNo).first().nickname, displayName));
    tx.commit();
    // The signal is emitted after the commit, so listeners find the match already stored.
    emit islandMatched(spaceNo, groupId);
    QJsonObject out {{QStringLiteral("spaceNo"), spaceNo}, {QStringLiteral("conversationId"), groupId},
        {QStringLiteral("displayName"), displayName}};
    if (!avatar.isEmpty())
        out.insert(QStringLiteral("avatarId"), avatar);
    return out;
}

void SpaceService::leave(const QString &userNo, const QString &spaceNo)
{
    Transaction tx(m_db);
    requireMembership(userNo, spaceNo);
    QSqlQuery s = m_db.run(QStringLiteral("SELECT group_conversation_id FROM spaces WHERE space_no = ?"), {spaceNo});
    s.next();
    const QString groupId = s.value(0).toString();
    const QString directAi = m_db.scalar(QStringLiteral("SELECT direct_ai_conversation_id FROM space_members WHERE "
                                                        "space_no = ? AND user_no = ?"),
                                     {spaceNo, userNo})
                                 ->toString();
    // The leaving member's private agent chat is deleted. The group conversation is kept while
    // anyone remains and only loses this user.
    if (!directAi.isEmpty())
        m_im.deleteConversation(directAi);
    m_db.run(QStringLiteral("DELETE FROM space_members WHERE space_no = ? AND user_no = ?"), {spaceNo, userNo});
    if (!groupId.isEmpty())
        m_im.removeUser(groupId, userNo);
    // Counts the members left after the delete. When the second member of a matched island leaves,
    // this is 0 and the island closes.
    const int remaining
        = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM space_members WHERE space_no = ?"), {spaceNo})->toInt();
    if (remaining == 0) {
        // A pending island's code is void from now on; an empty island is closed with its group.
        m_db.run(
            QStringLiteral("UPDATE spaces SET status = 'CLOSED', invite_code = NULL WHERE space_no = ?"), {spaceNo});
        if (!groupId.isEmpty())
            m_im.deleteConversation(groupId);
    }
    tx.commit();
}

// Island numbers are collected first because each leave deletes from space_members. Each leave
// runs in its own transaction.
void SpaceService::leaveAll(const QString &userNo)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT space_no FROM space_members WHERE user_no = ?"), {userNo});
    QStringList spaces;
    while (q.next())
        spaces << q.value(0).toString();
    for (const QString &spaceNo : spaces)
        leave(userNo, spaceNo);
}

// Returns the existing private chat id if there is one. Otherwise it creates a DIRECT_AI
// conversation with the member and the agent, using the island's current agent name and avatar,
// and stores its id on the member row. Calling it twice gives the same id.
QJsonObject SpaceService::createDirectAi(const QString &userNo, const QString &spaceNo)
{
    Transaction tx(m_db);
    requireMembership(userNo, spaceNo);
    QSqlQuery q = m_db.run(QStringLiteral("SELECT direct_ai_conversation_id, nickname, avatar_id FROM space_members "
                                          "WHERE space_no = ? AND user_no = ?"),
        {spaceNo, userNo});
    q.next();
    QString id = q.value(0).toString();
    if (id.isEmpty()) {
        const QString agent = agentName(spaceNo);
        const QString agentAvatar
            = m_db.scalar(QStringLiteral("SELECT agent_avatar FROM spaces WHERE space_no = ?"), {spaceNo})->toString();
        id = m_im.createConversation(QStringLiteral("DIRECT_AI"), spaceNo, agent, {userNo});
        m_im.addParticipant(
            id, QStringLiteral("USER"), userNo, q.value(1).toString(), q.value(2).toString(), QStringLiteral("OWNER"));
        m_im.addParticipant(id, QStringLiteral("AI_AGENT"), {}, agent, agentAvatar, QStringLiteral("AGENT"));
        m_db.run(QStringLiteral("UPDATE space_members SET direct_ai_conversation_id = ? WHERE space_no = ? AND "
                                "user_no = ?"),
            {id, spaceNo, userNo});
    }
    tx.commit();
    return {{QStringLiteral("conversationId"), id}};
}

void SpaceService::updateMyProfile(const QString &userNo, const QString &spaceNo,
    const std::optional<QString> &nickname, const std::optional<QString> &avatar)
{
    Transaction tx(m_db);
    requireMembership(userNo, spaceNo);
    // Only fields that were sent are changed, first in space_members and then in the caller's
    // participant rows in every conversation of this island.
    if (nickname)
        m_db.run(QStringLiteral("UPDATE space_members SET nickname = ? WHERE space_no = ? AND user_no = ?"),
            {*nickname, spaceNo, userNo});
    if (avatar)
        m_db.run(QStringLiteral("UPDATE space_members SET avatar_id = ? WHERE space_no = ? AND user_no = ?"),
            {*avatar, spaceNo, userNo});
    QSqlQuery q = m_db.run(QStringLiteral("SELECT p.participant_id, p.conversation_id FROM participants p JOIN "
                                          "conversations c ON c.conversation_id = p.conversation_id WHERE "
                                          "c.space_no = ? AND p.user_no = ?"),
        {spaceNo, userNo});
    QStringList conversations;
    while (q.next()) {
        m_im.updateParticipant(q.value(0).toString(), nickname, avatar);
        conversations << q.value(1).toString();
    }
    // Announcements go out only after the commit, so clients that react to PARTICIPANT_UPDATED
    // read the new profile.
    tx.commit();
    for (const QString &c : conversations)
        m_im.announce(c, QStringLiteral("PARTICIPANT_UPDATED"), {});
}

// Any member may change the agent's profile. The change goes to the island row and to the agent
// participant in every conversation of the island, including each member's private chat.
void SpaceService::updateAgentProfile(const QString &userNo, const QString &spaceNo, const std::optional<QString> &name,
    const std::optional<QString> &avatar)
{
    Transaction tx(m_db);
    requireMembership(userNo, spaceNo);
    if (name)
        m_db.run(QStringLiteral("UPDATE spaces SET agent_name = ? WHERE space_no = ?"), {*name, spaceNo});
    if (avatar)
        m_db.run(QStringLiteral("UPDATE spaces SET agent_avatar = ? WHERE space_no = ?"), {*avatar, spaceNo});
    QSqlQuery q = m_db.run(QStringLiteral("SELECT p.participant_id, p.conversation_id FROM participants p JOIN "
                                          "conversations c ON c.conversation_id = p.conversation_id WHERE "
                                          "c.space_no = ? AND p.participant_type = 'AI_AGENT'"),
        {spaceNo});
    QStringList conversations;
    while (q.next()) {
        m_im.updateParticipant(q.value(0).toString(), name, avatar);
        conversations << q.value(1).toString();
    }
    tx.commit();
    for (const QString &c : conversations)
        m_im.announce(c, QStringLiteral("PARTICIPANT_UPDATED"), {});
}

} // namespace kelo::devserver
