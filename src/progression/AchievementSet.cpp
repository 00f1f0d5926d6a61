/*
 * Finds the player's place in a set by scanning for the first unclaimed tier: claimed, unclaimed,
 * claimed gives index 1.
 */
#include "progression/AchievementSet.h"

namespace Zephyra {

int AchievementSet::CURRENTACHIEVEMENTINDEX() const {
    const int n = static_cast<int>(ACHIEVEMENTS.size());
    for (int i = 0; i < n; ++i)
        if (!ACHIEVEMENTS[static_cast<size_t>(i)].isACHIEVED()) return i;
    return n;
}

bool AchievementSet::isACHIEVEMENTSETCOMPLETE() const {
    return CURRENTACHIEVEMENTINDEX() >= static_cast<int>(ACHIEVEMENTS.size());
}

}  // namespace Zephyra
