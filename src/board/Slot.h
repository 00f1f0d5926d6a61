#pragma once
#include "engine/Component.h"
#include "records/SlotData.h"

namespace Zephyra {

class BoardItem;
class DragableUnit;

// One board cell. Its children come in a fixed order: 0 the destination marker, 1 the highlight
// marker, 2 (when present) the item: a kite or a crate. The scene is the truth of what a cell
// holds; the record mirrors it.
class Slot : public engine::Component {
public:
    explicit Slot(SlotData* data) : slotData(data) {}
    SlotData* slotData;

    engine::GameObject* item() const { return gameObject()->child(2); }
    engine::GameObject* destinationMarker() const { return gameObject()->child(0); }
    engine::GameObject* highlightMarker() const { return gameObject()->child(1); }
    BoardItem* boardItem() const;

    // The kind, derived from the item and written to the record at every read. A cell whose kite
    // is lifted is Empty on the board while its record keeps the kite (see liftedKite).
    SlotType type();
    // The kite dragged out of this cell (also while it waits on the delete question), or null.
    DragableUnit* liftedKite() const;
    // Writes the cell's content to its record.
    void SaveData();
    // Places the saved content in the cell (nothing for an empty record).
    void LoadCurrentSlotData();
    void ShowDestination(bool show);
    void ShowHighlight(bool show);

    void onEnable() override;
    void start() override;
};

}  // namespace Zephyra
