#pragma once
#include <cstdint>

namespace engine {

// The scene's clock. Scaled values stop while timeScale is 0; unscaled twins and frameCount go on.
struct Time {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    double timeSinceLevelLoad = 0;
    int64_t frameCount = 0;
};

}  // namespace engine
