#pragma once
#include <cstdint>

namespace engine {

// Uniform random numbers for game logic.
class Random {
public:
    virtual ~Random() = default;
    // A float in [0, 1], both ends included.
    virtual float value() = 0;
    // An integer in [min, max); min when max <= min.
    virtual int range(int min, int max) = 0;
};

// Deterministic generator (xoshiro128**), the same sequence on every platform for a seed, so a
// seeded session replays exactly.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(uint64_t seed) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    float value() override;
    int range(int min, int max) override;

private:
    uint32_t s_[4];
};

}  // namespace engine
