#include "records/GameRecords.h"

#include <cmath>
#include <string>
#include <utility>

namespace Zephyra {

namespace {

std::string checkData(const std::vector<UnitSpec>& units, const std::vector<SlotSpec>& slots) {
    if (units.empty()) return "the unit catalogue is empty";
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitSpec& u = units[i];
        const std::string which = "unit at position " + std::to_string(i);
        // Slots save a kite as its id and find it again by position.
        if (u.id != static_cast<int32_t>(i))
            return which + " has id " + std::to_string(u.id) + "; ids must equal positions";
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
    for (size_t i = 0; i < slots.size(); ++i) {
        const int32_t uid = slots[i].tutUid;
        if (uid < -1 || uid >= static_cast<int32_t>(units.size()))
            return "slot " + std::to_string(i + 1) + " starts with unit " + std::to_string(uid) +
                   ", which is not in the catalogue (use -1 for none)";
    }
    return {};
}

}  // namespace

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
    return std::unique_ptr<GameRecords>(new GameRecords(store, units, slots, std::move(sprites)));
}

GameRecords::GameRecords(engine::SaveStore& store, const std::vector<UnitSpec>& units,
                         const std::vector<SlotSpec>& slots, std::vector<std::string> sprites)
    : store_(&store), gameData_(store), sprites_(std::move(sprites)) {
    units_.reserve(units.size());
    for (const UnitSpec& u : units) units_.emplace_back(u, store, gameData_);
    slots_.reserve(kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotSpec spec = static_cast<size_t>(i) < slots.size() ? slots[i] : SlotSpec{};
        slots_.emplace_back("Slot" + std::to_string(i + 1), spec, store, gameData_,
                            std::span<Unit>(units_));
    }
}

}  // namespace Zephyra
