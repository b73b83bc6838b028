#pragma once

#include "core/records/AuthRecords.h"
#include "core/records/ConversationRecords.h"

#include <QList>
#include <QString>
#include <optional>

// Records the island requests build on the client from island cards.
namespace kelo::spaces {

// Where one island stands in its pairing, for the boarding ticket, the chat and island management.
struct PairStatus {
    QString status; // the card's status, "MATCHED" read as "COMPLETED"; "PENDING" while waiting
    QString spaceNo;
    std::optional<QString> inviteCode;
    std::optional<QString> conversationId; // the island's group conversation, when it has one
    std::optional<QString> myNickname;
    std::optional<QString> myAvatarId;

    friend bool operator==(const PairStatus &, const PairStatus &) = default;
};

// Which island a pair-status request is about. Without either, the first pending island, else the
// first island.
struct PairStatusSelector {
    std::optional<QString> spaceNo;
    std::optional<QString> conversationId;
};

// The card chosen by the selector, or nothing.
std::optional<core::SpaceCard> choosePairStatusCard(
    const QList<core::SpaceCard> &cards, const PairStatusSelector &selector);
PairStatus toPairStatus(const core::SpaceCard &card);

// An island as an entry of the conversation list (the shape of core::groupSummarySchema): members
// are the user, the partners who joined (in card order), then the agent. Nothing for a card
// without a group conversation.
std::optional<core::GroupSummary> toIslandGroup(const core::SpaceCard &card);
QList<core::GroupSummary> toIslandGroups(const QList<core::SpaceCard> &cards);

} // namespace kelo::spaces
