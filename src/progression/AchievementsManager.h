#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "progression/AchievementSet.h"

namespace Zephyra {

// Achievements: seven counters in the store (kites bought, merges, crates opened, ...) each feed
// one set of tiers. A tier whose counter reaches its target is announced once by a popup, counted
// on the achievements button's badge and can be claimed in the list for coins worth REWARD
// seconds of the board's income. Everything is read from the store at each use; the list is
// rebuilt after every claim.
class AchievementsManager final : public engine::Component {
  public:
    using Prefab = std::function<engine::GameObject*(engine::Scene&, engine::GameObject* parent)>;

    static inline engine::InstanceSlot<AchievementsManager> instance;

    // The counters' keys and the values they read before the first event.
    static constexpr const char* kItemsBought = "ACH_DATA_ITEMSBOUGHT";
    static constexpr const char* kMerges = "ACH_DATA_MERGES";
    static constexpr const char* kCratesOpened = "ACH_DATA_CRATESOPENED";
    static constexpr const char* kMysteriesOpened = "ACH_DATA_MYSTERIESOPENED";
    static constexpr const char* kLevelReached = "ACH_DATA_LEVELREACHED";
    static constexpr const char* kTaps = "ACH_DATA_TAPS";
    static constexpr const char* kItemsUnlocked = "ACH_DATA_ITEMSUNLOCKED";
    // The list is first built this long after the scene opens.
    static constexpr float kFirstBuildSeconds = 0.5f;

    // The sets by list position; positions 0..6 are the counters' types, in their order.
    std::vector<AchievementSet> achievementSets;
    // One list item; its children are found by name (see the content builder).
    Prefab achievementItemTemplate;
    engine::Handle<engine::GameObject> gridRoot;  // parent of the list items
    // Sprite names: the reward button's face when claimable, not yet, and for a finished set.
    std::string rewardClaim, rewardNotAvailble, achievementSetComplete;
    // Ribbons for tiers 1, 2 and 3 (the third also for a finished set); the star faces.
    std::string ribbon1, ribbon2, ribbon3;
    std::string starGrey, starGold;
    // The main screen's button to the list; its first child is the badge, whose first child
    // holds the badge's number.
    engine::Handle<engine::GameObject> achievementsButton;

    // Counts one event of `type`, announces tiers newly reached and refreshes the badge and the
    // button. A type outside the seven changes no counter but still refreshes.
    void IncrementAchievementEvent(AchievementType type);
    // Sets whose current tier is reached; announces those not yet announced.
    int GetRewardsAvailable();
    bool IsAchievementProgressCompleted(const Achievement& a);
    // Fills an item's progress label and bar for `a`.
    void SetProgress(const Achievement& a, engine::GameObject* item);
    // Shows the button (above level 1) with its badge, or hides it.
    void CaterAchivementsButton();
    // Rebuilds the list after `p_waitTime` seconds (0: on the next frame).
    engine::Routine CreateAchievementItems(float p_waitTime);
    void AchivementsManagerWorker();

    // The counter of `type`; a counter read for the first time is written with its default.
    // 0 for a type outside the seven.
    int32_t counter(AchievementType type);
    void setCounter(AchievementType type, int32_t value);
    // Key and first value of a counter; null key for a type outside the seven.
    static const char* counterKey(AchievementType type);
    static int32_t counterDefault(AchievementType type);

    // Debug actions for the maintenance buttons: many events of one kind at once.
    void DummyButton_IncrementBuy();
    void DummyButton_IncrementMerge();
    void DummyButton_IncrementOpenCrate();
    void DummyButton_IncrementOpenMystery();
    void DummyButton_IncrementOpenReach();
    void DummyButton_IncrementOpenTap();
    void DummyButton_IncrementOpenUnlock();

    // IncrementAchievementEvent on the scene's manager; nothing while there is none.
    static void Count(AchievementType type) {
        if (AchievementsManager* m = instance.get()) m->IncrementAchievementEvent(type);
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    // The click on an unfinished set's reward button, bound to the set, its tier and the amount
    // fixed when the list was built.
    void Claim(size_t set, int tier, float reward);
    // What a second of reward is worth: the board's income, or the best kite's income while
    // the board earns nothing, so a claim never pays 0.
    static float RewardIncomePerSecond();
    void showBadge(int n);
    void incrementTimes(AchievementType type, int times);
    engine::GameObject* badge() const;
    static bool counted(AchievementType type);
};

}  // namespace Zephyra
