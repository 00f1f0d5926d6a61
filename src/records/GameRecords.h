#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/SaveStore.h"
#include "records/GameData.h"
#include "records/SlotData.h"
#include "records/Unit.h"

namespace Zephyra {

// Every game record of one run: the player record, one record per board slot and the unit
// catalogue. The session creates it once, after opening the store and before loading the scene,
// and keeps it to the end of the run; the DataProvider of each scene load only refers to it. So a
// reload of the scene rebuilds the component but not the records, and their in-memory caches
// (a slot's _type and _boxType, a unit's _status) carry over.
//
// Records refer to each other and to catalogue units by address, so the set is neither copied nor
// moved, and the lists keep their size for the whole run (they are handed out as spans).
class GameRecords {
  public:
    static constexpr int kSlotCount = 40;

    // Checks the given data and builds the records on `store`, which must outlive them.
    // `units` must be in id order with id == position, unit 0 unlocked and every rewardTime
    // above 0; `slots` gives the new-game content of the first slots (at most kSlotCount; the
    // rest start empty), each TUT_UID -1 or a catalogue id. Null with a message otherwise.
    static std::unique_ptr<GameRecords> create(engine::SaveStore& store,
                                               const std::vector<UnitSpec>& units,
                                               const std::vector<SlotSpec>& slots,
                                               std::vector<std::string> sprites,
                                               std::string* error);

    GameRecords(const GameRecords&) = delete;
    GameRecords& operator=(const GameRecords&) = delete;

    engine::SaveStore& store() const { return *store_; }
    GameData& gameData() { return gameData_; }
    // Slot i is named "Slot" + (i + 1).
    std::span<SlotData> slots() { return slots_; }
    std::span<Unit> units() { return units_; }
    // Kite sprite names in catalogue order; SetSprites copies them onto the units.
    std::vector<std::string>& sprites() { return sprites_; }

    // Sets back every saved record value the game itself could never have written, so a damaged
    // or hand-edited save cannot run the game on it: coins that are not a finite number of at
    // least 0, a multiplier or offer flag the game does not set, fewer open cells than a new
    // game has or more than kSlotCount, a level index outside the first `levelCount` entries, a
    // level value below 0, a kite id or crate level outside the catalogue, a kite price that is
    // not a finite number of at least its base price, and any of these saved as another kind.
    // Player values and prices go back to what a new game reads (the key is deleted); a slot
    // holding a kite that is not in the catalogue is emptied. Returns the keys it repaired.
    std::vector<std::string> RepairSavedValues(int levelCount);

    // The keys RepairSavedValues would set back in a store holding `entries` (checked on a
    // scratch copy; nothing is changed), or the data problem create() would report.
    static std::vector<std::string> DamagedValues(
        const std::vector<engine::SaveStore::Entry>& entries, const std::vector<UnitSpec>& units,
        const std::vector<SlotSpec>& slots, int levelCount);

    // Whether `entries` hold any of the player record's keys: every game the game saved does (a
    // new game saves its coin multiplier at once); a store without one holds no game to import.
    static bool HoldsAGame(const std::vector<engine::SaveStore::Entry>& entries);

  private:
    GameRecords(engine::SaveStore& store, const std::vector<UnitSpec>& units,
                const std::vector<SlotSpec>& slots, std::vector<std::string> sprites);

    engine::SaveStore* store_;
    GameData gameData_;
    std::vector<Unit> units_;  // before slots_: the slots point into it
    std::vector<SlotData> slots_;
    std::vector<std::string> sprites_;
};

}  // namespace Zephyra
