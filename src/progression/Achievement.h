#pragma once
#include <string>
#include <vector>

#include "engine/SaveStore.h"
#include "progression/AchievementType.h"

namespace Zephyra {

// One tier of an achievement set as the data table gives it.
struct AchievementSpec {
    std::string record;  // the record's own name; forms its saved keys, so unique
    float ID = 0;        // its text form names the list item that shows the tier
    AchievementType TYPE = AchievementType::UNLOCK;
    std::string NAME;
    std::string DESCRIPTION;
    float TARGET = 1;  // counter value that completes the tier
    float REWARD = 0;  // seconds of board income paid on a claim
};

// One row of the achievements list as the data table gives it: the tiers, easiest first.
struct AchievementSetSpec {
    AchievementType TYPE = AchievementType::UNLOCK;
    std::vector<AchievementSpec> ACHIEVEMENTS;
};

// One tier. Its two flags live in the store ("isAchievement" + record name + "Achieved" /
// "Reported", 1 for true) and are read afresh on every get; nothing is kept here but the keys.
class Achievement {
  public:
    // Keeps a reference to `store`, which must outlive the record.
    Achievement(engine::SaveStore& store, AchievementSpec spec);

    const std::string& name() const { return spec_.record; }
    float ID() const { return spec_.ID; }
    AchievementType TYPE() const { return spec_.TYPE; }
    const std::string& NAME() const { return spec_.NAME; }
    const std::string& DESCRIPTION() const { return spec_.DESCRIPTION; }
    float TARGET() const { return spec_.TARGET; }
    float REWARD() const { return spec_.REWARD; }

    // The reward has been claimed.
    bool isACHIEVED() const;
    void setIsACHIEVED(bool v);
    // The popup announcing the tier has been shown.
    bool isREPORTED() const;
    void setIsREPORTED(bool v);

    const std::string& achievedKey() const { return achievedKey_; }
    const std::string& reportedKey() const { return reportedKey_; }

  private:
    engine::SaveStore* store_;
    AchievementSpec spec_;
    std::string achievedKey_, reportedKey_;
};

// Plain decimal text of a counter, target or ID: whole values without a fractional part ("12",
// "50"), others with up to six decimals and no trailing zeros ("2.5").
std::string achievementNumberText(double v);

}  // namespace Zephyra
