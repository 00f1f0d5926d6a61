#include "progression/LevelManager.h"

#include <algorithm>
#include <string>

#include "board/GridManager.h"
#include "board/SFXManager.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "records/DataProvider.h"

namespace Zephyra {

void LevelManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void LevelManager::onDestroy() { instance.release(this); }

void LevelManager::start() {
    RetireLandFillTutorial();
    UpdateLevelValUI();
}

GameData* LevelManager::gameData() const {
    DataProvider* d = DataProvider::instance.get();
    return d ? &d->gameData : nullptr;
}

int LevelManager::currentLevelValue() const {
    GameData* g = gameData();
    return g ? g->playerLevelValue() : 0;
}

void LevelManager::setCurrentLevelValue(int v) {
    if (GameData* g = gameData()) g->setPlayerLevelValue(v);
}

int LevelManager::currentLevelIndex() const {
    GameData* g = gameData();
    return g ? g->currentPlayerLevelIndex() : 0;
}

void LevelManager::setCurrentLevelIndex(int v) {
    if (GameData* g = gameData()) g->setCurrentPlayerLevelIndex(v);
}

PlayerLevel LevelManager::currentLevel() const {
    if (playerLevels.empty()) return PlayerLevel{0, 1};
    const int last = static_cast<int>(playerLevels.size()) - 1;
    return playerLevels[static_cast<size_t>(std::clamp(currentLevelIndex(), 0, last))];
}

bool LevelManager::LastLevel() const {
    return currentLevelIndex() >= static_cast<int>(playerLevels.size()) - 1;
}

void LevelManager::IncLevelValue(int inc) {
    // Without a table (it failed to load, which was reported) the saved level is left as it is.
    if (playerLevels.empty() || !gameData()) return;
    const int v = currentLevelValue();
    const int R = currentLevel().MaxRange;
    if (v + inc > R) {
        if (LastLevel()) {
            setCurrentLevelValue(R);  // the surplus is dropped; the bar stays full
        } else {
            setCurrentLevelValue(v + inc - R);  // the surplus carries into the next level
            AnimateLevelNo();
            UpgradeLevel();
            DoLevelCompleteAction();
            // The level achievement (AchievementType REACH) is counted here once achievements
            // exist.
        }
    } else {
        // A value equal to the range does not level up: the bar shows full until the next point.
        setCurrentLevelValue(v + inc);
    }
    // The starter pack nudge: on level 5 past half the bar, while the pack was never shown, the
    // shop refreshes its offers here once the shop exists.
    UpdateLevelValUI();
}

void LevelManager::UpgradeLevel() {
    setCurrentLevelIndex(currentLevelIndex() + 1);
    if (SFXManager* sfx = SFXManager::instance.get()) sfx->PlaySound(Sound::LevelUp);
    // The shop refreshes its offers here once the shop exists.
    GameData* g = gameData();
    if (!g || g->maxGridSlots() >= GridManager::kMaxSlots) return;
    if (GridManager* grid = GridManager::instance.get()) grid->UnlockNewGridSlot();
    // The level-up that opens the last cell, and every later one, shows no dialog.
    if (g->maxGridSlots() >= GridManager::kMaxSlots) return;
    // The level-up dialog (screen LevelUp) opens here once the screen manager exists, and the
    // service hub hears of "LevelUp" with "LevelNumber" = the new index in decimal.
}

void LevelManager::DoLevelCompleteAction() {
    if (currentLevel().levelNo != kRateLevelNo) return;
    // The rate screen (screen RateUs) opens here, above the level-up dialog, once the screen
    // manager exists; the service hub hears of "AskedToRate".
}

void LevelManager::UpdateLevelValUI() {
    const PlayerLevel level = currentLevel();
    const int v = currentLevelValue();
    engine::Text* val = levelVal_Text.get();
    if (level.levelNo == kTopLevelNo && v >= level.MaxRange) {
        if (val) val->text = "MAX";
    } else if (val) {
        val->text = std::to_string(v) + "/" + std::to_string(level.MaxRange);
    }
    if (engine::Text* no = levelNo_Text.get()) no->text = std::to_string(level.levelNo);
    if (engine::Image* bar = levelVal_Image.get()) {
        const float f = static_cast<float>(v) / static_cast<float>(level.MaxRange);
        bar->fillAmount = std::clamp(f, 0.0f, 1.0f);
    }
}

void LevelManager::AnimateLevelNo() {
    if (engine::GameObject* badge = LevelNoObject.get())
        if (auto* pulse = badge->getComponent<engine::TweenScale>()) pulse->playForward();
}

void LevelManager::Button_ConfirmClickedFromLevelUp() {
    // From level 2 on an interstitial is offered here once the video ads exist; the dialog
    // closes (the screen manager's Back) once the screen manager exists.
    RetireLandFillTutorial();
}

void LevelManager::RetireLandFillTutorial() {
    engine::SaveStore* store = services().store;
    if (!store || currentLevel().levelNo < kLandFillTutorialLevelNo ||
        store->hasKey(kAutoFillTutorialShown))
        return;
    // If the unit store is the screen on top, one more step back closes it here once the screen
    // manager exists.
    store->writeInt(kAutoFillTutorialShown, 1);
}

void LevelManager::TestLevelInc() { IncLevelValue(currentLevel().MaxRange); }

}  // namespace Zephyra
