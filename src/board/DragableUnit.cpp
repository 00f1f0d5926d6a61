#include "board/DragableUnit.h"

#include <charconv>
#include <string>

#include "board/CustomGridLayout.h"
#include "board/DeleteItemManager.h"
#include "engine/Scene.h"
#include "board/GridManager.h"
#include "board/ParticleManager.h"
#include "board/SFXManager.h"
#include "board/UnitManager.h"
#include "economy/StoreChangeIcon.h"
#include "economy/UnitStore.h"
#include "crates/BoxManager.h"
#include "progression/AchievementsManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"
#include "ui/NewUnitMessage.h"
#include "ui/TutorialManager.h"

namespace Zephyra {

engine::Image* DragableUnit::image() const {
    engine::GameObject* pic = gameObject()->child(1);
    return pic ? pic->getComponent<engine::Image>() : nullptr;
}

Slot* DragableUnit::currentSlot() const {
    engine::GameObject* p = gameObject()->parent();
    return p ? p->getComponentInParent<Slot>() : nullptr;
}

void DragableUnit::start() {
    UpdateUnit();
    if (CoinPopUp* pop = coinPopUp.get()) {
        coinPopupScale = pop->rect().localScale;
        // The pop-up is drawn for the artwork's 200-wide cell and grows and shrinks with it.
        float w = CustomGridLayout::CURRENT_BOXSIZE().x;
        if (!(w > 0)) w = rect().sizeDelta.x;
        pop->rect().localScale = coinPopupScale * (w / 200.0f);
        pop->SetObjectActive(false);
    }
    canvasGroup = gameObject()->getComponent<engine::CanvasGroup>();
    rect().anchoredPosition = {0, 0};
}

void DragableUnit::onDestroy() {
    if (itemBeingDraged.get() == gameObject()) itemBeingDraged.reset();
    if (!itemBeingDraged) itemDragedPerSecondReward = 0;
    if (draging)
        if (GridManager* g = GridManager::instance.get()) g->slotNotFree.reset();
}

void DragableUnit::AdjustSize() {
    // The board's current cell size, known as soon as a cell opens (the cells themselves are
    // re-laid only at the end of the frame). Without a board layout the kite keeps its size.
    engine::Vec2 box = CustomGridLayout::CURRENT_BOXSIZE();
    if (!(box.x > 0 && box.y > 0)) box = rect().sizeDelta;
    if (CoinPopUp* pop = coinPopUp.get())
        pop->rect().localScale = coinPopupScale * (box.x / 200.0f);
    rect().sizeDelta = box;
    if (engine::Image* img = image()) {
        img->rect().localScale = {0.8f, 0.8f};
        engine::Vec2 pic = CustomGridLayout::CURRENT_ELEMENTSIZE();
        if (pic.x > 0 && pic.y > 0) img->rect().sizeDelta = pic;
    }
}

void DragableUnit::UpdateUnit() {
    if (!unit) return;
    if (CoinPopUp* pop = coinPopUp.get()) pop->SetCoins(unit);
    if (engine::Image* img = image()) img->sprite = unit->sprite;
    // The level badge carries the number players see (levels count from 1).
    if (engine::GameObject* badge = gameObject()->findDeep("level_Text"))
        if (auto* t = badge->getComponent<engine::Text>()) t->text = std::to_string(unit->id + 1);
    if (engine::TweenScale* tw = unitUpdatedTween.get()) {
        tw->playForward();  // from the start each time
    }
}

void DragableUnit::StartReward() {
    if (!unit) return;
    if (rewardRunning_) cancelInvoke(reward_);
    // Kites placed in the first seconds (the board loading) pay at staggered times.
    float first = unit->rewardTime;
    if (time().timeSinceLevelLoad <= 5.0) {
        float r = services().random ? services().random->value() : 0.5f;
        first = 0.5f + r * (2.3f - 0.5f);
    }
    reward_ = invokeRepeating(first, unit->rewardTime, [this] { RewardPlayer(); });
    rewardRunning_ = true;
}

void DragableUnit::RewardPlayer() {
    if (!unit) return;
    if (DataProvider* d = DataProvider::instance.get()) d->gameData.addPayout(unit->rewardCoins());
    CoinPopUp* pop = coinPopUp.get();
    if (pop && pop->coinText && pop->coinText->text.empty()) pop->SetCoins(unit);
    if (!draging) {
        if (engine::TweenScale* tw = unitUpdatedTween.get()) tw->playForward();
        if (pop) pop->SetObjectActive(true);  // with the coin sound
    }
}

void DragableUnit::HideInformation() {
    pressedInPlace = false;
    pressedInPlaceTime = 0;
    if (auto* gui = Quorvane::UI::GUIManager::Instance.get()) gui->HideItemInformation();
}

void DragableUnit::update(float dt) {
    if (!pressedInPlace) return;
    pressedInPlaceTime += dt;
    if (pressedInPlaceTime > kHoldSeconds) {
        if (auto* gui = Quorvane::UI::GUIManager::Instance.get())
            gui->ShowItemInformation(unit, rect().position());
        pressedInPlace = false;
        pressedInPlaceTime = 0;
    }
}

void DragableUnit::onPointerDown(engine::PointerEvent&) {
    GridManager* g = GridManager::instance.get();
    if (!g || !unit) return;
    pressedInPlace = true;
    targetSlot = g->GetDestination(rect().position());
    startSlot = currentSlot();
    g->HighlightTargets(unit->id, currentSlot());
}

void DragableUnit::onPointerUp(engine::PointerEvent&) {
    HideInformation();
    if (GridManager* g = GridManager::instance.get()) g->ResetGrid();
}

void DragableUnit::onBeginDrag(engine::PointerEvent&) {
    HideInformation();
    GridManager* g = GridManager::instance.get();
    // A kite that sits in no cell has nowhere to return to: it is not lifted, or its drop
    // would leave it hanging above the board.
    if (itemBeingDraged || !g || !unit || !currentSlot()) return;
    itemBeingDraged = gameObject();
    itemDragedPerSecondReward = unit->rewardCoins() / unit->rewardTime;
    draging = true;
    startSlot = currentSlot();
    if (engine::CanvasGroup* cg = canvasGroup.get()) cg->blocksRaycasts = false;
    g->slotNotFree = startSlot;
    // Lifted out of its cell to the top of the screen's tree, so it is no cell's item and
    // draws above everything.
    engine::GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    engine::Vec2 at = rect().position();
    gameObject()->setParent(root);
    rect().setPosition(at);
    if (DeleteItemManager* del = DeleteItemManager::Instance.get())
        del->EnableDeleteItemButton(canvasGroup.get());
}

void DragableUnit::onDrag(engine::PointerEvent& e) {
    HideInformation();
    if (!draging) return;
    GridManager* g = GridManager::instance.get();
    mousePos = e.position;
    rect().setPosition({e.position.x, e.position.y + kHangBelow});
    if (!g) return;
    targetSlot = g->GetDestination(e.position);
    // Over the delete target the kite would land in no cell: none is marked as the drop target.
    if (DeleteItemManager* del = DeleteItemManager::Instance.get(); del && del->isDraggedOnTrashCan)
        g->HideDestinations();
    g->HighlightTargets(unit ? unit->id : -1, startSlot.get());
}

void DragableUnit::onEndDrag(engine::PointerEvent&) {
    HideInformation();
    DeleteItemManager* del = DeleteItemManager::Instance.get();
    if (draging && del && del->isDraggedOnTrashCan) {
        AskToDelete();
    } else {
        OnEndDragWorker();
    }
    if (del) del->Reset();
}

void DragableUnit::onCancel(engine::PointerEvent&) {
    HideInformation();
    if (!draging) {
        if (GridManager* g = GridManager::instance.get()) g->ResetGrid();
        return;
    }
    targetSlot = startSlot;
    OnEndDragWorker();
    if (DeleteItemManager* del = DeleteItemManager::Instance.get()) del->Reset();
}

void DragableUnit::placeIn(Slot* s) {
    gameObject()->setParent(s->gameObject());
    rect().anchorMin = rect().anchorMax = {0.5f, 0.5f};
    rect().anchoredPosition = {0, 0};
}

void DragableUnit::OnEndDragWorker() {
    if (!draging) return;
    itemBeingDraged.reset();
    itemDragedPerSecondReward = 0;
    GridManager* g = GridManager::instance.get();
    Slot* start = startSlot.get();
    Slot* target = targetSlot.get();
    if (!target) target = start;
    if (!target || !start) return;
    switch (target->type()) {
        case SlotType::Empty: placeIn(target); break;
        case SlotType::Box: {
            engine::GameObject* crate = target->item();
            crate->setParent(start->gameObject());
            BoxManager* bm = BoxManager::instance.get();
            crate->rect().anchoredPosition = bm ? bm->offset : engine::Vec2{0, 0};
            placeIn(target);
            break;
        }
        case SlotType::Unit: {
            engine::GameObject* otherObj = target->item();
            auto* other = otherObj->getComponent<DragableUnit>();
            auto* um = UnitManager::instance.get();
            bool lastLevel = !um || !unit || unit->id >= static_cast<int>(um->units.size()) - 1;
            if (other && other->unit && unit && other->unit->id == unit->id && !lastLevel) {
                Merge(target);
            } else {
                otherObj->setParent(start->gameObject());
                otherObj->rect().anchoredPosition = {0, 0};
                placeIn(target);
            }
            break;
        }
    }
    // The cells may have changed size while the kite was in the hand (a level-up opened one).
    AdjustSize();
    if (Slot* cur = currentSlot()) cur->SaveData();
    draging = false;
    if (engine::CanvasGroup* cg = canvasGroup.get()) cg->blocksRaycasts = true;
    if (g) {
        g->slotNotFree.reset();
        if (BoxManager* bm = BoxManager::instance.get()) bm->FreeSlotCheck();
        g->ResetGrid();
    }
    target->SaveData();
    start->SaveData();
}

void DragableUnit::Merge(Slot* target) {
    SFXManager::Play(Sound::Merge);
    AchievementsManager::Count(AchievementType::MERGE);
    scene().destroy(target->item());
    placeIn(target);
    TutorialManager* tut = TutorialManager::instance.get();
    if (tut && !tut->TUT_1_COMPLETE()) tut->CompleteTask_TUT1();
    UnitManager* um = UnitManager::instance.get();
    Unit* next = um && unit && unit->id + 1 < static_cast<int>(um->units.size())
                     ? &um->units[static_cast<size_t>(unit->id + 1)]
                     : nullptr;
    if (!next) return;
    unit = next;
    // The merge's level points fly to the badge and count when they land.
    if (ParticleManager* fx = ParticleManager::instance.get())
        fx->LevelIncShowParticle(rect().position(), unit->id);
    if (unit->status() == UnitStatus::locked) {
        SFXManager::Play(Sound::NewItem);
        if (DataProvider* d = DataProvider::instance.get())
            d->gameData.setHighestUnitUnlocked(unit->id);
        unit->setStatus(UnitStatus::unlocked);
        Quorvane::QVUtilities::Event("ItemUnlocked", "ItemID", std::to_string(unit->id));
        AchievementsManager::Count(AchievementType::UNLOCK);
        // Filled as it opens: it may have to wait for a dialog that is showing, so the kite is
        // looked up again then.
        const size_t id = static_cast<size_t>(unit->id);
        auto fill = [id](engine::GameObject* panel) {
            UnitManager* m = UnitManager::instance.get();
            auto* dialog = panel->getComponent<Quorvane::UI::NewUnitMessage>();
            if (m && dialog && id < m->units.size()) dialog->ShowMessage(&m->units[id]);
        };
        if (auto* gui = Quorvane::UI::GUIManager::Instance.get())
            gui->OpenScreenExplicitly(Quorvane::UI::ScreenName::NewUnit, fill);
        // A kite well above what crates give is news for the store.
        if (GameData* g = DataProvider::CurrentGameData(); g && g->currentBoxLevel() + 4 < unit->id)
            StoreChangeIcon::Show(true);
        if (UnitStore* store = UnitStore::instance.get()) store->CallOnEnable();
    } else if (tut && !tut->TUT_1_COMPLETE()) {
        // A kite already known opens no dialog: the first tutorial's wait for it ends here.
        tut->CloseNewUnitDLG();
    }
    if (Slot* cur = currentSlot()) {
        cur->slotData->setUnit(unit);
        cur->slotData->setType(SlotType::Unit);
    }
    if (engine::GameObject* shine = gameObject()->find("MergeShine")) {
        shine->setActive(true);
        std::vector<engine::Tween*> tweens;
        shine->getComponentsInChildren(tweens);
        for (engine::Tween* t : tweens) t->playForward();
    }
    UpdateUnit();
}

int DragableUnit::slotNumberOf(const Slot* s) {
    if (!s) return 0;
    // Cells are named "GridSlot - (N)"; what is left after the frame is the number.
    std::string name = s->gameObject()->name();
    const std::string head = "GridSlot - (";
    if (name.rfind(head, 0) != 0 || name.empty() || name.back() != ')') return 0;
    std::string digits = name.substr(head.size(), name.size() - head.size() - 1);
    int n = 0;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return err == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

void DragableUnit::AskToDelete() {
    using Quorvane::UI::GUIManager;
    GUIManager* gui = GUIManager::Instance.get();
    const int slotNumber = slotNumberOf(startSlot.get());
    // A cell with no number could not be emptied: the question is not even asked.
    if (gui && slotNumber >= 1) gui->OpenScreenExplicitly(Quorvane::UI::ScreenName::MessagePanel);
    engine::GameObject* panel = gui && slotNumber >= 1 ? gui->CURRENTPANEL() : nullptr;
    auto* dialog = panel ? panel->getComponent<Quorvane::UI::MessagePanel>() : nullptr;
    if (!dialog || slotNumber < 1) {
        // Nobody to ask: a kite is never thrown away unconfirmed, so it goes back.
        targetSlot = startSlot;
        OnEndDragWorker();
        return;
    }
    if (engine::GameObject* o = dialog->TitleText.get()) o->setActive(false);
    if (engine::GameObject* o = dialog->DeleteTitleText.get()) o->setActive(true);
    engine::Handle<DragableUnit> self(this);
    dialog->ShowMessage(
        "DELETE KITE?", "DO YOU WANT TO DELETE THIS KITE?", "YES",
        [self, slotNumber] {
            if (GUIManager* g = GUIManager::Instance.get()) g->Back();
            // A second press on a dialog still closing finds the kite gone or back home.
            if (!self || !self->draging) return;
            if (Slot* start = self->startSlot.get()) self->placeIn(start);
            if (GridManager* grid = GridManager::instance.get())
                grid->DeleteItemFromGrid(slotNumber);
            itemBeingDraged.reset();
            itemDragedPerSecondReward = 0;
        },
        [self] {
            if (GUIManager* g = GUIManager::Instance.get()) g->Back();
            if (!self) return;
            self->targetSlot = self->startSlot;
            self->OnEndDragWorker();
        },
        false);
    startRoutine(ReturnIfQuestionDropped(dialog));
}

engine::Routine DragableUnit::ReturnIfQuestionDropped(
    engine::Handle<Quorvane::UI::MessagePanel> dialog) {
    // The back key closes the question without either button; the kite must not be left
    // hanging in the air, holding the only drag there can be, and the next message must not
    // wear the delete decoration.
    co_await engine::until(
        [this, dialog] { return !draging || !dialog || !dialog->gameObject()->activeSelf(); });
    if (!draging) co_return;
    if (dialog) {
        if (engine::GameObject* o = dialog->TitleText.get()) o->setActive(true);
        if (engine::GameObject* o = dialog->DeleteTitleText.get()) o->setActive(false);
    }
    targetSlot = startSlot;
    OnEndDragWorker();
}

}  // namespace Zephyra
