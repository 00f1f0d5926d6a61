#pragma once
#include <cstdint>

#include "engine/Component.h"

namespace Zephyra {

// Carries the level points of one flying level-points copy, from its launch to its landing; the
// effect writes it when it spawns the copy and reads it when the copy lands.
class ScorePointsToAdd final : public engine::Component {
public:
    int32_t pointsToAdd = 0;
};

}  // namespace Zephyra
