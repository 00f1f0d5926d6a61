/*
 * Runs a crate on the board from its idle animation to the kite it leaves behind. A tap branches
 * on boxType: normal, spawner and video crates open at once, while mystery and gift crates draw a
 * kite and show it in the gift panel, where a video may upgrade it before it is collected. Both
 * ways end in openInto, which spawns the kite in the crate's slot and destroys the crate. The
 * crate therefore stays alive while the panel is up, and the panel and video callbacks hold a
 * handle to it that may turn empty.
 */
#include "crates/Box.h"

#include <cstdio>

#include "board/CustomGridLayout.h"
#include "board/GridManager.h"
#include "board/ParticleManager.h"
#include "board/SFXManager.h"
#include "board/UnitManager.h"
#include "crates/BoxManager.h"
#include "crates/GiftboxPanel.h"
#include "engine/Scene.h"
#include "progression/AchievementsManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

// A uniform draw from [lo, hi); an empty range gives lo.
int drawId(engine::Services& services, int lo, int hi) {
    // The upper end is left out: lo 3 and hi 7 give 3 to 6. Without a random service the result is
    // lo as well.
    if (hi <= lo || !services.random) return lo;
    return services.random->range(lo, hi);
}

}  // namespace

// The search starts at the parent and goes upward; a crate without a parent, or outside any slot,
// gives null.
Slot* Box::slot() const {
    engine::GameObject* p = gameObject()->parent();
    return p ? p->getComponentInParent<Slot>() : nullptr;
}

// The kite is also written to the slot's data, so the crate and its slot agree. Outside a slot
// only the crate remembers it.
void Box::setUnit(Unit* u) {
    _unit = u;
    if (Slot* s = slot()) s->slotData->setUnit(u);
}

// The limit below which a kite can be upgraded. With highest unit 10 it is 6, so ids 0 to 5
// qualify. Without game data it is -4, which no valid id is below, so no upgrade is offered.
int Box::HighestItemInStore() {
    DataProvider* d = DataProvider::instance.get();
    return d ? d->gameData.highestUnitUnlocked() - 4 : -4;
}

void Box::onEnable() {
    animator = gameObject()->getComponent<engine::AnimationPlayer>();
    // Clears any tilt left by an animation that was cut short when the crate was last deactivated.
    rect().rotation = 0;
    startRoutine(AnimateBox());
}

engine::Routine Box::AnimateBox() {
    // One routine for as long as the crate is active: it ends with the crate's deactivation.
    for (;;) {
        // The wait comes first, so a crate that has just appeared rests for kIdleSeconds before
        // its first move.
        co_await engine::wait(kIdleSeconds);
        if (engine::AnimationPlayer* a = animator.get()) a->play(kRotationState);
    }
}

void Box::AdjustSize() {
    engine::Vec2 box = CustomGridLayout::CURRENT_BOXSIZE();
    // A cell size of zero or less is ignored and the crate keeps the size it had.
    if (box.x > 0 && box.y > 0) rect().sizeDelta = box;
    if (BoxManager* bm = BoxManager::instance.get()) rect().anchoredPosition = bm->offset;
}

void Box::BoxClick_Button() {
    SFXManager::Play(Sound::BoxTap);
    UnitManager* um = UnitManager::instance.get();
    GUIManager* gui = GUIManager::Instance.get();
    switch (boxType) {
        case BoxType::Normal: {
            Quorvane::QVUtilities::Event("BoxOpened", "Type",
                                         "NormalBox" + std::to_string(boxlevel));
            AchievementsManager::Count(AchievementType::OPENCRATE);
            // The crate's level serves both as the id of the kite and as the points shown. A level
            // 0 crate gives kite 0 and no points effect.
            openInto(boxlevel, true, boxlevel);
            break;
        }
        case BoxType::Mystry:
        case BoxType::Gift: {
            const bool mystery = boxType == BoxType::Mystry;
            Quorvane::QVUtilities::Event("BoxOpened", "Type", mystery ? "MysteryBox" : "GiftBox");
            if (mystery) AchievementsManager::Count(AchievementType::OPENMYSTERY);
            // The panel has to be open before the kite is shown, because showPanel looks for it
            // among the open screens.
            if (gui) gui->OpenScreenExplicitly(ScreenName::MystryGiftBox);
            int lo = um ? um->MinItemID() : 0;
            // MaxItemID is left out of the draw: a minimum of 2 and a maximum of 6 give 2 to 5.
            // Without a unit manager the id is 0.
            int id = drawId(services(), lo, um ? um->MaxItemID() : lo);
            if (mystery) {
                // Each tap starts a new count; ShowMystryBox raises it to 1 for the first showing.
                mystryBoxDLGCount = 0;
                ShowMystryBox(id);
            } else {
                giftBoxDLGCount = 0;
                ShowGiftBox(id);
            }
            break;
        }
        case BoxType::UnitSpawner:
        case BoxType::FreeVideo: {
            Quorvane::QVUtilities::Event("BoxOpened", "Type",
                                         boxType == BoxType::FreeVideo ? "VideoBox" : "NormalBox0");
            int id = _unit ? _unit->id : -1;
            if (id < 0) {
                // A record damaged outside the game lost the kite: the crate still gives the
                // player something rather than vanishing.
                std::fprintf(stderr,
                             "A crate holding a kite had none saved; it opens as level %d.\n",
                             boxlevel);
                id = boxlevel;
            }
            // Only the spawner crate asks for the stuck check; the video crate opens without it.
            openInto(id, boxType == BoxType::UnitSpawner);
            break;
        }
    }
}

// The slot and the centre are read while the crate is still in place, and the destroy comes last.
// Without a slot or a unit manager no kite is spawned, but the crate is still removed.
void Box::openInto(int unitID, bool stuckCheck, int levelPoints) {
    Slot* s = slot();
    engine::Vec2 at = rect().canvasCenter();
    if (UnitManager* um = UnitManager::instance.get(); um && s) um->SpawnUnit(s, unitID);
    if (ParticleManager* pm = ParticleManager::instance.get()) {
        pm->ShowBoxOpenedParticle(at);
        if (levelPoints > 0) pm->LevelIncShowParticle(at, levelPoints);
    }
    if (stuckCheck)
        if (GridManager* g = GridManager::instance.get()) g->CheckForUniqueItemsAfterDelay(0.1f);
    scene().destroy(gameObject());
}

void Box::ShowGiftBox(int unitID) {
    // Counted before the panel is shown, so the count includes this showing.
    ++giftBoxDLGCount;
    showPanel(unitID, false);
}

void Box::ShowMystryBox(int unitID) {
    ++mystryBoxDLGCount;
    showPanel(unitID, true);
}

void Box::showPanel(int unitID, bool mystery) {
    const int count = mystery ? mystryBoxDLGCount : giftBoxDLGCount;
    GUIManager* gui = GUIManager::Instance.get();
    engine::GameObject* top = gui ? gui->CURRENTPANEL() : nullptr;
    GiftboxPanel* panel = top ? top->getComponent<GiftboxPanel>() : nullptr;
    // A dialog (the level-up, a message) may have opened above the gift panel while the video
    // played.
    if (!panel && gui)
        if (engine::GameObject* p = gui->panelOf(ScreenName::MystryGiftBox);
            p && p->activeInHierarchy())
            panel = p->getComponent<GiftboxPanel>();
    if (!panel) return;
    engine::Handle<Box> self(this);
    // Both conditions must hold for an upgrade offer. If kMaxUpgradeOffers were 2, the first two
    // showings could offer a video and the third could not.
    if (unitID < HighestItemInStore() && count <= kMaxUpgradeOffers) {
        panel->ShowGift(
            unitID, kUpgradeMessage,
            [self, unitID, mystery] {
                if (Box* b = self.get()) b->watchToUpgrade(unitID, mystery);
            },
            [self, unitID] {
                if (Box* b = self.get()) b->collect(unitID);
            });
        return;
    }
    // Past the last offer the drawn id is replaced by MaxItemID itself, which the random draws
    // normally stop short of.
    if (count > kMaxUpgradeOffers)
        if (UnitManager* um = UnitManager::instance.get()) unitID = um->MaxItemID();
    auto take = [self, unitID] {
        if (Box* b = self.get()) b->collect(unitID);
    };
    // Nothing is left to upgrade to, so both of the panel's actions collect the same kite.
    panel->ShowGift(unitID, "", take, take);
}

void Box::watchToUpgrade(int unitID, bool mystery) {
    if (mystery) Quorvane::QVUtilities::Event("MysteryBoxUpgradeButtonClicked");
    VideoAds* ads = VideoAds::instance.get();
    if (ads && ads->IsRewardVideoAvailable()) {
        engine::Handle<Box> self(this);
        // The callback is set before the video starts, so it is in place when the reward arrives.
        // It replaces the one from any earlier request.
        ads->OnAdRewardedCallBack = [self, unitID, mystery] {
            // A crate collected meanwhile (or a later crate's request) leaves nothing to upgrade.
            if (Box* b = self.get()) b->upgrade(unitID, mystery);
        };
        ads->ShowRewardVideo();
        return;
    }
    // With no video to show, the player gets a message; the kite and the count of showings stay as
    // they were.
    if (GUIManager* gui = GUIManager::Instance.get()) {
        gui->OpenScreenExplicitly(ScreenName::MessagePanel);
        if (engine::GameObject* top = gui->CURRENTPANEL())
            if (auto* mp = top->getComponent<Quorvane::UI::MessagePanel>())
                mp->ShowMessage("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!", "", nullptr, nullptr,
                                false);
    }
    Quorvane::QVUtilities::Event("VideoNotAvailableGiftBoxUpgrade");
}

void Box::upgrade(int unitID, bool mystery) {
    UnitManager* um = UnitManager::instance.get();
    // The draw starts one above the current kite, so an upgrade never gives the same or a lower
    // one: kite 3 with a maximum of 8 gives 4 to 7. Showing the result raises the count, which is
    // what ends the chain of offers.
    int id = drawId(services(), unitID + 1, um ? um->MaxItemID() : unitID + 1);
    if (mystery)
        ShowMystryBox(id);
    else
        ShowGiftBox(id);
    Quorvane::QVUtilities::Event(mystery ? "MysteryBoxUpgraded" : "GiftBoxUpgraded");
}

void Box::collect(int unitID) {
    // The panel is closed first, because openInto ends by destroying this crate.
    if (GUIManager* gui = GUIManager::Instance.get()) gui->Back();
    openInto(unitID, false);
}

}  // namespace Zephyra
