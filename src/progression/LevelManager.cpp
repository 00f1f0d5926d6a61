#include "progression/LevelManager.h"
#include "progression/PlayTime.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "board/GridManager.h"
#include "board/SFXManager.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "progression/AchievementsManager.h"
#include "progression/ShopManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

void LevelManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void LevelManager::onDestroy() { instance.release(this); }

void LevelManager::start() {
    RetireLandFillTutorial();
    UpdateLevelValUI();
}

GameData* LevelManager::gameData() const { return DataProvider::CurrentGameData(); }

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

int LevelManager::CurrentLevelNo() {
    LevelManager* l = instance.get();
    return l ? l->currentLevel().levelNo : 0;
}

bool LevelManager::LastLevel() const {
    return currentLevelIndex() >= static_cast<int>(playerLevels.size()) - 1;
}

void LevelManager::IncLevelValue(int inc) {
    // Without a table (it failed to load, which was reported) the saved level is left as it is.
    if (playerLevels.empty() || !gameData()) return;
    // In 64 bits: a damaged save may hold any value, and the sum must not wrap.
    const int64_t v = currentLevelValue();
    const int64_t R = currentLevel().MaxRange;
    auto save = [this](int64_t x) {
        setCurrentLevelValue(static_cast<int>(std::clamp<int64_t>(
            x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    };
    if (v + inc > R) {
        if (LastLevel()) {
            save(R);  // the surplus is dropped; the bar stays full
        } else {
            save(v + inc - R);  // the surplus carries into the next level
            AnimateLevelNo();
            UpgradeLevel();
            DoLevelCompleteAction();
            AchievementsManager::Count(AchievementType::REACH);
        }
    } else {
        // A value equal to the range does not level up: the bar shows full until the next point.
        save(v + inc);
    }
    // The starter pack nudge: on level 5 past half the bar (integer halving), while the pack was
    // never shown, the shop's refresh shows it.
    if (ShopManager* shop = ShopManager::instance.get()) {
        const PlayerLevel now = currentLevel();
        if (now.levelNo == kStarterPackLevelNo && currentLevelValue() > now.MaxRange / 2 &&
            !shop->firstTime_StarterPackSHOWN())
            shop->UpdateShop();
    }
    UpdateLevelValUI();
}

void LevelManager::UpgradeLevel() {
    setCurrentLevelIndex(currentLevelIndex() + 1);
    Quorvane::QVUtilities::Event("LevelUp", "LevelNumber", std::to_string(currentLevelIndex()));
    SFXManager::Play(Sound::LevelUp);
    if (ShopManager* shop = ShopManager::instance.get()) shop->UpdateShop();
    GameData* g = gameData();
    if (!g || g->maxGridSlots() >= GridManager::kMaxSlots) return;
    if (GridManager* grid = GridManager::instance.get()) grid->UnlockNewGridSlot();
    // The level-up that opens the last cell, and every later one, shows no dialog.
    if (g->maxGridSlots() >= GridManager::kMaxSlots) return;
    if (GUIManager* gui = GUIManager::Instance.get())
        gui->OpenScreenExplicitly(ScreenName::LevelUp);
}

void LevelManager::DoLevelCompleteAction() {
    // The rating question is for a player who has come back: from kRateLevelNo on, on a later
    // day than the first, and once.
    engine::SaveStore* store = services().store;
    if (currentLevel().levelNo < kRateLevelNo || PlayTime::Day() < kRateFromDay || !store ||
        store->hasKey(kAskedToRate))
        return;
    store->writeInt(kAskedToRate, 1);
    // Above the level-up dialog opened just before.
    if (GUIManager* gui = GUIManager::Instance.get()) gui->OpenScreenExplicitly(ScreenName::RateUs);
    Quorvane::QVUtilities::Event("AskedToRate");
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
    // No advert follows the good news: the full-screen advert waits for a break of the game's
    // own choosing (VideoAds::ShowInterAtBreak).
    if (GUIManager* gui = GUIManager::Instance.get()) gui->Back();
    RetireLandFillTutorial();
}

void LevelManager::RetireLandFillTutorial() {
    engine::SaveStore* store = services().store;
    if (!store || currentLevel().levelNo < kLandFillTutorialLevelNo ||
        store->hasKey(kAutoFillTutorialShown))
        return;
    // The player is taken back to the board: a unit store on top closes too.
    if (GUIManager* gui = GUIManager::Instance.get())
        if (gui->CURRENTSCREENNAME() == ScreenName::Store) gui->Back();
    store->writeInt(kAutoFillTutorialShown, 1);
}

void LevelManager::TestLevelInc() { IncLevelValue(currentLevel().MaxRange); }

}  // namespace Zephyra
