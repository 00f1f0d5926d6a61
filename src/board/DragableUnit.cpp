#include "board/DragableUnit.h"

#include "board/CustomGridLayout.h"
#include "board/DeleteItemManager.h"
#include "engine/Scene.h"
#include "board/GridManager.h"
#include "board/ParticleManager.h"
#include "board/SFXManager.h"
#include "board/UnitManager.h"
#include "records/DataProvider.h"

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
    if (itemBeingDraged.get() == gameObject() || !itemBeingDraged) {
        if (itemBeingDraged.get() == gameObject()) itemBeingDraged.reset();
        if (!itemBeingDraged) itemDragedPerSecondReward = 0;
    }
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
        tw->resetToBeginning();
        tw->playForward();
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
    if (DataProvider* d = DataProvider::instance.get())
        d->gameData.setPlayerCoins(d->gameData.playerCoins() + unit->rewardCoins());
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
    // The kite information popup closes here once the screens exist.
}

void DragableUnit::update(float dt) {
    if (!pressedInPlace) return;
    pressedInPlaceTime += dt;
    if (pressedInPlaceTime > kHoldSeconds) {
        // The kite information popup opens here once the screens exist.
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
    if (itemBeingDraged || !g || !unit) return;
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
    g->HighlightTargets(unit ? unit->id : -1, startSlot.get());
}

void DragableUnit::onEndDrag(engine::PointerEvent&) {
    HideInformation();
    DeleteItemManager* del = DeleteItemManager::Instance.get();
    if (draging && del && del->isDraggedOnTrashCan) {
        // Until the dialogs exist the delete question is not asked: the kite goes back.
        targetSlot = startSlot;
        OnEndDragWorker();
    } else {
        OnEndDragWorker();
    }
    if (del) del->Reset();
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
            crate->rect().anchoredPosition = {0, 0};  // the crate offset, once crates exist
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
    if (Slot* cur = currentSlot()) cur->SaveData();
    draging = false;
    if (engine::CanvasGroup* cg = canvasGroup.get()) cg->blocksRaycasts = true;
    if (g) {
        g->slotNotFree.reset();
        // The crate countdown re-checks the free cells here once crates exist.
        g->ResetGrid();
    }
    target->SaveData();
    start->SaveData();
}

void DragableUnit::Merge(Slot* target) {
    if (SFXManager* sfx = SFXManager::instance.get()) sfx->PlaySound(Sound::Merge);
    scene().destroy(target->item());
    placeIn(target);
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
        if (SFXManager* sfx = SFXManager::instance.get()) sfx->PlaySound(Sound::NewItem);
        if (DataProvider* d = DataProvider::instance.get())
            d->gameData.setHighestUnitUnlocked(unit->id);
        unit->setStatus(UnitStatus::unlocked);
        // The new-kite dialog, the store badge and the event report follow here once those
        // screens and services exist.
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

}  // namespace Zephyra
