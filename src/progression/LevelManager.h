#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "records/PlayerLevel.h"

namespace Zephyra {

class GameData;

// The player level: level points from merges and crates fill the current level's range; a
// delivery that overflows it raises the player one level, which opens one more board cell.
// The position in the table lives in the store (GameData), read afresh at every use.
class LevelManager final : public engine::Component {
public:
    static inline engine::InstanceSlot<LevelManager> instance;
    // Present (written as 1) once the land-fill tutorial is retired.
    static constexpr const char* kAutoFillTutorialShown = "AutoFillTutorialShown";
    // The level number whose full bar reads "MAX".
    static constexpr int kTopLevelNo = 35;
    // The rating question comes once, with a level-up from this level number on, on this day
    // of play or later (PlayTime::Day); "AskedToRate" is written when it has come.
    static constexpr int kRateLevelNo = 6;
    static constexpr int kRateFromDay = 2;
    static constexpr const char* kAskedToRate = "AskedToRate";
    // From this level number on, the land-fill tutorial is retired.
    static constexpr int kLandFillTutorialLevelNo = 9;
    // The level number at which the starter pack is nudged once its bar is past half.
    static constexpr int kStarterPackLevelNo = 5;

    explicit LevelManager(std::vector<PlayerLevel> levels) : playerLevels(std::move(levels)) {}

    engine::Handle<engine::Text> levelNo_Text;
    engine::Handle<engine::GameObject> LevelNoObject;  // the badge; carries the pulse tween
    engine::Handle<engine::Text> levelVal_Text;
    engine::Handle<engine::Image> levelVal_Image;       // filled bar
    std::vector<PlayerLevel> playerLevels;              // entry 0 is the first level

    // Points collected inside the current level.
    int currentLevelValue() const;
    void setCurrentLevelValue(int v);
    // Index of the current entry of playerLevels.
    int currentLevelIndex() const;
    void setCurrentLevelIndex(int v);
    // The current entry. A saved index outside the table (a damaged save) reads as the nearest
    // entry; an empty table reads as level 0 with a range of 1.
    PlayerLevel currentLevel() const;
    // The current level's number; 0 while the scene has no level manager.
    static int CurrentLevelNo();
    bool LastLevel() const;

    // Adds level points; a delivery that overflows the range raises one level at most.
    void IncLevelValue(int inc);
    void UpgradeLevel();
    void DoLevelCompleteAction();
    void UpdateLevelValUI();
    // Plays the badge's pulse.
    void AnimateLevelNo();
    // The level-up dialog's confirm button.
    void Button_ConfirmClickedFromLevelUp();
    // Debug: fills the current level's range once.
    void TestLevelInc();

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    GameData* gameData() const;
    // From level 9 on, the land-fill tutorial screen is no longer offered.
    void RetireLandFillTutorial();
};

}  // namespace Zephyra
