/*
 * Picks and reshapes island cards: choosePairStatusCard selects one card by island number, group
 * conversation or pending state, toPairStatus flattens a card for pairing screens, and
 * toIslandGroup builds a conversation-list entry whose participant ids are derived from the island
 * number. Nothing here touches the network or keeps state.
 */
#include "core/spaces/IslandRecords.h"

#include <QtGlobal>
#include <cmath>

namespace kelo::spaces {

namespace {

// A card's unread count as a count: whole and not negative.
qint64 toCount(std::optional<double> value)
{
    // NaN, infinities, zero and negatives all become 0; the cap of 9.0e15 keeps the cast to qint64
    // in range. Example: 3.7 gives 3, -2 gives 0.
    if (!value || !std::isfinite(*value) || *value <= 0) {
        return 0;
    }
    return static_cast<qint64>(std::floor(qMin(*value, 9.0e15)));
}

core::ImParticipantItem personParticipant(const QString &participantId, const core::Person &person)
{
    core::ImParticipantItem item;
    item.participantId = participantId;
    item.participantType = QStringLiteral("USER");
    item.avatar = person.avatarId;
    item.displayName = person.nickname;
    item.personNo = person.personNo;
    return item;
}

} // namespace

std::optional<core::SpaceCard> choosePairStatusCard(
    const QList<core::SpaceCard> &cards, const PairStatusSelector &selector)
{
    // A spaceNo selector wins even when conversationId is also set, and a miss returns nothing
    // instead of falling back to the default choice.
    if (selector.spaceNo) {
        for (const core::SpaceCard &card : cards) {
            if (card.spaceNo == *selector.spaceNo) {
                return card;
            }
        }
        return std::nullopt;
    }
    if (selector.conversationId) {
        for (const core::SpaceCard &card : cards) {
            if (card.group && card.group->conversationId == *selector.conversationId) {
                return card;
            }
        }
        return std::nullopt;
    }
    // Reached only with neither selector field: the first PENDING card in list order, else the
    // first card.
    for (const core::SpaceCard &card : cards) {
        if (card.status == QLatin1String("PENDING")) {
            return card;
        }
    }
    if (cards.isEmpty()) {
        return std::nullopt;
    }
    return cards.constFirst();
}

PairStatus toPairStatus(const core::SpaceCard &card)
{
    PairStatus status;
    // Only MATCHED is renamed; every other status, PENDING included, passes through unchanged.
    status.status = card.status == QLatin1String("MATCHED") ? QStringLiteral("COMPLETED") : card.status;
    status.spaceNo = card.spaceNo;
    status.inviteCode = card.inviteCode;
    if (card.group) {
        status.conversationId = card.group->conversationId;
    }
    status.myNickname = card.myPerson.nickname;
    status.myAvatarId = card.myPerson.avatarId;
    return status;
}

std::optional<core::GroupSummary> toIslandGroup(const core::SpaceCard &card)
{
    if (!card.group) {
        return std::nullopt;
    }
    const core::SpaceConversationSummary &group = *card.group;
    core::GroupSummary entry;
    entry.spaceNo = card.spaceNo;
    entry.conversationId = group.conversationId;
    entry.displayName = group.title.value_or(QString());
    entry.unreadCount = toCount(group.unreadCount);
    entry.lastMessagePreview = group.lastMessagePreview;
    entry.lastMessageAt = group.lastMessageAt;

    QList<core::ImParticipantItem> members;
    // Participant ids come from the island number, not from server ids: island "S1" yields
    // "S1:self", "S1:partner-0" and so on, and "S1:ai".
    members.append(personParticipant(card.spaceNo + QStringLiteral(":self"), card.myPerson));
    // claimedIndex counts only claimed partners, so partners [claimed A, unclaimed B, claimed C]
    // give A as partner-0, C as partner-1 and B's avatar as pendingPartnerAvatar; later unclaimed
    // partners are ignored.
    int claimedIndex = 0;
    bool pendingSeen = false;
    for (const core::Person &partner : card.partners) {
        if (partner.claimed) {
            members.append(
                personParticipant(card.spaceNo + QStringLiteral(":partner-%1").arg(claimedIndex++), partner));
        } else if (!pendingSeen) {
            pendingSeen = true;
            entry.pendingPartnerAvatar = partner.avatarId;
        }
    }
    // The agent member is always appended; without card.agent its avatar and name stay unset.
    core::ImParticipantItem agent;
    agent.participantId = card.spaceNo + QStringLiteral(":ai");
    agent.participantType = QStringLiteral("AI_AGENT");
    if (card.agent) {
        agent.avatar = card.agent->avatar;
        agent.displayName = card.agent->name;
    }
    members.append(agent);
    entry.members = members;

    if (card.directAi) {
        core::GroupSummaryDirectAi directAi;
        directAi.conversationId = card.directAi->conversationId;
        directAi.unreadCount = toCount(card.directAi->unreadCount);
        directAi.lastMessagePreview = card.directAi->lastMessagePreview;
        directAi.lastMessageAt = card.directAi->lastMessageAt;
        entry.directAi = directAi;
    }
    return entry;
}

QList<core::GroupSummary> toIslandGroups(const QList<core::SpaceCard> &cards)
{
    QList<core::GroupSummary> groups;
    for (const core::SpaceCard &card : cards) {
        if (std::optional<core::GroupSummary> group = toIslandGroup(card)) {
            groups.append(std::move(*group));
        }
    }
    return groups;
}

} // namespace kelo::spaces
