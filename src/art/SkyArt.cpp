// The sky behind every screen and the clouds that drift over it.

#include "art/ArtRecipes.h"

#include <vector>

namespace art::sprites {

// The gradient line runs straight down, so colour depends on y alone and the 64 columns are alike;
// the stop at 0.45 falls at y = 0.45 * 256 = 115.2.
Bitmap drawSky() {
    Bitmap b = makeBitmap(64, 256);
    Canvas cv(b);
    cv.fill(rectPath(0, 0, 64, 256), Paint::linear({0, 0}, {0, 256},
                                                   {{0.0f, rgb(0x3E9BE8)},
                                                    {0.45f, rgb(0x7DC4F6)},
                                                    {0.8f, rgb(0xBDE4FB)},
                                                    {1.0f, rgb(0xEAF7FF)}}));
    return b;
}

// `variant` must not be negative: it wraps by remainder, so 4 gives shape 1, but a negative
// remainder would index before the tables.
Bitmap drawCloud(int variant) {
    static const std::vector<Puff> kPuffs[3] = {
        {{62, 84, 30}, {104, 62, 40}, {150, 56, 44}, {194, 80, 30}, {128, 86, 34}},
        {{50, 90, 24}, {86, 72, 32}, {128, 64, 36}, {170, 74, 30}, {206, 90, 22}},
        {{78, 80, 30}, {124, 58, 42}, {172, 76, 32}, {140, 90, 26}},
    };
    static const float kBase[3][2] = {{34, 222}, {28, 228}, {52, 204}};
    Bitmap b = makeBitmap(256, 128);
    Canvas cv(b);
    const auto& puffs = kPuffs[variant % 3];
    // Variant 0 gets a bar from x 34 to 222, so 188 wide; radius 15 is half its height of 30,
    // which makes the ends half circles.
    Path shape = roundRectPath(kBase[variant % 3][0], 84,
                               kBase[variant % 3][1] - kBase[variant % 3][0], 30, 15);
    for (const Puff& p : puffs) shape.add(circlePath({p.x, p.y}, p.r));

    Mask m = coverageMask(shape, b.w, b.h);
    blurMask(m, 1.2f);
    cv.fillMask(m, vertical(20, 114, kWhite, rgb(0xC9DAEE)));
    // The lit circles, moved up and left and then blurred by 5, reach past the cloud's outline;
    // clipping to its own mask keeps the highlight inside.
    cv.pushClip(m);
    Path lit;
    for (const Puff& p : puffs)
        lit.add(circlePath({p.x - p.r * 0.12f, p.y - p.r * 0.2f}, p.r * 0.8f));
    Mask litMask = coverageMask(lit, b.w, b.h);
    blurMask(litMask, 5);
    cv.fillMask(litMask, kWhite, {}, 0.85f);
    cv.popClip();
    return b;
}

}  // namespace art::sprites
