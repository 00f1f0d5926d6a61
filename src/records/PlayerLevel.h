#pragma once
#include <cstdint>

namespace Zephyra {

// One entry of the level table.
struct PlayerLevel {
    int32_t levelNo = 0;   // the level number shown to the player
    int32_t MaxRange = 0;  // level points that fill this level
};

}  // namespace Zephyra
