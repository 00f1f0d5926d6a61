#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Pixels made at run time (a downloaded picture, a video frame), RGBA, 8 bits a channel, rows top
// first. Whoever fills it bumps `serial` after each change, so a renderer knows to upload again.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t serial = 0;
};

}  // namespace engine
