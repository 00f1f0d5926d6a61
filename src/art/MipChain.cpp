/*
 * Builds the levels of a mip chain on the CPU, from a source bitmap down to a small one.
 * bledMipChain asks mipLevelCount for the length, then for each level makes the half-size
 * successor with halve before it bleeds the level and stores it. Averages are weighted by alpha,
 * so a clear pixel's colour has no say in the next level. No state is kept between calls.
 */
#include "art/MipChain.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace art {

namespace {

// Views the packed pixels as four bytes each, in the order r, g, b, a in memory, which is the
// layout packPixel writes. Alpha is thus at offset 3.
const std::uint8_t* bytes(const Bitmap& b) {
    return reinterpret_cast<const std::uint8_t*>(b.px.data());
}
std::uint8_t* bytes(Bitmap& b) { return reinterpret_cast<std::uint8_t*>(b.px.data()); }

}  // namespace

// Rounds sides up exactly as halve does, so the count matches the bitmaps made. A 64x256 picture
// gives 64x256, 32x128, 16x64, 8x32, 4x16, 2x8 and 1x4, which is 7 levels; a 1024x1024 one stops
// at the cap of 8, with a last level of 8x8.
int mipLevelCount(int w, int h) {
    int count = 0;
    while (count < kMaxMipLevels) {
        ++count;
        if (w <= 4 && h <= 4) break;
        w = std::max(1, (w + 1) / 2);
        h = std::max(1, (h + 1) / 2);
    }
    return count;
}

// Whole-number arithmetic: (sum + divisor / 2) / divisor is the nearest value, halves up, as the
// sums are never negative; every first frame halves many sprites.
Bitmap halve(const Bitmap& src) {
    Bitmap out;
    out.w = std::max(1, (src.w + 1) / 2);
    out.h = std::max(1, (src.h + 1) / 2);
    out.px.resize(static_cast<std::size_t>(out.w) * out.h);
    const std::uint8_t* s = bytes(src);
    std::uint8_t* d = bytes(out);
    for (int y = 0; y < out.h; ++y) {
        // The clamp repeats the last row or column when a side is odd. A width of 5 gives 3 output
        // pixels, and the last one reads column 4 twice.
        const int sy0 = std::min(src.h - 1, y * 2), sy1 = std::min(src.h - 1, y * 2 + 1);
        for (int x = 0; x < out.w; ++x) {
            const int sx0 = std::min(src.w - 1, x * 2), sx1 = std::min(src.w - 1, x * 2 + 1);
            std::uint32_t acc[4] = {0, 0, 0, 0};
            for (const int sy : {sy0, sy1}) {
                for (const int sx : {sx0, sx1}) {
                    const std::uint8_t* p = s + (static_cast<std::size_t>(sy) * src.w + sx) * 4;
                    const std::uint32_t a = p[3];
                    acc[0] += p[0] * a;
                    acc[1] += p[1] * a;
                    acc[2] += p[2] * a;
                    acc[3] += a;
                }
            }
            std::uint8_t* q = d + (static_cast<std::size_t>(y) * out.w + x) * 4;
            // Dividing by the alpha sum gives back straight colour. One opaque texel with red 255
            // beside three clear ones sums to 65025 / 255, so red stays 255 while alpha becomes
            // (255 + 2) / 4 = 64.
            if (acc[3] > 0) {
                for (int c = 0; c < 3; ++c)
                    q[c] = static_cast<std::uint8_t>(
                        std::min<std::uint32_t>(255, (acc[c] + acc[3] / 2) / acc[3]));
            } else {
                q[0] = q[1] = q[2] = 0;
            }
            q[3] = static_cast<std::uint8_t>((acc[3] + 2) / 4);
        }
    }
    return out;
}

// Gives fully transparent pixels the colour of their visible neighbours. Linear filtering mixes
// in the colour of transparent texels, and black there would draw dark fringes.
void bleedEdges(Bitmap& b) {
    const std::uint8_t* d0 = bytes(b);
    bool anyClear = false;
    for (std::size_t i = 0; i < b.px.size() && !anyClear; ++i) anyClear = d0[i * 4 + 3] == 0;
    if (!anyClear) return;  // an opaque picture has no edges to bleed into
    // Neighbours are read from an untouched copy. Reading from b would let freshly filled pixels
    // feed later ones; alpha itself is left at 0.
    Bitmap src = b;
    const std::uint8_t* s = bytes(src);
    std::uint8_t* d = bytes(b);
    for (int y = 0; y < b.h; ++y) {
        for (int x = 0; x < b.w; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * b.w + x) * 4;
            if (s[i + 3] != 0) continue;
            std::uint32_t acc[3] = {0, 0, 0}, wsum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= b.w || ny >= b.h) continue;
                    const std::uint8_t* p = s + (static_cast<std::size_t>(ny) * b.w + nx) * 4;
                    const std::uint32_t a = p[3];
                    if (a == 0) continue;
                    acc[0] += p[0] * a;
                    acc[1] += p[1] * a;
                    acc[2] += p[2] * a;
                    wsum += a;
                }
            }
            if (wsum > 0)
                for (int c = 0; c < 3; ++c)
                    d[i + c] = static_cast<std::uint8_t>((acc[c] + wsum / 2) / wsum);
        }
    }
}

std::vector<Bitmap> bledMipChain(const Bitmap& b) {
    std::vector<Bitmap> out;
    const int count = mipLevelCount(b.w, b.h);
    out.reserve(static_cast<std::size_t>(count));
    Bitmap level = b;
    for (int i = 0; i < count; ++i) {
        // The next level must be taken before the move below empties this one. The last round has
        // no successor and skips the work.
        Bitmap next = i + 1 < count ? halve(level) : Bitmap{};
        bleedEdges(level);
        out.push_back(std::move(level));
        level = std::move(next);
    }
    return out;
}

}  // namespace art
