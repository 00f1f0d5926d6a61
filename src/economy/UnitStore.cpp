/*
 * Runs the unit store screen. Opening it, or CallOnEnable, leads to refresh, which sets the
 * level-gated entries, marks the one video row, redraws the rows and hides those no longer sold.
 * The button handlers check their conditions first, then either act at once or leave a reward
 * callback with VideoAds. That callback slot is shared with the rows' own video offers, so each
 * handler sets it just before showing its video. The static helpers give the rows the same room
 * check and notices.
 */
#include "economy/UnitStore.h"

#include "board/GridManager.h"
#include "crates/BoxManager.h"
#include "crates/GiftBoxTimer.h"
#include "economy/Coin2XManager.h"
#include "engine/Controls.h"
#include "engine/Layout.h"
#include "engine/Scene.h"
#include "progression/LevelManager.h"
#include "progression/ShopManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

void UnitStore::awake() {
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        // Leaves before the rows are touched, as this object is already being destroyed.
        return;
    }
    hideRowsBelowCrateLevel();
}

void UnitStore::onDestroy() {
    instance.release(this);
}

void UnitStore::onEnable() {
    refresh();
}

void UnitStore::onDisable() {
    // Cleared whichever screen comes next, the counterpart of the flag refresh sets.
    if (BoxManager* boxes = BoxManager::instance.get()) boxes->IsShopOpen = false;
}

void UnitStore::CallOnEnable() {
    refresh();
}

void UnitStore::refresh() {
    GUIManager* gui = GUIManager::Instance.get();
    // CallOnEnable can run this while another screen is in front, so the flag is raised only when
    // the store is the current one.
    if (gui && gui->CURRENTPANEL() && gui->CURRENTSCREENNAME() == ScreenName::Store)
        if (BoxManager* boxes = BoxManager::instance.get()) boxes->IsShopOpen = true;
    const int levelNo = LevelManager::CurrentLevelNo();
    // The comparison is strict: the gift crate appears from level 3 and the 4X entry from level 2.
    if (engine::GameObject* o = giftBoxItem.get()) o->setActive(levelNo > kGiftBoxAboveLevelNo);
    if (engine::GameObject* o = cash4xBooster.get()) o->setActive(levelNo > kCash4xAboveLevelNo);
    if (gameObject()->activeInHierarchy())
        if (GridManager* grid = GridManager::instance.get())
            grid->CheckForUniqueItemsAfterDelay(0.1f);
    GameData* g = DataProvider::CurrentGameData();
    if (!g) return;
    if (ShopManager* shop = ShopManager::instance.get()) shop->ShowInterstitialAd();
    // With highest unlocked 8 the marked row is 3. Below 5 the result is negative, matches no
    // index, and no row offers a video.
    const int videoRow = g->highestUnitUnlocked() - kVideoRowBelowHighest;
    for (size_t i = 0; i < lockedItems.size(); ++i) {
        Item_UnitStore* row = lockedItems[i].get();
        if (!row) continue;
        // The mark and the sprite must be set before SetNameAndImage, which reads both.
        row->canBuyFromVideo = static_cast<int>(i) == videoRow;
        if (i < storeItemSprites.size()) row->itemSprite = storeItemSprites[i];
        row->SetNameAndImage();
    }
    hideRowsBelowCrateLevel();
}

// Applies IsRowOnSale to the rows. At crate level 3, rows 0, 1 and 2 go and row 3 stays; without
// game data the level counts as 0 and only row 0 goes.
void UnitStore::hideRowsBelowCrateLevel() {
    GameData* g = DataProvider::CurrentGameData();
    const int crateLevel = g ? g->currentBoxLevel() : 0;
    bool changed = false;
    for (size_t i = 0; i < lockedItems.size(); ++i) {
        // Rows once hidden stay hidden until the scene is built again.
        if (IsRowOnSale(i, crateLevel)) continue;
        if (Item_UnitStore* row = lockedItems[i].get(); row && row->gameObject()->activeSelf()) {
            row->gameObject()->setActive(false);
            changed = true;
        }
    }
    // The first row leads to the list even when it is hidden itself, because a deactivated object
    // keeps its parent. No rebuild is asked for when nothing changed.
    if (!changed || lockedItems.empty() || !lockedItems.front()) return;
    // The list closes up over the rows that went.
    if (engine::GameObject* list = lockedItems.front()->gameObject()->parent())
        if (auto* layout = list->getComponent<engine::LayoutGroup>()) layout->markForRebuild();
}

// Also tests for a BoxManager, which lets callers use its instance directly right after a true
// result.
bool UnitStore::BoardHasRoom() {
    GridManager* grid = GridManager::instance.get();
    return grid && grid->hasFreeSlot() && BoxManager::instance.get();
}

void UnitStore::ShowNotice(const std::string& title, const std::string& message) {
    GUIManager* gui = GUIManager::Instance.get();
    if (!gui) return;
    gui->OpenScreenExplicitly(ScreenName::MessagePanel);
    // Fetched after the screen is opened, so that the current panel is the message dialog; a panel
    // without a MessagePanel component gets no text.
    if (engine::GameObject* top = gui->CURRENTPANEL())
        if (auto* mp = top->getComponent<Quorvane::UI::MessagePanel>())
            mp->ShowMessage(title, message, "", nullptr, nullptr, false);
}

void UnitStore::Button_CrossClicked() {
    // The full-screen advert only when the service has one ready: closing the store must not
    // wait on one or fail loudly.
    engine::AdService* service = services().ads;
    if (VideoAds* ads = VideoAds::instance.get(); ads && service && service->isReady(""))
        ads->ShowInterAtBreak();
    // Outside the advert condition, so the store closes with or without an advert.
    if (GUIManager* gui = GUIManager::Instance.get()) gui->Back();
}

void UnitStore::Button_giftBoxFreeClicked() {
    if (!BoardHasRoom()) {
        ShowNotEnoughSpace();
        return;
    }
    BoxManager::instance->CreateGiftBox();
    // The gift is taken: the next one is an hour away. The button stays in its place, closed,
    // with the countdown under it, so the next hour's gift can be taken in this run too.
    if (GiftBoxTimer* timer = GiftBoxTimer::instance.get()) timer->ResetTimer();
    // Every step is tested, so a missing entry, child or button merely skips the disabling; the
    // gift has been given by then.
    if (engine::GameObject* item = giftBoxItem.get())
        if (engine::GameObject* b = item->find("Button_FreeGiftBox"))
            if (auto* button = b->getComponent<engine::Button>()) button->setInteractable(false);
    Quorvane::QVUtilities::Event("FreeGiftBoxAvailed");
}

void UnitStore::Button_giftBoxVideoClicked() {
    if (!BoardHasRoom()) {
        ShowNotEnoughSpace();
        return;
    }
    VideoAds* ads = VideoAds::instance.get();
    if (!ads) return;
    // The store may be gone when the video ends; the handle then gives null and no reward runs.
    engine::Handle<UnitStore> self(this);
    ads->OnAdRewardedCallBack = [self] {
        if (UnitStore* store = self.get()) store->VideoGiftBoxReward();
    };
    // Nothing happens when no video is ready.
    ads->ShowRewardVideo();
}

void UnitStore::VideoGiftBoxReward() {
    // Looks the spawner up again, because time has passed since the click. Unlike the free gift,
    // this leaves the GiftBoxTimer countdown alone.
    if (BoxManager* boxes = BoxManager::instance.get()) boxes->CreateGiftBox();
    Quorvane::QVUtilities::Event("RewardedGiftBoxAvailed");
}

void UnitStore::Button_FreeCash4xAdClicked() {
    // No room check here, since the reward is a booster and puts no crate on the board.
    VideoAds* ads = VideoAds::instance.get();
    if (!ads || !ads->IsRewardVideoAvailable()) {
        ShowVideoNotAvailable();
        Quorvane::QVUtilities::Event("VideoNotAvailableCash4x");
        return;
    }
    // Captures nothing and finds the booster manager when the reward arrives, so it works even if
    // the store has closed.
    ads->OnAdRewardedCallBack = [] {
        if (Coin2XManager* boosters = Coin2XManager::instance.get())
            boosters->EnableCoin4xOverride();
        Quorvane::QVUtilities::Event("Cash4xAvailed");
    };
    ads->ShowRewardVideo();
}

}  // namespace Zephyra
