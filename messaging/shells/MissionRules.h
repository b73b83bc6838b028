#pragma once

#include "core/records/IslandRecords.h"

#include <QList>

// What the client reads from a mission: whether it can still pay, whether it was paid on another
// island, and where it is listed. The service decides progress and payout; these only classify.
//
// | `status`    | `rewardStatus`          | available | elsewhere | listed under |
// |-------------|-------------------------|-----------|-----------|--------------|
// | not COMPLETED | absent                | yes       | no        | open         |
// | COMPLETED   | absent                  | no        | no        | done         |
// | any         | "AVAILABLE"             | yes       | no        | open unless COMPLETED |
// | any         | "UNAVAILABLE_ELSEWHERE" | no        | yes       | done         |
// | any         | "GRANTED_ELSEWHERE"     | no        | yes       | done         |
namespace kelo::messaging {

inline constexpr char MISSION_COMPLETED[] = "COMPLETED";
inline constexpr char MISSION_ONCE[] = "ONCE";
inline constexpr char MISSION_DAILY_MUTUAL[] = "DAILY_MUTUAL";
inline constexpr char MISSION_PAIR_SUCCESS[] = "PAIR_SUCCESS";

bool isMissionAvailable(const core::MissionItem &mission);
bool isMissionElsewhere(const core::MissionItem &mission);
bool isMissionOpen(const core::MissionItem &mission);
// The missions listed as open and as done, each in the service's order.
QList<core::MissionItem> openMissions(const QList<core::MissionItem> &missions);
QList<core::MissionItem> doneMissions(const QList<core::MissionItem> &missions);
// The rewards of the island's available missions, and how many there are (the selector's badge).
double upForGrabs(const core::IslandMissions &island);
int availableCount(const core::IslandMissions &island);

} // namespace kelo::messaging
