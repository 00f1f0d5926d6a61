#include "board/Rotate.h"

#include <cmath>

namespace Zephyra {

void Rotate::update(float dt) {
    float& r = rect().rotation;
    // Kept within one turn, so a decoration spinning for hours never loses float precision.
    r = std::fmod(r + speed * dt, 360.0f);
}

}  // namespace Zephyra
