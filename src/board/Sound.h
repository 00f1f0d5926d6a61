#pragma once
#include <cstdint>

namespace Zephyra {

// The board's sound effects by name. The value is the clip's index in SFXManager::soundClips,
// so the order is fixed; indexes 10 (a reward collected) and 11 (a refusal) are played by number.
enum class Sound : int32_t {
    Merge = 0,
    MystryBoxAnimation = 1,
    MystryBoxItem = 2,
    BoxTap = 3,
    BoxButtonTap = 4,
    ItemPurchased = 5,
    LevelUp = 6,
    NewItem = 7,
    ButtonTap = 8,
    LevelPointsAdd = 9,
};

}  // namespace Zephyra
