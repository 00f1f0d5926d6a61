// The crates: plain wooden ones by level, the mystery, gift and video crates.

#include "art/ArtRecipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art::sprites {

namespace {

// Paints the crates, each into a fresh 256 by 256 bitmap, from back to front: ground shadow, box,
// trimmings. The plain, mystery and video crates start from one shared body routine and lay
// plates, ribbons or signs over it, so the body has to come first; the gift crate builds its own
// box and lid. Body, corner plates and ribbon cross take their edges from the same constants,
// which keeps them aligned. Wood grain comes from a paint computed point by point, where the seed
// varies the pattern.
Paint woodPaint(Color base, bool grainVertical, std::uint32_t seed) {
    return Paint::custom([base, grainVertical, seed](float x, float y) {
        const float along = grainVertical ? y : x;
        const float across = grainVertical ? x : y;
        // Noise is sampled about nine times more finely across the grain than along it (0.11
        // against 0.012), so its patches stretch into long streaks.
        const float n = fbmNoise(along * 0.012f, across * 0.11f, 2, seed);
        const float grain = 0.5f + 0.5f * std::sin(across * 0.6f + n * 16.0f);
        const float k = 0.8f + 0.25f * n + 0.1f * grain;
        // k can pass 1 (n = 0.8 with grain = 1 gives 1.1), so the channels are capped.
        return Color{std::min(1.0f, base.r * k), std::min(1.0f, base.g * k),
                     std::min(1.0f, base.b * k), 1};
    });
}

struct CrateWood {
    Color planks, frame, ink;
};

const CrateWood kPlainWood{rgb(0xD9A066), rgb(0xB07140), rgb(0x4A2A14)};
const CrateWood kPurpleWood{rgb(0xA77BDB), rgb(0x7446B0), rgb(0x2E1450)};

// Box edges and bar thickness in pixels. The box is 216 by 196 with its middle at (128, 138), a
// point that the ribbon cross, star and play sign repeat as plain numbers, so they have to move
// with it.
constexpr float kCx0 = 20, kCx1 = 236, kCy0 = 40, kCy1 = 236, kFrame = 24;

void drawCrateBody(Canvas& cv, const CrateWood& wood, std::uint32_t seed) {
    const Path whole = roundRectPath(kCx0, kCy0, kCx1 - kCx0, kCy1 - kCy0, 10);
    softShadow(cv, ellipsePath({128, kCy1 - 2}, 112, 12), {0, 6}, 5, 0.35f);
    cv.fill(strokePath(whole, 6), wood.ink);
    cv.fill(whole, wood.frame);
    // Three planks between the frame bars, with dark gaps.
    const float inner0 = kCy0 + kFrame, inner1 = kCy1 - kFrame;
    const float plankH = (inner1 - inner0) / 3;
    for (int i = 0; i < 3; ++i) {
        const float y = inner0 + plankH * static_cast<float>(i);
        cv.fill(rectPath(kCx0 + kFrame, y, kCx1 - kCx0 - 2 * kFrame, plankH),
                woodPaint(wood.planks, false, seed + static_cast<std::uint32_t>(i)));
        // The strip starts 2 pixels above the plank's lower edge and ends 1 below it. The next
        // plank, or the bottom bar after the last one, paints over that extra pixel.
        cv.fill(rectPath(kCx0 + kFrame, y + plankH - 2, kCx1 - kCx0 - 2 * kFrame, 3),
                withAlpha(wood.ink, 0.55f));
    }
    // Frame: top and bottom bars, then the posts over their ends.
    const Path bars = rectPath(kCx0, kCy0, kCx1 - kCx0, kFrame)
                          .add(rectPath(kCx0, kCy1 - kFrame, kCx1 - kCx0, kFrame));
    const Path posts = rectPath(kCx0, kCy0, kFrame, kCy1 - kCy0)
                           .add(rectPath(kCx1 - kFrame, kCy0, kFrame, kCy1 - kCy0));
    // The bars and posts have square corners and the light fills the whole canvas, so without this
    // clip they would show outside the rounded corners.
    cv.pushClip(whole);
    cv.fill(bars, woodPaint(wood.frame, false, seed + 10));
    cv.fill(strokePath(bars, 2.5f), withAlpha(wood.ink, 0.7f));
    cv.fill(posts, woodPaint(wood.frame, true, seed + 11));
    cv.fill(strokePath(posts, 2.5f), withAlpha(wood.ink, 0.7f));
    // Light from above: a highlight along the top, shade towards the bottom.
    cv.fill(rectPath(0, 0, 256, 256),
            vertical(kCy0, kCy1, withAlpha(kWhite, 0.16f), withAlpha(kBlack, 0.14f)));
    cv.popClip();
    // Stroked again because the wood has covered the inner half of the first outline, and after
    // popClip so that the outer half is kept.
    cv.stroke(whole, 4, wood.ink);
    for (float x : {kCx0 + kFrame / 2, kCx1 - kFrame / 2})
        for (float y : {kCy0 + kFrame / 2, kCy1 - kFrame / 2, (kCy0 + kCy1) / 2}) {
            cv.fill(circlePath({x, y}, 4.2f), rgb(0x5C5F66));
            cv.fill(circlePath({x - 1.2f, y - 1.2f}, 1.6f), rgb(0xD7DAE0));
        }
}

// Call after drawCrateBody: the triangles, with legs of 38, hide the four corner studs, which sit
// 12 pixels in from both sides, and leave the two middle studs showing.
void drawCornerPlates(Canvas& cv, Paint metal, Color ink, Color frameInk) {
    const float s = 38;
    cv.pushClip(roundRectPath(kCx0, kCy0, kCx1 - kCx0, kCy1 - kCy0, 10));
    std::vector<Path> plates;
    plates.push_back(polygonPath({{kCx0, kCy0}, {kCx0 + s, kCy0}, {kCx0, kCy0 + s}}));
    plates.push_back(polygonPath({{kCx1, kCy0}, {kCx1, kCy0 + s}, {kCx1 - s, kCy0}}));
    plates.push_back(polygonPath({{kCx0, kCy1}, {kCx0, kCy1 - s}, {kCx0 + s, kCy1}}));
    plates.push_back(polygonPath({{kCx1, kCy1}, {kCx1 - s, kCy1}, {kCx1, kCy1 - s}}));
    for (auto& p : plates) {
        cv.fill(p, metal);
        cv.fill(strokePath(p, 4), ink);
    }
    cv.popClip();
    cv.stroke(roundRectPath(kCx0, kCy0, kCx1 - kCx0, kCy1 - kCy0, 10), 4, frameInk);
}

void drawRibbonCross(Canvas& cv, Color c) {
    const Color edge = darken(c, 0.35f);
    const Path v = rectPath(112, kCy0, 32, kCy1 - kCy0);
    const Path h = rectPath(kCx0, 122, kCx1 - kCx0, 32);
    // The horizontal band is finished, edge included, before the vertical one, which therefore
    // runs unbroken across it.
    for (const Path* p : {&h, &v}) {
        cv.fill(*p, Paint::linear({112, 122}, {144, 154},
                                  {{0, lighten(c, 0.15f)}, {1, darken(c, 0.1f)}}));
        cv.fill(strokePath(*p, 3), edge);
    }
    cv.line({{118, kCy0 + 3}, {118, kCy1 - 3}}, 1.5f, withAlpha(kWhite, 0.45f));
    cv.line({{138, kCy0 + 3}, {138, kCy1 - 3}}, 1.5f, withAlpha(kWhite, 0.45f));
}

// `at` is the centre of the knot. Shapes grow with scale, but the outlines stay 4 wide at any
// size. Tails, loops and knot are painted in that order, so the knot hides the point where the
// others meet.
void drawBow(Canvas& cv, Vec2 at, float scale, Color c) {
    const Color edge = darken(c, 0.45f);
    Path loop;
    loop.moveTo(at)
        .cubicTo(at + Vec2{-30, -50} * scale, at + Vec2{-80, -30} * scale,
                 at + Vec2{-62, 4} * scale)
        .cubicTo(at + Vec2{-50, 20} * scale, at + Vec2{-20, 10} * scale, at);
    Path loops = withMirror(loop, at.x);
    Path tails = polygonPath(
        {at, at + Vec2{-30, 46} * scale, at + Vec2{-14, 44} * scale, at + Vec2{-4, 8} * scale});
    tails.add(mirrored(tails, at.x));
    for (const Path* p : {&tails, &loops}) {
        cv.fill(strokePath(*p, 4), edge);
        cv.fill(*p,
                vertical(at.y - 50 * scale, at.y + 46 * scale, lighten(c, 0.2f), darken(c, 0.1f)));
    }
    cv.fill(circlePath(at + Vec2{-36, -10} * scale, 9 * scale), withAlpha(darken(c, 0.4f), 0.5f));
    cv.fill(circlePath(at + Vec2{36, -10} * scale, 9 * scale), withAlpha(darken(c, 0.4f), 0.5f));
    const Path knot =
        roundRectPath(at.x - 13 * scale, at.y - 12 * scale, 26 * scale, 24 * scale, 8 * scale);
    cv.fill(strokePath(knot, 4), edge);
    cv.fill(knot, lighten(c, 0.1f));
}

}  // namespace

Bitmap drawNormalCrate(int level) {
    static const std::uint32_t kRibbon[kCrateLevels] = {0x3FBF4A, 0x3D8BEB, 0x9B4DDB, 0xFF8A1F,
                                                        0xE8343C};
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    drawCrateBody(cv, kPlainWood, 100 + static_cast<std::uint32_t>(level));
    // Bigger crates get iron and then gold corner plates, so levels read apart beyond colour.
    if (level >= 2)
        drawCornerPlates(
            cv, level >= 4 ? gold(kCy0, kCy1) : vertical(kCy0, kCy1, rgb(0xC9CED6), rgb(0x7C8490)),
            kInk, kPlainWood.ink);
    const Color c = rgb(kRibbon[level]);
    drawRibbonCross(cv, c);
    drawBow(cv, {128, kCy0 + 4}, 0.8f + 0.06f * static_cast<float>(level), c);
    if (level >= 3) {
        const Path star = starPath({128, 138}, 13, 6, 5);
        cv.fill(strokePath(star, 3), darken(c, 0.5f));
        cv.fill(star, gold(125, 151));
    }
    return b;
}

namespace {

Path questionMark(Vec2 c, float s) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 30; ++i) {
        // Angles run from 1.1 pi to 2.25 pi with y down: from the left, over the top, to the lower
        // right, in steps of about 7 degrees.
        const float a = kPi * 1.1f + kPi * 1.15f * static_cast<float>(i) / 30;
        pts.push_back(polar(c + Vec2{0, -18} * s, 32 * s, a));
    }
    const Vec2 end = pts.back();
    Path hook;
    hook.moveTo(end).quadTo(c + Vec2{0, 8} * s, c + Vec2{0, 30} * s);
    for (const Vec2& p : hook.contours[0]) pts.push_back(p);
    pts.push_back(c + Vec2{0, 40} * s);
    return strokePolyline(pts, 24 * s).add(circlePath(c + Vec2{0, 70} * s, 13 * s));
}

}  // namespace

Bitmap drawMysteryCrate() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    drawCrateBody(cv, kPurpleWood, 300);
    drawCornerPlates(cv, gold(kCy0, kCy1), kPurpleWood.ink, kPurpleWood.ink);
    const Path q = questionMark({128, 120}, 1.15f);
    softShadow(cv, q, {3, 5}, 3, 0.45f);
    cv.fill(strokePath(q, 12), kPurpleWood.ink);
    cv.fill(q, vertical(60, 220, kWhite, rgb(0xE6DBFF)));
    return b;
}

Bitmap drawGiftCrate() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    const Color red = rgb(0xE8343C);
    const Color ribbon = rgb(0xFFD23F);
    const Path box = roundRectPath(32, 104, 192, 132, 10);
    const Path lid = roundRectPath(22, 74, 212, 40, 10);
    softShadow(cv, ellipsePath({128, 234}, 108, 12), {0, 6}, 5, 0.35f);
    cv.fill(strokePath(box, 8), rgb(0x5E0E16));
    cv.fill(box, vertical(104, 236, red, darken(red, 0.25f)));
    cv.pushClip(box);
    Path dots;
    // Odd rows shift by 17, half the spacing of 34. Their last dot is centred at x 235, past the
    // box edge at 224, and the clip removes it.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i)
            dots.add(circlePath({48 + 34.0f * static_cast<float>(i) + ((j & 1) ? 17.0f : 0.0f),
                                 128 + 30.0f * static_cast<float>(j)},
                                6));
    cv.fill(dots, withAlpha(lighten(red, 0.5f), 0.55f));
    cv.fill(rectPath(0, 104, 256, 18), withAlpha(kBlack, 0.18f));
    cv.popClip();
    cv.fill(strokePath(lid, 8), rgb(0x5E0E16));
    cv.fill(lid, vertical(74, 114, lighten(red, 0.2f), red));
    const Path band = rectPath(110, 74, 36, 162);
    // Path(box) is a copy, since add extends the path it is called on. The joint clip lets the
    // band cross box and lid but stops its outline at their edges.
    cv.pushClip(Path(box).add(lid));
    cv.fill(band, Paint::linear({110, 0}, {146, 0},
                                {{0, lighten(ribbon, 0.3f)}, {1, darken(ribbon, 0.15f)}}));
    cv.fill(strokePath(band, 3), darken(ribbon, 0.45f));
    cv.popClip();
    cv.fill(roundRectPath(28, 78, 200, 8, 4), withAlpha(kWhite, 0.3f));
    drawBow(cv, {128, 72}, 1.05f, ribbon);
    return b;
}

Bitmap drawVideoCrate() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    drawCrateBody(cv, kPlainWood, 500);
    const Vec2 c{128, 138};
    softShadow(cv, circlePath(c, 56), {2, 4}, 4, 0.4f);
    cv.fill(circlePath(c, 56), withAlpha(rgb(0x1D2540), 0.78f));
    cv.fill(ringPath(c, 52, 9), kWhite);
    // The corners' x values average 128, so the triangle looks centred in the ring although it
    // reaches from 112 to 160.
    const Path tri = polygonPath({{112, 108}, {160, 138}, {112, 168}});
    cv.fill(strokePath(tri, 8), kWhite);
    cv.fill(tri, kWhite);
    return b;
}

}  // namespace art::sprites
