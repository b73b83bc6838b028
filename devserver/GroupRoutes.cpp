/*
 * Registers the group and invite endpoints on the router. Each invite code is looked up by
 * resolveCode, first in the per-group invite table and then among pending islands, so the preview,
 * link and join routes accept either kind. Joining a pending island's group goes through
 * SpaceService::join, while any other group gets a plain MEMBER participant. Group-scoped routes
 * first pass requireGroup, so the caller must be a member and the conversation a group. The route
 * lambdas hold the database, IM service and space service by reference, so those must outlive the
 * router.
 */
#include "devserver/GroupRoutes.h"

#include "devserver/ApiError.h"
#include "devserver/Database.h"
#include "devserver/HttpRouter.h"
#include "devserver/Ids.h"
#include "devserver/ImService.h"
#include "devserver/JsonInput.h"
#include "devserver/SpaceService.h"

#include <QDateTime>

namespace kelo::devserver {

namespace {
// Upper bound, passed to the JSON readers, for both group names and per-group nicknames.
constexpr int kMaxGroupName = 20;

// Where a code leads: the group conversation, plus the island number when the code belongs to a
// pending island rather than to a plain group invite.
struct Target {
    QString conversationId;
    QString spaceNo; // set when the code is a pending island's
};

std::optional<Target> resolveCode(Database &db, const QString &rawCode)
{
    // Codes are compared trimmed, upper-cased and cut to 16 characters, so " ab12cd " looks up
    // "AB12CD"; group_invites is tried first, so a group invite wins over an island code with the
    // same text.
    const QString code = rawCode.trimmed().toUpper().left(16);
    if (const auto group
        = db.scalar(QStringLiteral("SELECT conversation_id FROM group_invites WHERE code = ?"), {code}))
        return Target {group->toString(), {}};
    // Only islands still PENDING match; once an island has both people, its code no longer
    // resolves here.
    QSqlQuery q = db.run(QStringLiteral("SELECT group_conversation_id, space_no FROM spaces WHERE invite_code = ? AND "
                                        "status = 'PENDING'"),
        {code});
    if (q.next())
        return Target {q.value(0).toString(), q.value(1).toString()};
    return std::nullopt;
}

int memberCount(ImService &im, const QString &conversationId)
{
    return static_cast<int>(im.memberUsers(conversationId).size());
}

// Reads the caller's participant back after the join, so the reply carries the participantId just
// created or the existing one; requireMember fails if the caller is still not a member. accountNo
// repeats the conversation id.
QJsonObject joinResult(ImService &im, const QString &conversationId, const QString &userNo, bool alreadyMember)
{
    const auto me = im.requireMember(conversationId, userNo);
    return {{QStringLiteral("accountNo"), conversationId}, {QStringLiteral("conversationId"), conversationId},
        {QStringLiteral("displayName"), im.conversationTitle(conversationId)}, {QStringLiteral("participantId"), me.id},
        {QStringLiteral("alreadyMember"), alreadyMember}};
}

QJsonObject joinByCode(Database &db, ImService &im, SpaceService &spaces, const QString &code, const QString &userNo,
    const std::optional<QString> &nickname)
{
    const auto target = resolveCode(db, code);
    if (!target)
        throw ApiError(404, codes::InviteCodeUnknown, QStringLiteral("This invitation is not valid"));
    // A caller already in the group gets the same reply with alreadyMember true and nothing is
    // written, so a repeated join changes nothing.
    if (im.participantOfUser(target->conversationId, userNo))
        return joinResult(im, target->conversationId, userNo, true);
    // An island code goes to SpaceService::join with the code as received; joinResult afterwards
    // requires the caller to be a member.
    if (!target->spaceNo.isEmpty()) {
        spaces.join(userNo, code, nickname);
    } else {
        // Name order: the nickname in the body, then the user's stored nickname, then "Member"
        // when the chosen one is empty.
        const QString name
            = nickname.value_or(db.scalar(QStringLiteral("SELECT nickname FROM users WHERE user_no = ?"), {userNo})
                                    .value_or(QString())
                                    .toString());
        im.addParticipant(target->conversationId, QStringLiteral("USER"), userNo,
            name.isEmpty() ? QStringLiteral("Member") : name, {}, QStringLiteral("MEMBER"));
    }
    return joinResult(im, target->conversationId, userNo, false);
}

void requireGroup(ImService &im, const QString &groupId, const QString &userNo)
{
    im.requireMember(groupId, userNo);
    // Membership is checked before the type, so a non-member gets the membership error rather than
    // the not-a-group error.
    if (im.conversationType(groupId) != QLatin1String("GROUP"))
        throw ApiError::badRequest(QStringLiteral("This conversation is not a group"));
}
} // namespace

void addGroupRoutes(HttpRouter &router, Database &db, ImService &im, SpaceService &spaces, const QString &inviteHost)
{
    // Creates a group with the caller as OWNER and an agent under the default agent name. The body
    // may be empty; a missing name becomes "Group", and a caller without a stored nickname is
    // named "Me".
    router.add("POST", QStringLiteral("/api/im/groups"), Access::Signed, [&db, &im](RequestContext &ctx) {
        const JsonInput body = JsonInput::fromBody(ctx.body, true);
        const QString name
            = body.optionalText(QStringLiteral("displayName"), kMaxGroupName).value_or(QStringLiteral("Group"));
        const QString me = db.scalar(QStringLiteral("SELECT nickname FROM users WHERE user_no = ?"), {ctx.user()})
                               .value_or(QString())
                               .toString();
        // The conversation and both participants are written inside one transaction and committed
        // together.
        Transaction tx(db);
        const QString id = im.createConversation(QStringLiteral("GROUP"), {}, name, {ctx.user()});
        const QString creator = im.addParticipant(id, QStringLiteral("USER"), ctx.user(),
            me.isEmpty() ? QStringLiteral("Me") : me, {}, QStringLiteral("OWNER"));
        const QString agent = im.addParticipant(
            id, QStringLiteral("AI_AGENT"), {}, SpaceService::DefaultAgentName, {}, QStringLiteral("AGENT"));
        tx.commit();
        // Both new participant ids are returned alongside the conversation id, which accountNo
        // repeats.
        return Reply::data(QJsonObject {{QStringLiteral("conversationId"), id}, {QStringLiteral("accountNo"), id},
            {QStringLiteral("displayName"), name}, {QStringLiteral("creatorUserNo"), ctx.user()},
            {QStringLiteral("creatorParticipantId"), creator}, {QStringLiteral("agentParticipantId"), agent}});
    });

    // Renames a group; the new name is announced in the conversation as a CONVERSATION_UPDATED
    // event.
    router.add("PATCH", QStringLiteral("/api/im/groups/{id}"), Access::Signed, [&im](RequestContext &ctx) {
        const QString groupId = ctx.param(QStringLiteral("id"));
        requireGroup(im, groupId, ctx.user());
        const JsonInput body = JsonInput::fromBody(ctx.body);
        const QString name = body.requiredText(QStringLiteral("displayName"), kMaxGroupName);
        im.setTitle(groupId, name);
        im.announce(groupId, QStringLiteral("CONVERSATION_UPDATED"), {{QStringLiteral("displayName"), name}});
        return Reply::data(QJsonObject {{QStringLiteral("displayName"), name}});
    });

    router.add(
        "POST", QStringLiteral("/api/im/groups/{id}/my-display-name"), Access::Signed, [&im](RequestContext &ctx) {
            const QString groupId = ctx.param(QStringLiteral("id"));
            requireGroup(im, groupId, ctx.user());
            const JsonInput body = JsonInput::fromBody(ctx.body);
            const QString name = body.requiredText(QStringLiteral("nickname"), kMaxGroupName);
            // Changes only the caller's own participant name in this group, found again through
            // requireMember; the PARTICIPANT_UPDATED event carries no details of the change.
            im.updateParticipant(im.requireMember(groupId, ctx.user()).id, name, std::nullopt);
            im.announce(groupId, QStringLiteral("PARTICIPANT_UPDATED"), {});
            return Reply::data(QJsonObject {{QStringLiteral("displayName"), name}});
        });

    // Returns the group's invite code, creating one only when needed. An island group reuses its
    // island code and is refused with 409 once the island is no longer PENDING; any other group
    // keeps a single code in group_invites, reused on later calls.
    router.add("POST", QStringLiteral("/api/im/groups/{id}/invite-link"), Access::Signed,
        [&db, &im, inviteHost](RequestContext &ctx) {
            const QString groupId = ctx.param(QStringLiteral("id"));
            requireGroup(im, groupId, ctx.user());
            QSqlQuery s = db.run(QStringLiteral("SELECT status, invite_code FROM spaces WHERE "
                                                "group_conversation_id = ?"),
                {groupId});
            QString code;
            if (s.next()) {
                if (s.value(0).toString() != QLatin1String("PENDING"))
                    throw ApiError::conflict(409, QStringLiteral("This island already has both people"));
                code = s.value(1).toString();
            } else if (const auto existing
                = db.scalar(QStringLiteral("SELECT code FROM group_invites WHERE conversation_id = ?"), {groupId})) {
                code = existing->toString();
            } else {
                // Four random bytes give eight upper-case hex digits, which resolveCode's
                // 16-character cut and upper-casing leave unchanged.
                code = ids::randomHex(4).toUpper();
                db.run(QStringLiteral("INSERT INTO group_invites (code, conversation_id, created_by, created_at) "
                                      "VALUES (?, ?, ?, ?)"),
                    {code, groupId, ctx.user(), QDateTime::currentMSecsSinceEpoch()});
            }
            // The link is inviteHost, "/invite/" and the code, the same form for island and plain
            // group codes.
            return Reply::data(QJsonObject {{QStringLiteral("inviteCode"), code},
                {QStringLiteral("inviteUrl"), inviteHost + QStringLiteral("/invite/") + code}});
        });

    // Preview of an invite without joining; the echoed code is trimmed and upper-cased like the
    // lookup.
    router.add("GET", QStringLiteral("/api/im/invites/{code}"), Access::Signed, [&db, &im](RequestContext &ctx) {
        const QString code = ctx.param(QStringLiteral("code"));
        const auto target = resolveCode(db, code);
        if (!target)
            throw ApiError(404, codes::InviteCodeUnknown, QStringLiteral("This invitation is not valid"));
        return Reply::data(QJsonObject {{QStringLiteral("inviteCode"), code.trimmed().toUpper()},
            {QStringLiteral("displayName"), im.conversationTitle(target->conversationId)},
            {QStringLiteral("memberCount"), memberCount(im, target->conversationId)}});
    });

    // Join by invite code; the body may be empty and may carry a nickname of up to 20 characters.
    router.add("POST", QStringLiteral("/api/im/invites/{code}/join"), Access::Signed,
        [&db, &im, &spaces](RequestContext &ctx) {
            const JsonInput body = JsonInput::fromBody(ctx.body, true);
            return Reply::data(joinByCode(db, im, spaces, ctx.param(QStringLiteral("code")), ctx.user(),
                body.optionalText(QStringLiteral("nickname"), kMaxGroupName)));
        });

    router.add("GET", QStringLiteral("/api/im/links/{token}"), Access::Signed, [&db, &im](RequestContext &ctx) {
        const auto target = resolveCode(db, ctx.param(QStringLiteral("token")));
        if (!target)
            throw ApiError(404, codes::InviteCodeUnknown, QStringLiteral("This link is not valid"));
        QString aiName;
        // When several AI_AGENT participants exist, the last one listed names aiName; it stays
        // empty when there is none.
        for (const auto &p : im.participantsOf(target->conversationId)) {
            if (p.type == QLatin1String("AI_AGENT"))
                aiName = p.displayName;
        }
        return Reply::data(QJsonObject {{QStringLiteral("groupName"), im.conversationTitle(target->conversationId)},
            {QStringLiteral("aiName"), aiName},
            {QStringLiteral("memberCount"), memberCount(im, target->conversationId)}});
    });

    // Claiming a link is the same join as the invite route, keyed by the token path segment.
    router.add("POST", QStringLiteral("/api/im/links/{token}/claim"), Access::Signed,
        [&db, &im, &spaces](RequestContext &ctx) {
            const JsonInput body = JsonInput::fromBody(ctx.body, true);
            return Reply::data(joinByCode(db, im, spaces, ctx.param(QStringLiteral("token")), ctx.user(),
                body.optionalText(QStringLiteral("nickname"), kMaxGroupName)));
        });

    // One entry per PENDING island bound to this group; items is empty for a plain group or a
    // completed island.
    router.add("GET", QStringLiteral("/api/im/groups/{id}/pending-links"), Access::Signed,
        [&db, &im, inviteHost](RequestContext &ctx) {
            const QString groupId = ctx.param(QStringLiteral("id"));
            requireGroup(im, groupId, ctx.user());
            QSqlQuery s = db.run(QStringLiteral("SELECT inviter_user_no, partner_nickname, invite_code FROM "
                                                "spaces WHERE group_conversation_id = ? AND status = 'PENDING'"),
                {groupId});
            QJsonArray items;
            while (s.next()) {
                items.append(QJsonObject {{QStringLiteral("userNo"), s.value(0).toString()},
                    {QStringLiteral("nickname"), s.value(1).toString()},
                    {QStringLiteral("linkUrl"), inviteHost + QStringLiteral("/invite/") + s.value(2).toString()}});
            }
            return Reply::data(QJsonObject {{QStringLiteral("items"), items}});
        });

    router.add("POST", QStringLiteral("/api/device/report"), Access::Signed, [](RequestContext &ctx) {
        JsonInput::fromBody(ctx.body, true); // accepted and not kept: push is inert on the desktop
        return Reply::data(QJsonValue::Null);
    });
}

} // namespace kelo::devserver
