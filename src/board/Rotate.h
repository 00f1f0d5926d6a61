#pragma once
#include "engine/Component.h"

namespace Zephyra {

// Spins a decoration about the screen-facing axis.
class Rotate final : public engine::Component {
public:
    float speed = 0;  // degrees per second, clockwise on screen

    void update(float dt) override;
};

}  // namespace Zephyra
