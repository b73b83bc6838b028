#pragma once

#include "core/records/ConversationRecords.h"
#include "core/records/IslandRecords.h"

#include <QVariantMap>

namespace kelo::i18n {
class I18n;
}

// What one island page of the Missions tab shows, built from the island's group entry and its
// missions record. Row texts by mission:
//
// | Mission                  | Title                                   | Subtitle                      | Action |
// |--------------------------|-----------------------------------------|-------------------------------|---------------------|
// | "DAILY_MUTUAL"           | "You and {name} both say something" or "Both say something" | "Daily · {p}/{t}" | Invite
// when waiting, else Chat | | "PAIR_SUCCESS"           | "Both make it to the island"            | waiting / "Done once
// you're both here" | Invite when waiting, else Chat | | other, `periodKey` ONCE  | its own title | "One-time" | none |
// | other                    | its own title                           | "Daily · {p}/{t}"             | none |
//
// A done mission carries no action; it reads "Claimed on another island" when it paid elsewhere,
// else "+{reward} received".
namespace kelo::features {

struct IslandPageInput {
    core::GroupSummary group;
    std::optional<core::IslandMissions> missions;
};

// { spaceNo, conversationId, title, waiting, partnerName, todayEarned, upForGrabs, streakDays,
//   badge, members, agentAvatar, open: [row], done: [row] }, row = { code, title, subtitle, reward,
//   icon, iconTone, action ("chat" | "invite" | ""), actionLabel, href, doneText }
QVariantMap islandPage(const IslandPageInput &input, const i18n::I18n &i18n);
// The number text without a fraction when it is whole ("12", "2.5").
QString shellNumber(double value);

} // namespace kelo::features
