#pragma once

#include "core/records/ConversationRecords.h"

#include <QList>
#include <QString>
#include <optional>

// Reading conversation entries: members, waiting islands, unread totals, DM routing.
namespace kelo::messaging {

// The entry's members of type "USER" (none when `members` is absent).
QList<core::ImParticipantItem> userMembers(const core::GroupSummary &entry);
// `members` is present and holds fewer than two "USER" members: the partner has not joined yet.
bool isWaitingIsland(const core::GroupSummary &entry);
// Sum of every entry's unread count plus its DM's (absent counts as 0); 0 for no list.
qint64 computeTotalUnread(const std::optional<QList<core::GroupSummary>> &groups);

// What a push record says about its conversation.
struct PushConversationRef {
    std::optional<QString> conversationType; // "DIRECT_AI", "GROUP", ...
};
// True for "DIRECT_AI", or when the type is not "GROUP" and some entry's DM has this id.
bool isDmConversation(
    const PushConversationRef &push, const QString &conversationId, const QList<core::GroupSummary> &entries);

} // namespace kelo::messaging
