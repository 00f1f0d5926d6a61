#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "engine/SaveStore.h"
#include "records/RecordEnums.h"
#include "records/Unit.h"

namespace Zephyra {

class GameData;

// What a board slot holds in a new game. tutUid -1: no kite.
struct SlotSpec {
    int32_t tutUid = -1;
    SlotType tutType = SlotType::Empty;
};

// The record of one board slot. While the store holds nothing for the slot, it reports its
// new-game content (TUT_Type, TUT_UID); that is how a fresh board, and a board after a reset of
// all progress, gets its starting kites without any save step.
class SlotData {
  public:
    // Keeps references to `store` and `gameData`, which must outlive the record. `catalogue` is
    // the unit catalogue in id order; it must not be resized while the record lives.
    SlotData(std::string name, const SlotSpec& spec, engine::SaveStore& store,
             const GameData& gameData, std::span<Unit> catalogue);

    const std::string& name() const { return name_; }

    // Absent: saves TUT_Type (as setType would) and returns it.
    SlotType type();
    void setType(SlotType t);

    // The catalogue unit at the saved id. Absent: unit TUT_UID while the kind is Unit, else none.
    // An id outside the catalogue reads as none. The new-game kite is not saved until the slot is.
    Unit* unit();
    // Null deletes the key.
    void setUnit(const Unit* u);

    // Absent: saves Normal and returns it.
    BoxType boxType();
    void setBoxType(BoxType b);

    // Absent: the player's current crate level at the moment of reading.
    int32_t boxLevel() const;
    void setBoxLevel(int32_t level);

    // Empty, no kite, Normal crate; each step writes the store.
    void Reset();

    SlotType _type = SlotType::Empty;    // last kind read or written
    BoxType _boxType = BoxType::Normal;  // last crate kind read or written
    const int32_t TUT_UID;
    const SlotType TUT_Type;

  private:
    Unit* catalogueUnit(int32_t id) const;

    engine::SaveStore* store_;
    const GameData* gameData_;
    std::span<Unit> catalogue_;
    std::string name_;
    // Formed once, and the kind's and the kite's kept by the store: the board reads and writes
    // every cell's kind and kite every frame.
    engine::SaveKey typeKey_, unitKey_;
    std::string boxKey_, levelKey_;
};

}  // namespace Zephyra
