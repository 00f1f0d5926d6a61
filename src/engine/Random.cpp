/*
 * Expands a 64-bit seed into four 32-bit state words and steps them with xors, shifts and
 * rotations. Floats and bounded integers draw from the same state, so the order and number of
 * draws decide every later result.
 */
#include "engine/Random.h"

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void SeededRandom::reseed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero for ever, because next() only xors, shifts and rotates it.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t SeededRandom::next() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float SeededRandom::value() {
    // 24 bits spread over [0, 1] inclusive.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

int SeededRandom::range(int min, int max) {
    if (max <= min) return min;
    // Subtracting in 64 bits keeps a span wider than INT_MAX from overflowing.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Multiply-shift keeps the draw count fixed (one per call) for replayability.
    uint64_t r = (static_cast<uint64_t>(next()) * span) >> 32;
    // For range(0, 10), a draw of 0x80000000 gives r = 5.
    return static_cast<int>(min + static_cast<int64_t>(r));
}

}  // namespace engine
