/*
 * Reads conversation summaries: picks out members of type USER, derives the waiting state and the
 * unread total from them, and decides whether a push belongs to a DM.
 */
#include "messaging/ConversationHelpers.h"

#include "core/ServiceContract.h"

namespace kelo::messaging {

QList<core::ImParticipantItem> userMembers(const core::GroupSummary &entry)
{
    QList<core::ImParticipantItem> users;
    if (!entry.members) {
        return users;
    }
    for (const auto &member : *entry.members) {
        if (member.participantType == QLatin1String(core::PARTICIPANT_TYPE_USER)) {
            users.append(member);
        }
    }
    return users;
}

bool isWaitingIsland(const core::GroupSummary &entry)
{
    // An entry whose members are absent is never waiting, even though userMembers returns an empty
    // list for it.
    return entry.members.has_value() && userMembers(entry).size() < 2;
}

qint64 computeTotalUnread(const std::optional<QList<core::GroupSummary>> &groups)
{
    qint64 total = 0;
    if (!groups) {
        return total;
    }
    for (const auto &entry : *groups) {
        total += entry.unreadCount;
        if (entry.directAi) {
            // A DM's unread count adds to the total next to its island's own count.
            total += entry.directAi->unreadCount.value_or(0);
        }
    }
    return total;
}

bool isDmConversation(
    const PushConversationRef &push, const QString &conversationId, const QList<core::GroupSummary> &entries)
{
    const QString type = push.conversationType.value_or(QString());
    // An explicit type decides on its own: "GROUP" gives false even when some entry's DM has this
    // id. The entries are scanned only for an absent or other type.
    if (type == u"DIRECT_AI") {
        return true;
    }
    if (type == u"GROUP") {
        return false;
    }
    for (const auto &entry : entries) {
        if (entry.directAi && entry.directAi->conversationId == conversationId) {
            return true;
        }
    }
    return false;
}

} // namespace kelo::messaging
