#include "engine/Scene.h"
#include "board/Slot.h"

#include <string>

#include "board/BoardItem.h"
#include "board/GridManager.h"
#include "board/UnitManager.h"
#include "board/DragableUnit.h"
#include "crates/Box.h"
#include "crates/BoxManager.h"
#include "ui/TutorialFlags.h"

namespace Zephyra {

BoardItem* Slot::boardItem() const {
    engine::GameObject* it = item();
    if (!it) return nullptr;
    // The two kinds of board items, by their own (final) classes: a lookup by type, not a cast
    // through every component, as the board asks every cell's kind every frame.
    if (auto* kite = it->getComponent<DragableUnit>()) return kite;
    return it->getComponent<Box>();
}

DragableUnit* Slot::liftedKite() const {
    engine::GameObject* held = DragableUnit::itemBeingDraged.get();
    auto* kite = held ? held->getComponent<DragableUnit>() : nullptr;
    return kite && kite->draging && kite->startSlot.get() == this ? kite : nullptr;
}

SlotType Slot::type() {
    engine::GameObject* it = item();
    if (!it) {
        // A kite in the player's hand, or waiting on the delete question, still belongs to this
        // cell in the store until it lands: the game may close (or be killed) before then.
        if (DragableUnit* kite = liftedKite(); kite && kite->unit) {
            slotData->setType(SlotType::Unit);
            slotData->setUnit(kite->unit);
        } else {
            slotData->setType(SlotType::Empty);
        }
        return SlotType::Empty;
    }
    auto* kite = it->getComponent<DragableUnit>();
    if (!kite) {
        BoardItem* b = boardItem();
        if (b && b->isCrate()) {
            slotData->setType(SlotType::Box);
            return SlotType::Box;
        }
    }
    slotData->setType(SlotType::Unit);
    slotData->setUnit(kite ? kite->unit : nullptr);
    return SlotType::Unit;
}

void Slot::SaveData() {
    SlotType t = type();  // also writes the kind to the record
    switch (t) {
        case SlotType::Box:
            if (auto* box = item()->getComponent<Box>()) {
                slotData->setBoxType(box->boxType);
                slotData->setBoxLevel(box->boxlevel);
                // A crate holding a kite carries it along when a drag moves it to another cell.
                if (box->unit()) slotData->setUnit(box->unit());
            }
            break;
        case SlotType::Unit:
            if (auto* kite = item()->getComponent<DragableUnit>()) slotData->setUnit(kite->unit);
            break;
        case SlotType::Empty: slotData->setBoxType(BoxType::Normal); break;
    }
}

void Slot::LoadCurrentSlotData() {
    // A cell opened while the board was hidden may have been given a crate before it first
    // started: what it holds is already what its record says.
    if (!slotData || item()) return;
    SlotType t = slotData->type();
    if (t == SlotType::Empty) return;
    if (t == SlotType::Box) {
        if (BoxManager* bm = BoxManager::instance.get()) bm->SpawnBox(this, slotData->boxType());
        return;
    }
    Unit* u = slotData->unit();
    if (u && UnitManager::instance) UnitManager::instance->SpawnUnit(this, u->id);
}

void Slot::ShowDestination(bool show) {
    if (engine::GameObject* m = destinationMarker()) m->setActive(show);
}

void Slot::ShowHighlight(bool show) {
    if (engine::GameObject* m = highlightMarker()) m->setActive(show);
}

void Slot::onEnable() {
    if (GridManager* g = GridManager::instance.get()) g->registerSlot(this);
    ShowDestination(false);
    ShowHighlight(false);
}

void Slot::start() {
    // Before the first tutorial is done, the tutorial lays out the board itself.
    if (services().store && TutorialFlags::TUT_1_COMPLETE(*services().store)) LoadCurrentSlotData();
}

}  // namespace Zephyra
