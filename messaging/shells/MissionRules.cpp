/*
 * Classifies mission records for display: rewardStatus, when present, decides availability, while
 * being listed as open needs a status other than COMPLETED and no "elsewhere" reward status.
 */
#include "messaging/shells/MissionRules.h"

namespace kelo::messaging {

bool isMissionAvailable(const core::MissionItem &mission)
{
    // rewardStatus overrides status, so a COMPLETED mission marked "AVAILABLE" counts as available
    // even though isMissionOpen lists it under done.
    if (mission.rewardStatus) {
        return *mission.rewardStatus == QLatin1String("AVAILABLE");
    }
    return mission.status != QLatin1String(MISSION_COMPLETED);
}

bool isMissionElsewhere(const core::MissionItem &mission)
{
    return mission.rewardStatus
        && (*mission.rewardStatus == QLatin1String("UNAVAILABLE_ELSEWHERE")
            || *mission.rewardStatus == QLatin1String("GRANTED_ELSEWHERE"));
}

bool isMissionOpen(const core::MissionItem &mission)
{
    return mission.status != QLatin1String(MISSION_COMPLETED) && !isMissionElsewhere(mission);
}

QList<core::MissionItem> openMissions(const QList<core::MissionItem> &missions)
{
    QList<core::MissionItem> out;
    for (const core::MissionItem &m : missions) {
        if (isMissionOpen(m)) {
            out.append(m);
        }
    }
    return out;
}

QList<core::MissionItem> doneMissions(const QList<core::MissionItem> &missions)
{
    QList<core::MissionItem> out;
    for (const core::MissionItem &m : missions) {
        if (!isMissionOpen(m)) {
            out.append(m);
        }
    }
    return out;
}

double upForGrabs(const core::IslandMissions &island)
{
    double sum = 0;
    // Example: rewards 10 marked "AVAILABLE" and 5 marked "GRANTED_ELSEWHERE" sum to 10. Available
    // missions listed under done still count.
    for (const core::MissionItem &m : island.missions) {
        if (isMissionAvailable(m)) {
            sum += m.reward;
        }
    }
    return sum;
}

int availableCount(const core::IslandMissions &island)
{
    int n = 0;
    // This uses the same test as upForGrabs, so the badge count and the sum always describe the
    // same missions.
    for (const core::MissionItem &m : island.missions) {
        n += isMissionAvailable(m) ? 1 : 0;
    }
    return n;
}

} // namespace kelo::messaging
