/*
 * Counts down to the next crate, puts crates on free cells and keeps the crate button's bar,
 * seconds, full notice and hand in step. update() runs the countdown and at zero calls CreateBox,
 * which takes a random free cell and lets SpawnBox draw the kind. Crates rebuilt from a record or
 * asked for by other features come with their kind given. All these paths end in place(), which
 * builds the object, saves the cell and calls FreeSlotCheck. That check starts or stops the
 * countdown through startTimer, depending on whether a cell is free.
 */
#include "crates/BoxManager.h"

#include <cmath>
#include <string>

#include "board/CustomGridLayout.h"
#include "board/GridManager.h"
#include "board/SFXManager.h"
#include "crates/Box.h"
#include "engine/Scene.h"
#include "progression/AchievementsManager.h"
#include "progression/LevelManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "ui/GUIManager.h"
#include "ui/TutorialFlags.h"
#include "ui/TutorialManager.h"

namespace Zephyra {

void BoxManager::awake() {
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
}

void BoxManager::onDestroy() {
    instance.release(this);
}

void BoxManager::start() {
    if (engine::Image* bar = timebar_Image.get()) bar->sprite = KiteSprite;
    remainingTime = boxSpawnInterval();
    // startTimer begins false, so update() does nothing until this check, or one made by a crate
    // placed earlier, sets it.
    invoke(0.5f, [this] { FreeSlotCheck(); });
}

// With a base of 10 s and a factor of 2 a crate comes every 5 s. Coin2XManager changes the base
// for its faster-crates booster, so the two speed-ups multiply.
float BoxManager::boxSpawnInterval() const {
    GameData* g = DataProvider::CurrentGameData();
    int m = g ? g->boxIAPMultiplier() : 1;
    // A damaged factor must not stop the countdown or make it run backwards.
    if (m < 1) m = 1;
    return _boxSpawnInterval / static_cast<float>(m);
}

// A gift factor other than 1 replaces the level table altogether, even below level 4. Otherwise
// level 5 gives 0.04, level 10 gives 0.08 and level 11 gives 0.2. The stored field is overwritten
// on every call, so setting it does not change the odds.
float BoxManager::probabilityOFMystryBox() {
    GameData* g = DataProvider::CurrentGameData();
    // 0 without a level manager, which drops no mystery crates.
    const int level = LevelManager::CurrentLevelNo();
    float p;
    if (g && g->giftProbMultiplier() != 1)
        p = 0.4f;
    else if (level < 4)
        p = 0;
    else if (level < 6)
        p = 0.04f;
    else if (level <= 10)
        p = 0.08f;
    else
        p = 0.2f;
    _probabilityOFMystryBox = p;
    return p;
}

bool BoxManager::CanUpgradeBox() const {
    GameData* g = DataProvider::CurrentGameData();
    // The size is made signed before 1 is taken off: with no templates the limit is -1 and the
    // answer is false, where an unsigned size would wrap round to a huge limit.
    return g && g->currentBoxLevel() < static_cast<int>(boxes.size()) - 1;
}

// Only update() asks this, so a direct CreateBox, such as the first tutorial's tap, still drops a
// crate while the countdown is held.
bool BoxManager::frozen() const {
    if (!services().store || !TutorialFlags::TUT_1_COMPLETE(*services().store)) return true;
    if (IsShopOpen) return true;
    // The store's screen holds it too, also while a dialog (a refusal, a level-up) covers the
    // store: the player has not gone back to the board.
    if (Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get())
        if (gui->IsOpen(Quorvane::UI::ScreenName::Store)) return true;
    return false;
}

void BoxManager::setFill(float v) {
    if (engine::Image* bar = timebar_Image.get()) bar->fillAmount = v;
}

void BoxManager::update(float dt) {
    if (!startTimer || frozen()) return;
    remainingTime -= dt;
    if (engine::Text* t = time_Text.get()) {
        // Rounding up shows 10 with 9.2 s left and keeps 1 on screen until the time is really up.
        // Taps can push the time below -1, hence the floor at 0.
        int whole = static_cast<int>(std::ceil(remainingTime));
        if (whole < 0) whole = 0;
        // The countdown shows whole seconds: written when the second changes, not every frame.
        if (whole != shownSeconds_) {
            shownSeconds_ = whole;
            t->text = std::to_string(whole);
        }
    }
    const float interval = boxSpawnInterval();
    // With 2.5 s left of 10 the bar is 0.75 full; an interval of 0 shows a full bar instead of
    // dividing by zero.
    setFill(interval > 0 ? 1 - remainingTime / interval : 1);
    if (remainingTime <= 0) {
        // When the coming crate fills the last cell, FreeSlotCheck returns before its own call to
        // showTapHand, so the hand is shown here first.
        showTapHand();
        CreateBox();
    }
}

void BoxManager::showTapHand() {
    // The first tutorial points at the crate button with a hand of its own.
    if (TutorialManager* tut = TutorialManager::instance.get(); tut && tut->TUT_1_Inprogress)
        return;
    // Nor over a step of the store tutorial, which has its own.
    if (Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get();
        gui && gui->pTutorial)
        return;
    if (engine::GameObject* hand = boxTapHand.get()) hand->setActive(true);
}

void BoxManager::CreateBox() {
    GridManager* g = GridManager::instance.get();
    if (!g || !g->hasFreeSlot()) return;
    Slot* s = g->GetRandomFreeSlot();
    if (!s) return;
    SpawnBox(s);
    // Restarted even if no template could be placed, so update() waits a whole interval before
    // trying again.
    remainingTime = boxSpawnInterval();
    FreeSlotCheck();
}

void BoxManager::CreateBox_Button() {
    SFXManager::Play(Sound::BoxButtonTap);
    AchievementsManager::Count(AchievementType::TAP);
    Quorvane::QVUtilities::Event("BoxButtonTapped");
    // The first tutorial's tap drops its crate at once: the countdown is not running yet.
    if (TutorialManager* tut = TutorialManager::instance.get(); tut && tut->TUT_1_Inprogress) {
        CreateBox();
        tut->CompleteTask_TUT1();
    }
    if (engine::GameObject* hand = boxTapHand.get()) hand->setActive(false);
    // A tap only shortens the wait; the next unfrozen update() drops the crate. With 2.4 s left,
    // three taps bring it to -0.6 and the crate falls.
    if (startTimer) remainingTime -= 1;
}

// Must run after any change that may fill the board or free a cell, since the countdown relies on
// startTimer alone. A missing board counts as full.
void BoxManager::FreeSlotCheck() {
    GridManager* g = GridManager::instance.get();
    engine::Text* t = time_Text.get();
    engine::GameObject* group = t ? t->gameObject()->parent() : nullptr;
    if (!g || !g->hasFreeSlot()) {
        startTimer = false;
        if (engine::GameObject* f = fullText.get()) f->setActive(true);
        if (engine::GameObject* f = BoxFrame.get()) f->setActive(true);
        setFill(0);
        // Time already counted is dropped, so a cell freed later waits a whole interval for its
        // crate.
        remainingTime = boxSpawnInterval();
        if (group) group->setActive(false);
        return;
    }
    startTimer = true;
    showTapHand();
    if (group && !group->activeSelf()) group->setActive(true);
    if (engine::GameObject* f = fullText.get(); f && f->activeSelf()) {
        f->setActive(false);
        if (engine::GameObject* frame = BoxFrame.get()) frame->setActive(false);
    }
}

const BoxManager::Prefab* BoxManager::ordinary(int level) const {
    if (boxes.empty()) return nullptr;
    // A level outside the templates (a damaged save) takes the nearest one.
    if (level < 0) level = 0;
    // With five templates, level 9 takes the last one, index 4. The pointer returned points into
    // the vector and holds only while that is not changed.
    if (level >= static_cast<int>(boxes.size())) level = static_cast<int>(boxes.size()) - 1;
    return &boxes[static_cast<size_t>(level)];
}

// Null means that nothing was built or that the object carries no Box. The kind is set before the
// kite, and the cell is saved only once both are in place.
Box* BoxManager::place(const Prefab& prefab, Slot* slot, bool atOffset, Unit* holds,
                       const BoxType* kind) {
    if (!prefab || !slot) return nullptr;
    engine::GameObject* obj = prefab(scene(), slot->gameObject());
    if (!obj) return nullptr;
    Box* box = obj->getComponent<Box>();
    if (box && kind) box->boxType = *kind;
    if (box && holds) box->setUnit(holds);  // the crate is in the cell: recorded there too
    engine::RectTransform& r = obj->rect();
    r.localScale = {0.8f, 0.8f};
    if (atOffset) r.anchoredPosition = offset;
    engine::Vec2 size = CustomGridLayout::CURRENT_BOXSIZE();
    // Written as a negated test so that a NaN size, like a zero one, falls back to the cell's own
    // size.
    if (!(size.x > 0 && size.y > 0)) size = slot->rect().size();
    r.sizeDelta = size;
    slot->SaveData();
    FreeSlotCheck();
    return box;
}

void BoxManager::SpawnBox(Slot* slot) {
    if (!slot) return;
    // Without a random source the draw is 1, above every mystery chance, so the crate is ordinary.
    // The strict comparison below also keeps a chance of 0 from ever giving a mystery crate.
    float r = services().random ? services().random->value() : 1.0f;
    GameData* g = DataProvider::CurrentGameData();
    const bool mystery = r < probabilityOFMystryBox();
    const Prefab* p = mystery ? &mystryBox : ordinary(g ? g->currentBoxLevel() : 0);
    // This path is given no position of its own; it takes the crate offset like every other
    // crate, so a fresh crate does not jump when the next layout change re-applies it.
    if (p && place(*p, slot, true))
        Quorvane::QVUtilities::Event(
            "BoxDropped", "Type",
            mystery ? std::string("MysteryBox")
                    : "NormalBox" + std::to_string(g ? g->currentBoxLevel() : 0));
}

// The cell needs its record here, as the level and kite are read from it. No drop event is sent,
// so rebuilt crates are not counted as new ones.
void BoxManager::SpawnBox(Slot* slot, BoxType type) {
    if (!slot) return;
    SlotData* rec = slot->slotData;
    switch (type) {
        case BoxType::Normal:
            if (const Prefab* p = ordinary(rec->boxLevel())) place(*p, slot, true);
            break;
        case BoxType::Mystry:
            place(mystryBox, slot, true);
            break;
        case BoxType::Gift:
            place(giftBox, slot, true);
            break;
        case BoxType::FreeVideo: {
            const BoxType k = BoxType::FreeVideo;
            place(freeVideoBox, slot, true, rec->unit(), &k);
            break;
        }
        // A kind not listed above is rebuilt as a unit spawner: the level 0 template with its kind
        // overridden.
        case BoxType::UnitSpawner:
        default: {
            const BoxType k = BoxType::UnitSpawner;
            if (const Prefab* p = ordinary(0)) place(*p, slot, true, rec->unit(), &k);
            break;
        }
    }
}

// Does not restart the countdown itself, so a gift crate comes on top of the timed ones.
void BoxManager::CreateGiftBox() {
    GridManager* g = GridManager::instance.get();
    if (!g || !g->hasFreeSlot()) return;
    if (place(giftBox, g->GetRandomFreeSlot(), true))
        Quorvane::QVUtilities::Event("BoxDropped", "Type", "GiftBox");
}

// On a full board this returns without placing the kite or telling the caller.
void BoxManager::CreateUnitBox(Unit* unit, bool freeFromVideo) {
    GridManager* g = GridManager::instance.get();
    if (!g || !g->hasFreeSlot()) return;
    Slot* s = g->GetRandomFreeSlot();
    const BoxType k = freeFromVideo ? BoxType::FreeVideo : BoxType::UnitSpawner;
    const Prefab* p = freeFromVideo ? &freeVideoBox : ordinary(0);
    if (p && place(*p, s, true, unit, &k))
        Quorvane::QVUtilities::Event("BoxDropped", "Type",
                                     freeFromVideo ? "VideoBox" : "NormalBox0");
}

bool BoxManager::fillOne() {
    GridManager* g = GridManager::instance.get();
    Slot* s = g ? g->GetRandomFreeSlot() : nullptr;
    if (!s) return false;
    SpawnBox(s);
    remainingTime = boxSpawnInterval();
    FreeSlotCheck();
    // A scene without crate templates places nothing; the fills must not loop on that.
    return s->item() != nullptr;
}

// Stops at the count, at a full board or at the first failed fill: 6 asked for with 4 cells free
// places 4. A zero or negative count places nothing.
void BoxManager::FillLand(int slotsToFill) {
    GridManager* g = GridManager::instance.get();
    for (int i = 0; i < slotsToFill && g && g->hasFreeSlot(); ++i)
        if (!fillOne()) break;
}

void BoxManager::Button_TestSpawn() {
    GridManager* g = GridManager::instance.get();
    while (g && g->hasFreeSlot())
        if (!fillOne()) break;
}

// Crates already on the board keep their level; the new one applies from the next ordinary drop.
void BoxManager::UpgradeBox() {
    GameData* g = DataProvider::CurrentGameData();
    if (g && CanUpgradeBox()) g->setCurrentBoxLevel(g->currentBoxLevel() + 1);
}

void BoxManager::UpdateBoxSprite() {
    GameData* g = DataProvider::CurrentGameData();
    engine::Image* bar = timebar_Image.get();
    if (!g || !bar) return;
    int level = g->currentBoxLevel();
    // A level without a sprite leaves the picture as it was, whereas ordinary() takes the nearest
    // template.
    if (level >= 0 && level < static_cast<int>(boxButton_Sprites.size()))
        bar->sprite = boxButton_Sprites[static_cast<size_t>(level)];
}

}  // namespace Zephyra
