#pragma once
#include <cstdint>
#include <string_view>

namespace Zephyra {

// What a board slot holds. The saved code is fixed on its own, not derived from the enumerator's
// value (a crate is saved as 2, a kite as 1): always go through slotTypeCode/slotTypeFromCode.
enum class SlotType { Empty = 0, Box = 1, Unit = 2 };

// The kinds of crate. "Mystry" is the saved text as well: keep the spelling.
enum class BoxType { Normal = 0, Mystry = 1, Gift = 2, UnitSpawner = 3, FreeVideo = 4 };

// Saved as the enumerator's value.
enum class UnitStatus { unlocked = 0, locked = 1 };

constexpr int32_t slotTypeCode(SlotType t) {
    switch (t) {
        case SlotType::Empty:
            return 0;
        case SlotType::Unit:
            return 1;
        case SlotType::Box:
            return 2;
    }
    return 0;
}

// Any code but 0 and 1 reads as a crate: a slot with an unknown code is shown as something the
// player can open rather than silently emptied.
constexpr SlotType slotTypeFromCode(int32_t code) {
    if (code == 0) return SlotType::Empty;
    if (code == 1) return SlotType::Unit;
    return SlotType::Box;
}

constexpr std::string_view boxTypeText(BoxType b) {
    switch (b) {
        case BoxType::Normal:
            return "Normal";
        case BoxType::Mystry:
            return "Mystry";
        case BoxType::Gift:
            return "Gift";
        case BoxType::UnitSpawner:
            return "UnitSpawner";
        case BoxType::FreeVideo:
            return "FreeVideo";
    }
    return "Normal";
}

// Unknown text (a misspelt "Mystery" included) reads as a gift crate.
constexpr BoxType boxTypeFromText(std::string_view text) {
    if (text == "Normal") return BoxType::Normal;
    if (text == "Mystry") return BoxType::Mystry;
    if (text == "FreeVideo") return BoxType::FreeVideo;
    if (text == "UnitSpawner") return BoxType::UnitSpawner;
    return BoxType::Gift;
}

constexpr int32_t unitStatusCode(UnitStatus s) {
    return static_cast<int32_t>(s);
}

// Only 0 means unlocked: a damaged code never hands out a kite the player has not reached.
constexpr UnitStatus unitStatusFromCode(int32_t code) {
    return code == 0 ? UnitStatus::unlocked : UnitStatus::locked;
}

}  // namespace Zephyra
