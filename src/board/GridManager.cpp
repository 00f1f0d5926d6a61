/*
 * Runs the board's cells: which are open, which one a dragged kite would land in, which can take a
 * new item, and what the kites earn per second. gridSlots holds the cells in opening order and the
 * saved count says how many from the front are open, while slots lists those in play. DragableUnit
 * steers a drag through the distance search and the markers, and sets slotNotFree to the cell it
 * lifted from, so that the searches for a free cell pass over it. Loading fills slots first and
 * then raises outdated items; after a short wait, a board with no possible merge is given one.
 */
#include "engine/Scene.h"
#include "board/GridManager.h"

#include <algorithm>
#include <cmath>

#include "board/BoardItem.h"
#include "board/CustomGridLayout.h"
#include "board/DragableUnit.h"
#include "board/UnitManager.h"
#include "crates/BoxManager.h"
#include "economy/Coin2XManager.h"
#include "records/DataProvider.h"
#include "services/QVUtilities.h"
#include "ui/TutorialFlags.h"

namespace Zephyra {

void GridManager::awake() {
    // Only one manager may hold the instance; a second one destroys its own object.
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
}

void GridManager::onDestroy() { instance.release(this); }

void GridManager::start() {
    PopulateGrid();
    startRoutine(CheckForUniqueItemsWorker(0.4f));
}

// Without game data the count is 0, so the loops over open cells visit nothing.
int GridManager::maxGridSlots() const {
    GameData* g = DataProvider::CurrentGameData();
    return g ? g->maxGridSlots() : 0;
}

void GridManager::setMaxGridSlots(int v) {
    if (GameData* g = DataProvider::CurrentGameData()) g->setMaxGridSlots(v);
}

// A cell may be handed in twice, but a second entry would count its coins twice in CoinsPerSec, so
// duplicates are dropped.
void GridManager::registerSlot(Slot* s) {
    engine::Handle<Slot> h(s);
    if (std::find(slots.begin(), slots.end(), h) == slots.end()) slots.push_back(h);
}

int GridManager::FREESLOTS() {
    int n = 0, open = std::min<int>(maxGridSlots(), static_cast<int>(gridSlots.size()));
    for (int i = 0; i < open; ++i)
        if (Slot* s = cell(static_cast<size_t>(i)); s && s->type() == SlotType::Empty) ++n;
    return n;
}

// A kite paying 10 coins every 4 seconds adds 2.5. A kite in the hand is no cell's item, so its
// rate comes from the static that DragableUnit sets when lifting it and zeroes on the drop.
float GridManager::CoinsPerSec() {
    float sum = 0;
    for (auto& h : slots) {
        Slot* s = h.get();
        if (!s || s->type() != SlotType::Unit) continue;
        if (Unit* u = s->slotData->unit()) sum += u->rewardCoins() / u->rewardTime;
    }
    return sum + DragableUnit::itemDragedPerSecondReward;
}

// Finds the cell nearest to pos and moves the drop marker there as a side effect. There is no
// distance limit, so a point far off the board still gets a cell. Distances of 120, 45 and 300
// choose index 1.
Slot* GridManager::GetDestination(engine::Vec2 pos) {
    distances.clear();
    for (auto& h : slots) {
        Slot* s = h.get();
        // A dead handle still gets an entry, so that distances and slots share their indices;
        // infinity keeps it from beating a live cell.
        distances.push_back(s ? engine::distance(pos, s->rect().position()) : INFINITY);
    }
    if (distances.empty()) return nullptr;
    minDistance = *std::min_element(distances.begin(), distances.end());
    currentSlotIndex = 0;
    // Ties: every tied cell shows its marker and the last of them is the answer.
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot* s = slots[i].get();
        if (!s) continue;
        if (distances[i] == minDistance) {
            currentSlotIndex = static_cast<int>(i);
            s->ShowDestination(true);
        } else {
            s->ShowDestination(false);
        }
    }
    return slots[static_cast<size_t>(currentSlotIndex)].get();
}

// Lights the cells whose kite could merge with the held one, leaving out its own cell. Cells that
// no longer match are switched off in the same pass, so it can be called on each drag move.
void GridManager::HighlightTargets(int id, Slot* currentSlot) {
    for (auto& h : slots) {
        Slot* s = h.get();
        if (!s || s->type() != SlotType::Unit) continue;
        auto* kite = s->item()->getComponent<DragableUnit>();
        bool same = kite && kite->unit && kite->unit->id == id && s != currentSlot;
        s->ShowHighlight(same);
    }
}

void GridManager::ResetGrid() {
    for (auto& h : gridSlots)
        if (Slot* s = h.get()) {
            s->ShowDestination(false);
            s->ShowHighlight(false);
        }
}

void GridManager::HideDestinations() {
    for (auto& h : gridSlots)
        if (Slot* s = h.get()) s->ShowDestination(false);
}

bool GridManager::hasFreeSlot() const {
    for (auto& h : slots)
        if (Slot* s = h.get(); s && !s->item() && !(h == slotNotFree)) return true;
    return false;
}

// Returns null when no cell is free or there is no random source, so callers must check.
Slot* GridManager::GetRandomFreeSlot() {
    freeSlots.clear();
    for (auto& h : slots)
        if (Slot* s = h.get(); s && s->type() == SlotType::Empty && !(h == slotNotFree))
            freeSlots.push_back(h);
    if (freeSlots.empty() || !services().random) return nullptr;
    int r = services().random->range(0, static_cast<int>(freeSlots.size()));
    return freeSlots[static_cast<size_t>(r)].get();
}

void GridManager::UnlockNewGridSlot() {
    int n = maxGridSlots();
    // The count of open cells is also the index of the next one: with 7 open, index 7 is the
    // eighth cell.
    if (n >= kMaxSlots || n < 0 || static_cast<size_t>(n) >= gridSlots.size()) return;
    if (Slot* s = cell(static_cast<size_t>(n))) {
        s->gameObject()->setActive(true);
        // Counted as open at once, also while a full-screen page hides the board (the cell is
        // then enabled only when the board shows again).
        registerSlot(s);
    }
    setMaxGridSlots(n + 1);
    // The board re-lays its cells for the new count at the end of the frame; the items fit the
    // new cell size now, as that size follows the count saved just above.
    if (CustomGridLayout* layout = CustomGridLayout::instance.get()) layout->markForRebuild();
    AdjustGridElements();
    // A full board has a free cell again: the crate button leaves FULL and counts down.
    if (BoxManager* bm = BoxManager::instance.get()) bm->FreeSlotCheck();
}

// Raises normal crates and kites below the current crate level to that level. At level 6 a kite
// with id 4 becomes id 6, while ids 6 and 9 stay, as do crates of other types. A cell without an
// item has only its record changed.
void GridManager::ReplaceUpdatedItems() {
    GameData* g = DataProvider::CurrentGameData();
    if (!g) return;
    int open = std::min<int>(maxGridSlots(), static_cast<int>(gridSlots.size()));
    for (int i = 0; i < open; ++i) {
        Slot* s = cell(static_cast<size_t>(i));
        if (!s) continue;
        int L = g->currentBoxLevel();
        SlotData* rec = s->slotData;
        SlotType t = rec->type();
        if (t == SlotType::Box && rec->boxType() == BoxType::Normal && rec->boxLevel() < L) {
            if (!s->item()) {
                rec->setBoxLevel(L);
            } else {
                scene().destroy(s->item());
                // SpawnBox is passed no level, so the record must hold the new one before the
                // call.
                rec->setBoxLevel(L);
                if (BoxManager* bm = BoxManager::instance.get()) bm->SpawnBox(s, BoxType::Normal);
            }
        } else if (t == SlotType::Unit) {
            Unit* u = rec->unit();
            if (!u || u->id >= L) continue;
            if (!s->item()) {
                if (DataProvider* d = DataProvider::instance.get();
                    d && L >= 0 && static_cast<size_t>(L) < d->units.size())
                    rec->setUnit(&d->units[static_cast<size_t>(L)]);
            } else {
                scene().destroy(s->item());
                if (UnitManager::instance) UnitManager::instance->SpawnUnit(s, L);
            }
        }
    }
}

void GridManager::PopulateGrid() {
    slots.clear();
    int open = std::min<int>(maxGridSlots(), static_cast<int>(gridSlots.size()));
    for (int i = 0; i < open; ++i) slots.push_back(gridSlots[static_cast<size_t>(i)]);
    // The better-crates booster lifts the crate level only for its few minutes: the board's
    // kites stay as they are when it loads meanwhile.
    engine::SaveStore* store = services().store;
    if (!store || !Coin2XManager::BatterCratesRunning(*store)) ReplaceUpdatedItems();
    for (auto& h : slots)
        if (Slot* s = h.get()) s->gameObject()->setActive(true);
}

// A kite in the hand is missed here, as it belongs to no cell; OnEndDragWorker fits it when it
// lands.
void GridManager::AdjustGridElements() {
    for (auto& h : slots)
        if (Slot* s = h.get())
            if (BoardItem* b = s->boardItem()) b->AdjustSize();
}

// Slot numbers count from 1, so 3 means index 2, and 0 or less does nothing. A dragged kite must
// be put back in its cell before this call, or the cell has no item to destroy.
void GridManager::DeleteItemFromGrid(int p_slotNumber) {
    Slot* s = p_slotNumber >= 1 ? cell(static_cast<size_t>(p_slotNumber - 1)) : nullptr;
    if (!s) return;
    if (engine::GameObject* it = s->item()) scene().destroy(it);
    s->SaveData();
    slotNotFree.reset();
    startRoutine(CallFreeSlotCheckAfterDelay());
}

engine::Routine GridManager::CallFreeSlotCheckAfterDelay() {
    co_await engine::wait(0.1);
    if (BoxManager* bm = BoxManager::instance.get()) bm->FreeSlotCheck();
}

void GridManager::CheckForUniqueItemsAfterDelay(float p_waitTime) {
    startRoutine(CheckForUniqueItemsWorker(p_waitTime));
}

engine::Routine GridManager::CheckForUniqueItemsWorker(float p_waitTime) {
    co_await engine::wait(p_waitTime);
    CheckForUniqueItems();
}

// Acts only when each open cell holds a kite and no two are alike, so nothing can merge. The
// lowest kite is then replaced by a copy of the second lowest: ids 5, 3 and 7 become 5, 5 and 7.
// An empty cell, a crate or a repeated id ends the check with the board unchanged.
void GridManager::CheckForUniqueItems() {
    if (!services().store || !TutorialFlags::TUTCompleted(*services().store)) return;
    std::fill(arrayCounter.begin(), arrayCounter.end(), 0);
    int L1 = 38, L2 = 38;
    Slot* C1 = nullptr;
    Slot* C2 = nullptr;
    int open = std::min<int>(maxGridSlots(), static_cast<int>(gridSlots.size()));
    for (int k = 0; k < open; ++k) {
        Slot* s = cell(static_cast<size_t>(k));
        if (!s) return;
        // A cell whose kite is in the hand has no item to change (its record still holds the
        // kite): a board with a kite in the hand is left alone.
        if (engine::Handle<Slot>(s) == slotNotFree) return;
        SlotType t = s->slotData->type();
        if (t == SlotType::Empty || t == SlotType::Box) return;
        Unit* unit = s->slotData->unit();
        if (!unit) return;
        int u = unit->id;
        if (u < 0 || static_cast<size_t>(u) >= arrayCounter.size()) return;
        if (++arrayCounter[static_cast<size_t>(u)] > 1) return;
        if (u < L1) {
            // The former lowest becomes the second lowest, so it must be copied before L1 and C1
            // are overwritten.
            L2 = L1;
            C2 = C1;
            L1 = u;
            C1 = s;
        } else if (u < L2) {
            L2 = u;
            C2 = s;
        }
    }
    // A board with fewer than two open cells has no second kite to copy.
    if (!C1 || !C2) return;
    Unit* second = C2->slotData->unit();
    if (!second) return;
    if (engine::GameObject* it = C1->item()) scene().destroy(it);
    if (UnitManager::instance) UnitManager::instance->SpawnUnit(C1, second->id);
    Quorvane::QVUtilities::Event("GameStuckUniqueItemsCatered");
}

}  // namespace Zephyra
