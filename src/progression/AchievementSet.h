#pragma once
#include <vector>

#include "progression/Achievement.h"

namespace Zephyra {

// One row of the achievements list: a counter's tiers, easiest first. Where the player stands is
// derived from the tiers' saved flags each time it is asked.
class AchievementSet {
  public:
    AchievementType TYPE = AchievementType::UNLOCK;  // descriptive: each tier has its own
    std::vector<Achievement> ACHIEVEMENTS;

    // Index of the first tier not yet claimed; the list's length when all are.
    int CURRENTACHIEVEMENTINDEX() const;
    // Every tier claimed (also true for an empty list).
    bool isACHIEVEMENTSETCOMPLETE() const;
};

}  // namespace Zephyra
