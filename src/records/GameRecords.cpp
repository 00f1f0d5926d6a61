/*
 * Builds the game's records over a save store and finds or repairs saved values that are out of
 * bounds. create() lets checkData vet the catalogue and slot data before the constructor runs, so
 * the rest can rely on ids that equal positions. RepairSavedValues deletes each bad key, which
 * makes the next read fall back to its default. DamagedValues runs that same repair on a scratch
 * store, so checking and repairing cannot drift apart.
 */
#include "records/GameRecords.h"

#include "records/MemorySaveStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

namespace Zephyra {

namespace {

// Returns the first problem found as text, or an empty string when the data is good. The empty
// catalogue is ruled out first because units[0] is read further down.
std::string checkData(const std::vector<UnitSpec>& units, const std::vector<SlotSpec>& slots) {
    if (units.empty()) return "the unit catalogue is empty";
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitSpec& u = units[i];
        const std::string which = "unit at position " + std::to_string(i);
        // Slots save a kite as its id and find it again by position.
        if (u.id != static_cast<int32_t>(i))
            return which + " has id " + std::to_string(u.id) + "; ids must equal positions";
        // The finite test is needed besides the comparison: NaN <= 0 is false, so NaN would pass
        // as a valid time.
        if (!std::isfinite(u.rewardTime) || u.rewardTime <= 0)
            return which + " has rewardTime " + std::to_string(u.rewardTime) +
                   "; it must be above 0";
        if (!std::isfinite(u.rewardMoney) || u.rewardMoney < 0)
            return which + " has a negative or non-finite rewardMoney";
        if (!std::isfinite(u.price) || u.price < 0)
            return which + " has a negative or non-finite price";
    }
    // The first kite is the one every new game starts from.
    if (units[0].status != UnitStatus::unlocked) return "unit 0 must be given unlocked";
    if (slots.size() > static_cast<size_t>(GameRecords::kSlotCount))
        return std::to_string(slots.size()) + " slot entries given; the board has " +
               std::to_string(GameRecords::kSlotCount);
    // With 30 units, -1 to 29 are accepted. The message counts from 1 to match the names "Slot1",
    // "Slot2" and so on.
    for (size_t i = 0; i < slots.size(); ++i) {
        const int32_t uid = slots[i].tutUid;
        if (uid < -1 || uid >= static_cast<int32_t>(units.size()))
            return "slot " + std::to_string(i + 1) + " starts with unit " + std::to_string(uid) +
                   ", which is not in the catalogue (use -1 for none)";
    }
    return {};
}

// Reading a key with two different defaults tells whether it holds that kind: a key of
// another kind answers each default with itself.
bool holdsInt(const engine::SaveStore& store, const std::string& key) {
    // A stored 7 answers 7 both times; an absent key answers 0 and then 1, so it counts as not
    // held. Callers that accept an absent key test hasKey first.
    return store.readInt(key, 0) == store.readInt(key, 1);
}

bool holdsFloat(const engine::SaveStore& store, const std::string& key) {
    const float a = store.readFloat(key, 0.0f), b = store.readFloat(key, 1.0f);
    return std::memcmp(&a, &b, sizeof a) == 0;  // bit for bit, so a stored NaN counts
}

}  // namespace

// Checks the player's values, then the slots, then the unit prices, and returns the deleted keys
// in that order. An absent key is fine throughout, since it reads as its default.
std::vector<std::string> GameRecords::RepairSavedValues(int levelCount) {
    engine::SaveStore& store = *store_;
    std::vector<std::string> repaired;
    const int32_t unitCount = static_cast<int32_t>(units_.size());
    auto inRange = [](int32_t lo, int32_t hi) {
        return [lo, hi](int32_t v) { return v >= lo && v <= hi; };
    };
    // The allowed numbers are copied into a vector that the lambda owns, because the array behind
    // an initializer_list is gone by the time the check runs.
    auto oneOf = [](std::initializer_list<int32_t> allowed) {
        std::vector<int32_t> set(allowed);
        return [set](int32_t v) { return std::find(set.begin(), set.end(), v) != set.end(); };
    };
    // True when `key` is absent or holds an int that `ok` accepts.
    auto intFits = [&](const std::string& key, const std::function<bool(int32_t)>& ok) {
        // The kind is tested before the value, so `ok` never judges a default that readInt
        // returned for a key of another kind.
        return !store.hasKey(key) || (holdsInt(store, key) && ok(store.readInt(key)));
    };
    auto floatFits = [&](const std::string& key, float atLeast) {
        if (!store.hasKey(key)) return true;
        const float v = store.readFloat(key);
        // Infinity would satisfy v >= atLeast, so finiteness is tested separately.
        return holdsFloat(store, key) && std::isfinite(v) && v >= atLeast;
    };
    auto drop = [&](const std::string& key) {
        store.deleteKey(key);
        repaired.push_back(key);
    };

    const std::string& player = gameData_.name();
    if (!floatFits("playerCoins" + player, 0.0f)) drop("playerCoins" + player);
    // A levelCount of 10 admits the indexes 0 to 9; 0 or less still admits index 0. The open cells
    // run from the new-game count to kSlotCount, by default 6 to 40; the min keeps that range from
    // being empty if the data gives a larger default.
    const std::pair<const char*, std::function<bool(int32_t)>> playerInts[] = {
        // The coin boosters set 2 or 4, twice that with the shop's coin doubling.
        {"playerCoinsMultiplier", oneOf({1, 2, 4, 8})},
        {"currentBoxLevel", inRange(0, unitCount - 1)},
        {"highestUnitUnlocked", inRange(0, unitCount - 1)},
        {"boxIAPMultiplier", oneOf({1, 2})},
        {"giftProbMultiplier", oneOf({1, 2})},
        {"removeAds", oneOf({0, 1})},
        {"currentPlayerLevelIndex", inRange(0, std::max(levelCount, 1) - 1)},
        {"playerLevelValue", inRange(0, std::numeric_limits<int32_t>::max())},
        {"maxGridSlots", inRange(std::min(gameData_._maxGridSlots, kSlotCount), kSlotCount)},
    };
    for (const auto& [word, ok] : playerInts) {
        const std::string key = word + player;
        if (!intFits(key, ok)) drop(key);
    }

    // One range serves both the kite in a slot and the crate's level, since both are catalogue
    // ids.
    const auto kiteId = inRange(0, unitCount - 1);
    for (SlotData& slot : slots_) {
        const std::string unitKey = "slotUnitID" + slot.name();
        if (!intFits(unitKey, kiteId)) {
            // A kite the catalogue does not have cannot be shown or merged: the cell is emptied
            // rather than left holding nothing under a kite's kind.
            if (slot.type() == SlotType::Unit) slot.Reset();
            // Dropped after the Reset, so that anything the Reset saved under this key goes as
            // well. A slot of another type keeps its content and loses only the key.
            drop(unitKey);
        }
        const std::string levelKey = "boxLevel" + slot.name();
        if (!intFits(levelKey, kiteId)) drop(levelKey);
    }
    for (const Unit& unit : units_) {
        // Sales only ever raise a price from its base.
        const std::string priceKey = "unitPrice" + std::to_string(unit.id);
        // With a base price of 100, a saved 80 is deleted, while 100 or 150 stays.
        if (!floatFits(priceKey, unit._price)) drop(priceKey);
    }
    return repaired;
}

std::vector<std::string> GameRecords::DamagedValues(
    const std::vector<engine::SaveStore::Entry>& entries, const std::vector<UnitSpec>& units,
    const std::vector<SlotSpec>& slots, int levelCount) {
    // Declared before the records, which keep its address and must be destroyed first.
    records::MemorySaveStore scratch;
    for (const engine::SaveStore::Entry& e : entries) {
        // Each entry is written back as its own kind, so a value saved as the wrong kind is still
        // wrong in the scratch store. If a key occurs twice, the later entry wins.
        switch (e.kind) {
            case engine::ValueKind::Int:
                scratch.writeInt(e.key, e.i);
                break;
            case engine::ValueKind::Float:
                scratch.writeFloat(e.key, e.f);
                break;
            case engine::ValueKind::String:
                scratch.writeString(e.key, e.s);
                break;
        }
    }
    std::string problem;
    // The sprite list stays empty because neither checkData nor the repair looks at sprites.
    std::unique_ptr<GameRecords> records = create(scratch, units, slots, {}, &problem);
    // Here the single element is a message beginning "game records: ", not a key.
    if (!records) return {problem};
    return records->RepairSavedValues(levelCount);
}

// Compares key names only, so a damaged value still counts as a game. No entries give false.
bool GameRecords::HoldsAGame(const std::vector<engine::SaveStore::Entry>& entries) {
    const std::vector<std::string> keys = GameData::keys();
    return std::any_of(entries.begin(), entries.end(), [&](const engine::SaveStore::Entry& e) {
        return std::find(keys.begin(), keys.end(), e.key) != keys.end();
    });
}

std::unique_ptr<GameRecords> GameRecords::create(engine::SaveStore& store,
                                                 const std::vector<UnitSpec>& units,
                                                 const std::vector<SlotSpec>& slots,
                                                 std::vector<std::string> sprites,
                                                 std::string* error) {
    std::string problem = checkData(units, slots);
    if (!problem.empty()) {
        if (error) *error = "game records: " + problem;
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<GameRecords>(new GameRecords(store, units, slots, std::move(sprites)));
}

GameRecords::GameRecords(engine::SaveStore& store, const std::vector<UnitSpec>& units,
                         const std::vector<SlotSpec>& slots, std::vector<std::string> sprites)
    : store_(&store), gameData_(store), sprites_(std::move(sprites)) {
    // Reserving the full size keeps emplace_back from moving units already built. The units must
    // also be complete before the slots are made, because each slot receives a span over the whole
    // list.
    units_.reserve(units.size());
    for (const UnitSpec& u : units) units_.emplace_back(u, store, gameData_);
    slots_.reserve(kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots beyond the given specs get a default SlotSpec: with 3 specs, "Slot4" to "Slot40"
        // do.
        const SlotSpec spec = static_cast<size_t>(i) < slots.size() ? slots[i] : SlotSpec{};
        slots_.emplace_back("Slot" + std::to_string(i + 1), spec, store, gameData_,
                            std::span<Unit>(units_));
    }
}

}  // namespace Zephyra
