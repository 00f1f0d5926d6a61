#pragma once
#include <vector>

#include "board/Slot.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace Zephyra {

// The board: up to 40 cells, of which the first maxGridSlots are open. Answers where a point
// lands, which cells are free, what the board earns per second and which kites match.
class GridManager : public engine::Component {
public:
    static inline engine::InstanceSlot<GridManager> instance;
    static constexpr int kMaxSlots = 40;

    engine::Handle<Slot> slotNotFree;         // the cell a kite is being dragged from
    std::vector<engine::Handle<Slot>> gridSlots;  // all cells, in board order
    std::vector<engine::Handle<Slot>> slots;      // the open cells, in the order they opened
    float minDistance = 0;
    int currentSlotIndex = 0;
    std::vector<float> distances;
    std::vector<engine::Handle<Slot>> freeSlots;
    std::vector<int> arrayCounter;  // one per unit id, for the stuck-board check

    int maxGridSlots() const;
    void setMaxGridSlots(int v);
    int FREESLOTS();
    float CoinsPerSec();

    Slot* GetDestination(engine::Vec2 pos);
    void HighlightTargets(int id, Slot* currentSlot);
    void ResetGrid();
    // Hides every cell's drop-target marker (a kite over the delete target lands in no cell).
    void HideDestinations();
    bool hasFreeSlot() const;
    Slot* GetRandomFreeSlot();
    void UnlockNewGridSlot();
    void ReplaceUpdatedItems();
    void PopulateGrid();
    void AdjustGridElements();
    void DeleteItemFromGrid(int p_slotNumber);
    void CheckForUniqueItemsAfterDelay(float p_waitTime);
    engine::Routine CheckForUniqueItemsWorker(float p_waitTime);
    void CheckForUniqueItems();

    // Called by a cell when it becomes active.
    void registerSlot(Slot* s);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    engine::Routine CallFreeSlotCheckAfterDelay();
    Slot* cell(size_t i) const { return i < gridSlots.size() ? gridSlots[i].get() : nullptr; }
};

}  // namespace Zephyra
