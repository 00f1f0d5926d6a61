/*
 * Paints the game's pictures from vector shapes: a recipe builds paths, fills and strokes them on
 * a Canvas over a fresh Bitmap, and returns the bitmap. A single table pairs sprite names with
 * recipes; listing the names, drawing one sprite and building the whole set read that table, so a
 * picture missing from it cannot be asked for by name. Kites come from two parts worked out from
 * the level, a look and a geometry, which one routine then layers. ArtLibrary holds a finished set
 * and finds bitmaps by name. The application icons stand outside the table and are composed from
 * the title emblem, scaled down.
 */
#include "art/ArtLibrary.h"

#include "art/MipChain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Color kInk = rgb(0x2B2F3A);
const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};

// ---------------------------------------------------------------------------------------------
// Small helpers shared by the recipes

Paint vertical(float y0, float y1, Color top, Color bottom) {
    // Both end points have x 0, so the colour changes with y alone. The two heights are sprite
    // coordinates, not fractions of the shape, and callers pass the shape's own top and bottom to
    // get the full ramp on it.
    return Paint::linear({0, y0}, {0, y1}, {{0, top}, {1, bottom}});
}

// The ramp darkens until 0.7 and then brightens again, which makes a flat shape look like rounded
// metal. As with vertical(), y0 and y1 should span the shape: a small piece filled with a long
// ramp would show just one part of it.
Paint gold(float y0, float y1) {
    return Paint::linear({0, y0}, {0, y1},
                         {{0.0f, rgb(0xFFF4B0)},
                          {0.35f, rgb(0xFFD23F)},
                          {0.7f, rgb(0xE09A12)},
                          {1.0f, rgb(0xFFC93A)}});
}

// Soft shadow or glow of a shape: its coverage blurred and composited at an offset.
void softShadow(Canvas& cv, const Path& p, Vec2 offset, float blur, float opacity,
                Color c = kBlack) {
    // The mask covers the shape and what the blur spreads into, not the whole canvas: shadows
    // of small shapes (sparkles, medals) on a large sprite would otherwise cost a full-canvas
    // mask each.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Finds the bounding box of the points. Starting from infinities of the wrong sign lets the
    // first point set all four sides.
    for (const auto& contour : p.contours)
        for (Vec2 q : contour) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
    // An empty path leaves x0 at plus infinity and x1 at minus infinity, so the test fails and
    // nothing is drawn. Going on would convert infinities to int, which is undefined.
    if (!(x1 >= x0 && y1 >= y0)) return;
    // Room for the blur to fade out on each side. A blur of 3 gives 3 * 3 + 2 = 11 px; a blur
    // below 1 still counts as 1 and gives 5 px. If blurMask ever spreads further, shadows would
    // end in a straight cut here.
    const float margin = 3.0f * std::max(1.0f, std::round(blur)) + 2.0f;
    // The mask's corner in sprite coordinates, rounded outwards. It may be negative: the coin's
    // shadow spans x 6 to 122, so with an 11 px margin left is -5 and w is 133 + 5 + 1 = 139,
    // wider than the 128 px sprite.
    const int left = static_cast<int>(std::floor(x0 - margin));
    const int top = static_cast<int>(std::floor(y0 - margin));
    const int w = static_cast<int>(std::ceil(x1 + margin)) - left + 1;
    const int h = static_cast<int>(std::ceil(y1 + margin)) - top + 1;
    // The shape is shifted by minus left and top so that it lies inside the small mask; the
    // fillMask call below adds the same amounts back along with the shadow's own offset. The two
    // shifts must stay equal and opposite.
    Mask m = coverageMask(
        transformed(p, Affine::translate(-static_cast<float>(left), -static_cast<float>(top))), w,
        h);
    blurMask(m, blur);
    cv.fillMask(m, c, offset + Vec2{static_cast<float>(left), static_cast<float>(top)}, opacity);
}

// Reflects x to 2 * axisX - x and leaves y alone: around axis 128, a point at x 176 lands on 80.
// The scale by -1 is applied first, then the shift.
Path mirrored(const Path& p, float axisX) {
    Path out = transformed(p, Affine::translate(2 * axisX, 0) * Affine::scale(-1, 1));
    // A mirror flips winding; put it back so mirrored pieces union with the originals.
    for (auto& c : out.contours) std::reverse(c.begin(), c.end());
    return out;
}

// Works on a copy, so the half passed in stays as it was. The two halves remain separate contours;
// a half that stops short of the axis leaves a gap, which drawBow and butterflyGeom cover with a
// knot and a body.
Path withMirror(const Path& half, float axisX = 128) {
    Path p = half;
    return p.add(mirrored(half, axisX));
}

// Builds one closed contour from a right half (points left to right of the axis, top to
// bottom) and its mirror image, for symmetric silhouettes.
Path symmetricOutline(const std::vector<Vec2>& rightHalf, float axisX = 128) {
    // The points go down the right side, then the mirrored ones are added in reverse, so the
    // contour climbs back up the left side without crossing itself. A point on the axis mirrors
    // onto itself and appears twice in a row, which only adds an edge of zero length.
    std::vector<Vec2> pts = rightHalf;
    for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it)
        pts.push_back({2 * axisX - it->x, it->y});
    return polygonPath(pts);
}

// 4-point sparkle.
Path sparklePath(Vec2 c, float r) {
    // The inner radius is 28 % of the outer one, which pinches the four arms into thin spikes.
    return starPath(c, r, r * 0.28f, 4, 0);
}

// Cartoon outline: every piece stroked in the ink colour first, then all pieces filled, so the
// outline only shows around the union.
void inked(Canvas& cv, const std::vector<std::pair<Path, Paint>>& pieces, float width,
           Color ink = kInk) {
    // All strokes go into one path before any fill, so no ink line appears where two pieces
    // overlap; details such as the creases between fingers have to be drawn afterwards. The fills
    // then follow in list order, so a later piece covers an earlier one, and callers put the front
    // piece last.
    Path all;
    for (const auto& piece : pieces) all.add(strokePath(piece.first, width));
    cv.fill(all, ink);
    for (const auto& piece : pieces) cv.fill(piece.first, piece.second);
}

// ---------------------------------------------------------------------------------------------
// Sky, clouds and plain UI pieces

Bitmap drawSky() {
    // The colour depends on y alone, so the 64 columns are alike and the sprite can be narrow.
    Bitmap b = makeBitmap(64, 256);
    Canvas cv(b);
    cv.fill(rectPath(0, 0, 64, 256), Paint::linear({0, 0}, {0, 256},
                                                   {{0.0f, rgb(0x3E9BE8)},
                                                    {0.45f, rgb(0x7DC4F6)},
                                                    {0.8f, rgb(0xBDE4FB)},
                                                    {1.0f, rgb(0xEAF7FF)}}));
    return b;
}

// A circle that forms one lump of a cloud: centre and radius in sprite pixels. The application
// icons build their clouds from it too.
struct Puff {
    float x, y, r;
};

// A cloud is a flat rounded base with circles piled on it. The variant wraps modulo 3, so 3 gives
// the same cloud as 0; it must not be negative, because the remainder would then be negative and
// index before the tables.
Bitmap drawCloud(int variant) {
    static const std::vector<Puff> kPuffs[3] = {
        {{62, 84, 30}, {104, 62, 40}, {150, 56, 44}, {194, 80, 30}, {128, 86, 34}},
        {{50, 90, 24}, {86, 72, 32}, {128, 64, 36}, {170, 74, 30}, {206, 90, 22}},
        {{78, 80, 30}, {124, 58, 42}, {172, 76, 32}, {140, 90, 26}},
    };
    // Left and right end of the base for each variant, in the order of kPuffs. The width is their
    // difference: variant 0 runs from 34 to 222 and is 188 px wide.
    static const float kBase[3][2] = {{34, 222}, {28, 228}, {52, 204}};
    Bitmap b = makeBitmap(256, 128);
    Canvas cv(b);
    const auto& puffs = kPuffs[variant % 3];
    Path shape = roundRectPath(kBase[variant % 3][0], 84,
                               kBase[variant % 3][1] - kBase[variant % 3][0], 30, 15);
    for (const Puff& p : puffs) shape.add(circlePath({p.x, p.y}, p.r));

    // One mask serves twice: it is painted as the cloud's shaded body, then pushed as the clip for
    // the highlight, so both share the same softened edge.
    Mask m = coverageMask(shape, b.w, b.h);
    blurMask(m, 1.2f);
    cv.fillMask(m, vertical(20, 114, kWhite, rgb(0xC9DAEE)));
    cv.pushClip(m);
    Path lit;
    // The lit part is the same circles, smaller and moved up and to the left, so shade stays along
    // the lower right. A puff of radius 40 gives a circle of radius 32, moved 4.8 px left and 8 px
    // up. The wide blur that follows would spill over the cloud's edge without the clip.
    for (const Puff& p : puffs)
        lit.add(circlePath({p.x - p.r * 0.12f, p.y - p.r * 0.2f}, p.r * 0.8f));
    Mask litMask = coverageMask(lit, b.w, b.h);
    blurMask(litMask, 5);
    cv.fillMask(litMask, kWhite, {}, 0.85f);
    cv.popClip();
    return b;
}

Bitmap drawRound() {
    Bitmap b = makeBitmap(128, 128);
    Canvas(b).fill(roundRectPath(0, 0, 128, 128, 32), kWhite);
    return b;
}

Bitmap drawCircle() {
    Bitmap b = makeBitmap(128, 128);
    Canvas(b).fill(circlePath({64, 64}, 64), kWhite);
    return b;
}

// The card spans x 6 to 250 and y 4 to 248. The 8 px left free below it are for the shadow, which
// is moved 4 px down; enlarging the card would cut the shadow off at the sprite's border.
Bitmap drawPanel() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    const Path card = roundRectPath(6, 4, 244, 244, 40);
    softShadow(cv, card, {0, 4}, 3, 0.28f, rgb(0x1B2A44));
    cv.fill(card, vertical(4, 248, kWhite, rgb(0xF1F4F9)));
    cv.stroke(card, 3, rgb(0xD3DAE6));
    return b;
}

// The button's thickness comes from two plates: the dark edge ends at y 124 and the face, painted
// over it, at y 114, so the lowest 10 px of the edge stay visible. The gloss and the border are
// shades of white and of base, so one colour is enough to make a new button.
Bitmap drawButton(Color base) {
    Bitmap b = makeBitmap(256, 128);
    Canvas cv(b);
    const Path edge = roundRectPath(4, 10, 248, 114, 40);
    const Path face = roundRectPath(4, 4, 248, 110, 40);
    softShadow(cv, edge, {0, 2}, 2, 0.3f);
    cv.fill(edge, darken(base, 0.42f));
    cv.fill(face, vertical(4, 114, lighten(base, 0.28f), darken(base, 0.06f)));
    cv.fill(roundRectPath(16, 10, 224, 46, 24),
            vertical(10, 56, withAlpha(kWhite, 0.55f), withAlpha(kWhite, 0.08f)));
    cv.stroke(face, 2.5f, withAlpha(darken(base, 0.5f), 0.7f));
    return b;
}

Bitmap drawBadge() {
    Bitmap b = makeBitmap(64, 64);
    Canvas cv(b);
    // The rim is what the white disc leaves uncovered: radius 31 against 26, a band of 5 px. The
    // faint ring sits 1 px lower than the disc to suggest an inner shadow.
    cv.fill(circlePath({32, 32}, 31), vertical(0, 64, rgb(0xB7C3D3), rgb(0x8C9AAF)));
    cv.fill(circlePath({32, 32}, 26), kWhite);
    cv.fill(ringPath({32, 33}, 25, 2), withAlpha(rgb(0x8C9AAF), 0.25f));
    return b;
}

Bitmap drawParticle() {
    Bitmap b = makeBitmap(32, 32);
    // The alpha reaches 0 at radius 16, the distance from the centre to the sprite's sides, so the
    // dot fades out before the square could show. At 0.35 of the radius, 5.6 px out, it is still
    // 0.6.
    Canvas(b).fill(rectPath(0, 0, 32, 32), Paint::radial({16, 16}, 16,
                                                         {{0.0f, kWhite},
                                                          {0.35f, withAlpha(kWhite, 0.6f)},
                                                          {1.0f, withAlpha(kWhite, 0)}}));
    return b;
}

Bitmap drawShine() {
    Bitmap b = makeBitmap(128, 128);
    Canvas(b).fill(rectPath(0, 0, 128, 128), Paint::custom([](float x, float y) {
                       // Band along the diagonal from bottom-left to top-right.
                       const float d = (x + y - 128.0f) / std::numbers::sqrt2_v<float>;
                       // d is the signed distance in pixels from the diagonal, and the alpha is a
                       // bell curve over it with a deviation of 16 px: 0.85 on the diagonal, about
                       // 0.52 at 16 px, and practically nothing in the two far corners.
                       return withAlpha(kWhite, 0.85f * std::exp(-(d * d) / (2 * 16.0f * 16.0f)));
                   }));
    return b;
}

Bitmap drawRays() {
    Bitmap b = makeBitmap(512, 512);
    Canvas cv(b);
    Path wedges;
    const int n = 16;
    // Sixteen wedges, the first centred straight up. Their centres are 22.5 degrees apart and each
    // is 11.25 degrees wide, so rays and gaps are equal. The paint fades to nothing at radius 256,
    // where the sprite ends.
    for (int i = 0; i < n; ++i) {
        const float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / n;
        wedges.add(wedgePath({256, 256}, 256, a - kPi / (2.0f * n), a + kPi / (2.0f * n)));
    }
    cv.fill(wedges, Paint::radial({256, 256}, 256,
                                  {{0.0f, withAlpha(kWhite, 0.75f)},
                                   {0.45f, withAlpha(kWhite, 0.4f)},
                                   {1.0f, withAlpha(kWhite, 0)}}));
    return b;
}

// ---------------------------------------------------------------------------------------------
// Icons

Path kiteDiamond(Vec2 c, float w, float h, float topFrac = 0.38f) {
    // c is the point where the two diagonals cross, not the middle of the height: topFrac of h
    // lies above it and the rest below. With h 62 and topFrac 0.42 that is about 26 px up and 36
    // px down.
    return polygonPath({{c.x, c.y - h * topFrac},
                        {c.x + w / 2, c.y},
                        {c.x, c.y + h * (1 - topFrac)},
                        {c.x - w / 2, c.y}});
}

Bitmap drawCoin() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Vec2 c{64, 62};
    softShadow(cv, circlePath({64, 66}, 58), {0, 2}, 3, 0.35f);
    cv.fill(circlePath(c, 60), vertical(2, 122, rgb(0xF2B632), rgb(0x9A5E08)));
    cv.fill(circlePath(c, 51),
            Paint::radial({54, 50}, 64,
                          {{0.0f, rgb(0xFFEE8A)}, {0.6f, rgb(0xF9C53A)}, {1.0f, rgb(0xE29A18)}}));
    cv.fill(ringPath(c, 44, 2.5f), withAlpha(rgb(0xB87808), 0.7f));
    // Embossed kite: a dark copy below-right, then four bevelled facets lit from the top left.
    const Vec2 top{64, 34}, right{88, 60}, bottom{64, 96}, left{40, 60}, mid{64, 62};
    // This copy lies 2 px right of and 3 px below the facets, so only a thin dark edge of it shows
    // on their lower right, like the shadow of a raised relief.
    cv.fill(kiteDiamond({66, 63}, 48, 62, 0.42f), withAlpha(rgb(0x9A5E08), 0.85f));
    cv.fill(polygonPath({top, mid, left}), rgb(0xFFF4B8));
    cv.fill(polygonPath({top, right, mid}), rgb(0xFFE070));
    cv.fill(polygonPath({left, mid, bottom}), rgb(0xF6C140));
    cv.fill(polygonPath({mid, right, bottom}), rgb(0xE0A024));
    cv.stroke(polygonPath({top, right, bottom, left}), 2, withAlpha(rgb(0xB87808), 0.8f));
    // Keeps the slanted gloss inside the coin's disc. The matching popClip must come before any
    // drawing that is not meant to be limited to the disc.
    cv.pushClip(circlePath(c, 60));
    cv.fill(
        transformed(ellipsePath({0, 0}, 34, 16), Affine::translate(46, 34) * Affine::rotate(-0.6f)),
        withAlpha(kWhite, 0.35f));
    cv.popClip();
    cv.fill(sparklePath({92, 30}, 11), withAlpha(kWhite, 0.95f));
    return b;
}

Bitmap drawStar() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    // The centre is below the sprite's middle because a five-pointed star is not symmetric in
    // height: it reaches 58 px up, to y 10, but only 58 * cos 36, about 47 px, down, to y 115.
    const Path star = starPath({64, 68}, 58, 27, 5);
    softShadow(cv, star, {0, 3}, 3, 0.3f);
    // Stroked before it is filled, so the fill covers the stroke's inner part and the points keep
    // their full size in the star's own colour.
    cv.stroke(star, 9, rgb(0xC2620C));
    cv.fill(star, vertical(10, 124, rgb(0xFFE55C), rgb(0xFF9F1C)));
    cv.pushClip(star);
    cv.fill(starPath({64, 66}, 44, 19, 5), withAlpha(rgb(0xFFF3A0), 0.45f));
    cv.fill(
        transformed(ellipsePath({0, 0}, 26, 11), Affine::translate(48, 40) * Affine::rotate(-0.5f)),
        withAlpha(kWhite, 0.55f));
    cv.popClip();
    return b;
}

Bitmap drawHand() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    // One gradient in sprite coordinates for all the parts of the glove. Since it does not restart
    // in each part, finger, fist, knuckles and thumb blend into one surface where they overlap.
    const Paint glove = vertical(8, 104, kWhite, rgb(0xDDE3EC));
    const Path finger = roundRectPath(48, 6, 24, 66, 12);
    const Path fist = roundRectPath(38, 52, 62, 52, 20);
    const Path knuckles = roundRectPath(66, 50, 38, 22, 11)
                              .add(roundRectPath(70, 66, 34, 20, 10))
                              .add(roundRectPath(68, 80, 32, 20, 10));
    // Built around the origin, so that the rotation turns it in place, and then moved to the side
    // of the fist. Turning it after the move would swing it around the sprite's corner.
    const Path thumb = transformed(roundRectPath(-11, -24, 22, 44, 11),
                                   Affine::translate(38, 74) * Affine::rotate(-0.5f));
    const Path cuff = roundRectPath(42, 98, 54, 24, 7);
    softShadow(cv, Path(finger).add(fist).add(cuff), {3, 4}, 3, 0.3f);
    inked(cv,
          {{cuff, vertical(98, 122, rgb(0x5AA9F0), rgb(0x2E76C8))},
           {fist, glove},
           {knuckles, glove},
           {thumb, glove},
           {finger, glove}},
          6);
    // inked() leaves no line between overlapping pieces, so the creases that separate the curled
    // fingers are drawn by hand here.
    cv.line({{72, 64}, {100, 64}}, 2.5f, withAlpha(kInk, 0.6f));
    cv.line({{74, 79}, {100, 79}}, 2.5f, withAlpha(kInk, 0.6f));
    cv.line({{74, 93}, {96, 93}}, 2.5f, withAlpha(kInk, 0.6f));
    cv.fill(roundRectPath(53, 12, 8, 30, 4), withAlpha(kWhite, 0.9f));
    return b;
}

Bitmap drawLock() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    std::vector<Vec2> arc;
    // Angles from pi to 2 pi are the upper half of a circle when y points down: the arc runs from
    // (40, 52) over (64, 28) to (88, 52).
    for (int i = 0; i <= 24; ++i) {
        const float a = kPi + kPi * static_cast<float>(i) / 24;
        arc.push_back(polar({64, 52}, 24, a));
    }
    // Straight legs lengthen the shackle to y 66, beyond the body's top at 56. The body is painted
    // later and hides their ends, so the shackle seems to go into it.
    arc.insert(arc.begin(), {40, 66});
    arc.push_back({88, 66});
    const Path body = roundRectPath(24, 56, 80, 64, 14);
    softShadow(cv, body, {2, 4}, 3, 0.3f);
    cv.fill(strokePolyline(arc, 19), kInk);
    cv.fill(strokePolyline(arc, 12), vertical(20, 70, rgb(0xE4E9F0), rgb(0x8D98A8)));
    cv.stroke(body, 6, kInk);
    cv.fill(body, vertical(56, 120, rgb(0xFFD95A), rgb(0xE09412)));
    cv.fill(roundRectPath(30, 62, 68, 14, 7), withAlpha(kWhite, 0.35f));
    cv.fill(circlePath({64, 84}, 10), rgb(0x4A3008));
    cv.fill(polygonPath({{59, 86}, {69, 86}, {72, 106}, {56, 106}}), rgb(0x4A3008));
    return b;
}

Bitmap drawBin() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path bodyShape = polygonPath({{30, 40}, {98, 40}, {90, 118}, {38, 118}});
    const Path lid = roundRectPath(22, 26, 84, 16, 6);
    const Path handle = roundRectPath(50, 14, 28, 16, 6);
    softShadow(cv, Path(bodyShape).add(lid), {2, 4}, 3, 0.3f);
    // Stroked twice and never filled, so the handle is an open loop. Its lower edge is covered by
    // the lid, painted afterwards.
    cv.stroke(handle, 12, kInk);
    cv.fill(strokePath(handle, 5), rgb(0x9AA8BA));
    inked(cv,
          {{bodyShape, Paint::linear({30, 0}, {98, 0}, {{0, rgb(0xB9C6D6)}, {1, rgb(0x7F8EA3)}})},
           {lid, vertical(26, 42, rgb(0xD5DEE9), rgb(0x8E9DB2))}},
          6);
    // The ribs lean with the tapering body: the one at x 48 ends at 49.6 and the one at 80 ends at
    // 78.4, while the middle one stays upright.
    for (float x : {48.0f, 64.0f, 80.0f}) {
        const float spread = (x - 64) * 0.1f;
        cv.line({{x, 52}, {x - spread, 106}}, 6, withAlpha(rgb(0x56657B), 0.8f));
    }
    return b;
}

Bitmap drawGear() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Vec2 c{64, 64};
    std::vector<Vec2> pts;
    const int teeth = 8;
    // Five points per tooth, in order of angle: the middle of the gap before it at radius 44, the
    // foot, the two tip corners at 57, and the other foot. With t at 45 degrees a tooth is about
    // 24 degrees wide at the foot and 15 at the tip. The next tooth supplies the middle of the
    // following gap.
    for (int i = 0; i < teeth; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / teeth;
        const float t = 2 * kPi / teeth;
        pts.push_back(polar(c, 44, a - t * 0.5f));
        pts.push_back(polar(c, 44, a - t * 0.27f));
        pts.push_back(polar(c, 57, a - t * 0.17f));
        pts.push_back(polar(c, 57, a + t * 0.17f));
        pts.push_back(polar(c, 44, a + t * 0.27f));
    }
    Path gearShape = polygonPath(pts);
    Path withHole = gearShape;
    // The hole is a second contour in the same path. The stroke outlines it together with the
    // teeth, and the even-odd rule in the fill below leaves it open whichever way the circle
    // winds. The shadow is taken from the shape without the hole.
    withHole.add(circlePath(c, 17));
    softShadow(cv, gearShape, {2, 3}, 3, 0.3f);
    cv.stroke(withHole, 6, kInk);
    cv.fill(withHole, vertical(6, 122, rgb(0xDCE3EC), rgb(0x7C8A9E)), FillRule::EvenOdd);
    cv.fill(ringPath(c, 31, 5), withAlpha(rgb(0x56657B), 0.35f));
    cv.fill(ringPath(c, 20, 2.5f), withAlpha(kWhite, 0.6f));
    return b;
}

Bitmap drawTrophy() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    Path cup;
    cup.moveTo({30, 14})
        .lineTo({98, 14})
        .cubicTo({98, 52}, {86, 74}, {64, 78})
        .cubicTo({42, 74}, {30, 52}, {30, 14});
    const Path stem = rectPath(57, 76, 14, 18);
    const Path foot = roundRectPath(40, 90, 48, 12, 5);
    const Path plinth = roundRectPath(32, 100, 64, 20, 6);
    // The handles are whole ellipses centred on the cup's upper sides, x 30 and 98. The cup comes
    // last in the list given to inked(), so it covers their inner halves and only the outer loops
    // remain.
    Path handles = strokePath(ellipsePath({30, 36}, 16, 17), 7);
    handles.add(strokePath(ellipsePath({98, 36}, 16, 17), 7));
    softShadow(cv, Path(cup).add(plinth), {2, 4}, 3, 0.3f);
    inked(cv,
          {{handles, gold(14, 60)},
           {plinth, vertical(100, 120, rgb(0x9A5B34), rgb(0x5E341B))},
           {foot, gold(90, 102)},
           {stem, gold(76, 94)},
           {cup, gold(14, 78)}},
          6);
    cv.fill(starPath({64, 40}, 15, 7, 5), withAlpha(rgb(0xFFF7C8), 0.95f));
    cv.fill(roundRectPath(38, 20, 8, 36, 4), withAlpha(kWhite, 0.55f));
    cv.fill(roundRectPath(50, 106, 28, 7, 3), rgb(0xF4CF5A));
    return b;
}

// A star not yet earned: the same shape as the gold one, in flat stone grey.
Bitmap drawGreyStar() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    // The same centre and radii as in drawStar. Change them in both places, or a star would alter
    // its outline when it turns from grey to gold.
    const Path star = starPath({64, 68}, 58, 27, 5);
    softShadow(cv, star, {0, 3}, 3, 0.2f);
    cv.stroke(star, 9, rgb(0x8C96A6));
    cv.fill(star, vertical(10, 124, rgb(0xDCE2EA), rgb(0xB4BDCA)));
    cv.pushClip(star);
    cv.fill(starPath({64, 66}, 44, 19, 5), withAlpha(kWhite, 0.25f));
    cv.popClip();
    return b;
}

// The rosette of an achievement tier: a scalloped medal over two ribbon tails, bronze for the
// first tier, silver for the second, gold for the third and a finished set.
Bitmap drawAchievementRibbon(int tier) {
    // The four colours of a tier: highlight, body and shade of the medal, and the ribbon's own
    // colour, which differs per tier so the tiers are also told apart by their tails.
    struct Metal {
        Color light, mid, dark, tail;
    };
    static const Metal kMetals[3] = {
        {rgb(0xF6C79A), rgb(0xCD7F32), rgb(0x7A4316), rgb(0x3D93F0)},
        {rgb(0xFFFFFF), rgb(0xC3CCD8), rgb(0x6E7A8C), rgb(0xFF4D5E)},
        {rgb(0xFFF4B0), rgb(0xFFC93A), rgb(0xB8780C), rgb(0x8E44D6)},
    };
    // Tiers count from 1. Values outside 1 to 3 are pulled to the nearest one instead of reading
    // outside the table: 0 is drawn as bronze, 5 as gold.
    const Metal& m = kMetals[std::clamp(tier, 1, 3) - 1];
    Bitmap b = makeBitmap(192, 256);
    Canvas cv(b);
    const Vec2 c{96, 92};
    // Tails first, so the medal covers their tops; each ends in a swallow-tail notch.
    const Path left = polygonPath({{70, 110}, {100, 124}, {70, 246}, {54, 222}, {34, 234}});
    const Path right = polygonPath({{122, 110}, {92, 124}, {122, 246}, {138, 222}, {158, 234}});
    softShadow(cv, Path(left).add(right), {0, 3}, 3, 0.25f);
    inked(cv,
          {{left, vertical(110, 246, lighten(m.tail, 0.15f), darken(m.tail, 0.25f))},
           {right, vertical(110, 246, lighten(m.tail, 0.05f), darken(m.tail, 0.35f))}},
          6);
    std::vector<Vec2> scallops;
    // 48 points, 7.5 degrees apart, alternate between radius 80 and 70, which gives the rosette 24
    // points.
    for (int i = 0; i < 48; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 48;
        scallops.push_back(polar(c, (i % 2) ? 70 : 80, a));
    }
    const Path rosette = polygonPath(scallops);
    softShadow(cv, rosette, {0, 4}, 4, 0.3f);
    inked(cv, {{rosette, vertical(12, 172, m.mid, m.dark)}}, 6);
    cv.fill(circlePath(c, 58), vertical(34, 150, m.light, m.mid));
    cv.fill(ringPath(c, 50, 3), withAlpha(m.dark, 0.55f));
    // A dark star 3 px lower than the light one drawn next; the strip that stays visible under it
    // makes the star look raised.
    cv.fill(starPath({96, 95}, 36, 16, 5), withAlpha(m.dark, 0.6f));
    cv.fill(starPath({96, 92}, 36, 16, 5), vertical(56, 128, kWhite, m.light));
    cv.pushClip(circlePath(c, 58));
    cv.fill(
        transformed(ellipsePath({0, 0}, 40, 16), Affine::translate(74, 58) * Affine::rotate(-0.6f)),
        withAlpha(kWhite, 0.35f));
    cv.popClip();
    return b;
}

// The reward button of a finished set: a gold plate with a white check mark.
Bitmap drawAchievementComplete() {
    Bitmap b = makeBitmap(256, 128);
    Canvas cv(b);
    // The two plates have the same outlines as those in drawButton, so this sprite can take a
    // button's place without the shape changing.
    const Path edge = roundRectPath(4, 10, 248, 114, 40);
    const Path face = roundRectPath(4, 4, 248, 110, 40);
    softShadow(cv, edge, {0, 2}, 2, 0.3f);
    cv.fill(edge, rgb(0x8A5A06));
    cv.fill(face, gold(4, 114));
    cv.fill(roundRectPath(16, 10, 224, 46, 24),
            vertical(10, 56, withAlpha(kWhite, 0.55f), withAlpha(kWhite, 0.08f)));
    cv.stroke(face, 2.5f, withAlpha(rgb(0x8A5A06), 0.8f));
    // The tick is drawn 24 px wide in brown and then 14 px wide in white, which leaves a 5 px
    // border.
    const std::vector<Vec2> tick = {{96, 62}, {120, 86}, {164, 38}};
    cv.fill(strokePolyline(tick, 24), withAlpha(rgb(0x8A5A06), 0.9f));
    cv.fill(strokePolyline(tick, 14), kWhite);
    return b;
}

Bitmap drawShop() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path bag = polygonPath({{28, 42}, {100, 42}, {108, 118}, {20, 118}});
    std::vector<Vec2> arc;
    for (int i = 0; i <= 20; ++i)
        arc.push_back(polar({64, 46}, 20, kPi + kPi * static_cast<float>(i) / 20));
    softShadow(cv, bag, {2, 4}, 3, 0.3f);
    // The handle is painted before the bag. Its ends at y 46 lie below the bag's top edge at 42,
    // so the bag hides them and the handle seems to come from behind.
    cv.fill(strokePolyline(arc, 13), kInk);
    cv.fill(strokePolyline(arc, 6), rgb(0xFFC2DA));
    inked(cv, {{bag, vertical(42, 118, rgb(0xFF6FA8), rgb(0xD62E70))}}, 6);
    cv.fill(polygonPath({{28, 42}, {100, 42}, {101, 54}, {27, 54}}),
            withAlpha(rgb(0x8E1446), 0.35f));
    // The eyelets sit under the handle's two ends, at x 44 and 84 (64 minus and plus the arc's
    // radius of 20). Moving the arc means moving them too.
    cv.fill(circlePath({44, 50}, 4), kInk);
    cv.fill(circlePath({84, 50}, 4), kInk);
    cv.fill(starPath({64, 86}, 20, 9, 5), kWhite);
    return b;
}

// A rewarded video: a white play sign on a red rounded screen, for the buttons that play one.
Bitmap drawVideo() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path screen = roundRectPath(10, 22, 108, 84, 22);
    softShadow(cv, screen, {2, 4}, 3, 0.3f);
    inked(cv, {{screen, vertical(22, 106, rgb(0xFF6B6B), rgb(0xD62839))}}, 6);
    cv.pushClip(screen);
    cv.fill(transformed(ellipsePath({0, 0}, 50, 16), Affine::translate(52, 34)),
            withAlpha(kWhite, 0.25f));
    cv.popClip();
    const Path tri = polygonPath({{52, 44}, {86, 64}, {52, 84}});
    cv.fill(strokePath(tri, 8), kWhite);
    cv.fill(tri, kWhite);
    return b;
}

// A round video sign: a play triangle in a white ring on a dark disc, as on the video crate.
Bitmap drawPlay() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Vec2 c{64, 64};
    softShadow(cv, circlePath(c, 58), {0, 3}, 3, 0.3f);
    cv.fill(circlePath(c, 58), vertical(6, 122, rgb(0x3A4668), rgb(0x1D2540)));
    cv.fill(ringPath(c, 52, 8), kWhite);
    // The corners average to x (50 + 92 + 50) / 3 = 64, the disc's centre. Centring the triangle
    // by its left and right ends instead would make it look pushed to the left.
    const Path tri = polygonPath({{50, 38}, {92, 64}, {50, 90}});
    cv.fill(strokePath(tri, 8), kWhite);
    cv.fill(tri, kWhite);
    return b;
}

// The store's stand-in for a kite not yet discovered: a plain grey kite with a question mark,
// so a locked row still reads as a kite to come.
Bitmap drawLockedKite() {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    const Vec2 top{128, 20}, right{214, 104}, bottom{128, 236}, left{42, 104};
    const Path kite = polygonPath({top, right, bottom, left});
    softShadow(cv, kite, {4, 6}, 4, 0.25f);
    cv.fill(strokePath(kite, 8), rgb(0x6B778A));
    cv.fill(kite, vertical(20, 236, rgb(0xC9D2DE), rgb(0x98A4B6)));
    cv.fill(polygonPath({top, {128, 104}, left}), withAlpha(kWhite, 0.3f));
    cv.line({top, bottom}, 3, withAlpha(rgb(0x6B778A), 0.7f));
    cv.line({left, right}, 3, withAlpha(rgb(0x6B778A), 0.7f));
    // The question mark: a hook and a dot.
    std::vector<Vec2> hook;
    // The hook turns from 189 to 432 degrees: it starts at the left, passes over the top and the
    // right side and ends at the lower right. The two points added after the loop bring it back to
    // the middle and down as the stem.
    for (int i = 0; i <= 20; ++i) {
        const float a = kPi * (1.05f + 1.35f * static_cast<float>(i) / 20);
        hook.push_back(polar({128, 96}, 26, a));
    }
    hook.push_back({128, 132});
    hook.push_back({128, 148});
    cv.fill(strokePolyline(hook, 22), rgb(0x56627A));
    cv.fill(strokePolyline(hook, 13), kWhite);
    cv.fill(circlePath({128, 178}, 12), rgb(0x56627A));
    cv.fill(circlePath({128, 178}, 7), kWhite);
    return b;
}

// The settings page's row icons, drawn in the same inked style as the other icons.

// An arc of sound waves around `c`, from angle a0 to a1 (radians, y down).
std::vector<Vec2> arcPoints(Vec2 c, float r, float a0, float a1) {
    // Returns 17 points, both ends included. They form an open line, which the caller still has to
    // stroke.
    std::vector<Vec2> pts;
    for (int i = 0; i <= 16; ++i)
        pts.push_back(polar(c, r, a0 + (a1 - a0) * static_cast<float>(i) / 16));
    return pts;
}

Bitmap drawSpeaker() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path body = polygonPath({{14, 48}, {36, 48}, {66, 22}, {66, 106}, {36, 80}, {14, 80}});
    softShadow(cv, body, {2, 4}, 3, 0.3f);
    inked(cv, {{body, vertical(22, 106, rgb(0x6FB6FF), rgb(0x2F6FD0))}}, 6);
    // Both waves are centred on the cone's front edge at x 66 and open about 52 degrees up and
    // down from the direction to the right. They stay clear of the body, so they are stroked after
    // it.
    for (float r : {22.0f, 40.0f}) {
        const auto arc = arcPoints({66, 64}, r, -0.9f, 0.9f);
        cv.fill(strokePolyline(arc, 13), kInk);
        cv.fill(strokePolyline(arc, 6), rgb(0x6FB6FF));
    }
    return b;
}

Bitmap drawNote() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path heads = Path(ellipsePath({38, 96}, 17, 13)).add(ellipsePath({92, 84}, 17, 13));
    const Path stems = Path(rectPath(48, 28, 9, 70)).add(rectPath(102, 16, 9, 70));
    const Path beam = polygonPath({{48, 26}, {111, 12}, {111, 32}, {48, 46}});
    // Heads, stems and beam are joined into one path so that a single gradient and outline run
    // over the whole note; separate pieces would each need their own ramp.
    const Path all = Path(heads).add(stems).add(beam);
    softShadow(cv, all, {2, 4}, 3, 0.3f);
    inked(cv, {{all, vertical(12, 110, rgb(0xB985FF), rgb(0x6B3FD0))}}, 6);
    cv.fill(ellipsePath({32, 92}, 6, 4), withAlpha(kWhite, 0.6f));
    cv.fill(ellipsePath({86, 80}, 6, 4), withAlpha(kWhite, 0.6f));
    return b;
}

Bitmap drawBell() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    Path bell;
    bell.moveTo({64, 16})
        .cubicTo({94, 16}, {98, 44}, {98, 66})
        .cubicTo({98, 80}, {108, 88}, {112, 96})
        .lineTo({16, 96})
        .cubicTo({20, 88}, {30, 80}, {30, 66})
        .cubicTo({30, 44}, {34, 16}, {64, 16});
    const Path clapper = circlePath({64, 104}, 12);
    const Path knob = circlePath({64, 14}, 8);
    softShadow(cv, Path(bell).add(clapper), {2, 4}, 3, 0.3f);
    // Clapper and knob come before the bell, which covers the upper part of one and the lower part
    // of the other. Each gold ramp spans its own piece, so the small ones show the full range of
    // tones as well.
    inked(cv, {{clapper, gold(92, 116)}, {knob, gold(6, 22)}, {bell, gold(16, 96)}}, 6);
    cv.fill(roundRectPath(40, 34, 9, 40, 4), withAlpha(kWhite, 0.55f));
    return b;
}

Bitmap drawVibrate() {
    Bitmap b = makeBitmap(128, 128);
    Canvas cv(b);
    const Path phone = roundRectPath(40, 12, 48, 104, 12);
    softShadow(cv, phone, {2, 4}, 3, 0.3f);
    inked(cv, {{phone, vertical(12, 116, rgb(0x5C6B80), rgb(0x2E3848))}}, 6);
    cv.fill(roundRectPath(47, 24, 34, 74, 5), vertical(24, 98, rgb(0x9FE3FF), rgb(0x3DA5E0)));
    cv.fill(circlePath({64, 106}, 4), withAlpha(kWhite, 0.7f));
    // side mirrors the zigzag: its inner corners are at x 26 and 102 and its outer ones 8 px
    // further away from the phone.
    for (float side : {-1.0f, 1.0f}) {
        const float x = 64 + side * 38;
        const std::vector<Vec2> zig = {
            {x, 36}, {x + side * 8, 48}, {x, 60}, {x + side * 8, 72}, {x, 84}};
        cv.fill(strokePolyline(zig, 12), kInk);
        cv.fill(strokePolyline(zig, 5), rgb(0xFFC94D));
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Kites

enum class Pattern { Quarters, Stripes, Diagonal, Checks, Dots, Rays, Chevrons, Rings, Count };

// What a kite's level decides about its colours, pattern and decorations; the silhouette is kept
// apart in KiteGeom. kiteLook() fills it in, and the drawing code reads it without asking for the
// level's thresholds again, except for the glow's strength and the number of sparkles.
struct KiteLook {
    int level = 0;
    int family = 0;
    Color main, second, accent, outline;
    Pattern pattern = Pattern::Quarters;
    bool gold = false, glow = false, sparkles = false, emblem = false, tassel = false;
    int mainStrands = 1;  // tails from the main anchor
    int bows = 1;         // per tail
    int ribbons = 0;      // wide streamers, in pairs
    float tailLen = 40;
};

// Fifteen clear hues around the wheel. Level L uses hue (7 L) mod 15, so neighbouring levels
// sit almost opposite each other and each hue comes back only in a different silhouette family.
constexpr std::uint32_t kHues[15] = {0xF0433A, 0xFF7A1A, 0xFFB81C, 0xF2D40C, 0x8CD424,
                                     0x2DB84C, 0x12B5A0, 0x1FC1E8, 0x3A86F0, 0x4B55D6,
                                     0x7E4BE0, 0xB23FCE, 0xE0379B, 0xFF6FAE, 0xC81D4E};
// Pattern colours for dark sails; kDarkSeconds holds those for light sails. The two lists differ
// in length, so an index has to be reduced by the length of the list in use.
constexpr std::uint32_t kLightSeconds[5] = {0xFFF5DC, 0xFFFFFF, 0xFFE066, 0xC8F1FF, 0xFFD6E6};
constexpr std::uint32_t kDarkSeconds[4] = {0x243B7A, 0x5E2A96, 0x9A1B4B, 0x1F5F6E};

// Works out a kite's look from its level alone, so a level looks the same whenever it is drawn.
// Levels come in bands of five: the band picks the silhouette, and the level within it varies hue
// and pattern.
KiteLook kiteLook(int level) {
    KiteLook k;
    k.level = level;
    k.family = level / 5;
    // Level 1 gives 7, level 2 gives 14 and level 3 gives 21 mod 15 = 6. Since 7 and 15 share no
    // factor, fifteen successive levels use fifteen different hues; level 16 is the first to
    // repeat level 1's, three bands later.
    const int hue = (level * 7) % 15;
    k.main = rgb(kHues[hue]);
    // The pattern colour contrasts in brightness with the sail, so the pattern also reads in grey.
    const bool lightSail = luminance(k.main) > 0.5f;
    const std::uint32_t* seconds = lightSail ? kDarkSeconds : kLightSeconds;
    const std::size_t count = lightSail ? std::size(kDarkSeconds) : std::size(kLightSeconds);
    // Tries the list from a start that depends on the level and stops at the first colour far
    // enough from the sail's, measured as squared distance in RGB. Level 7 starts at 7 + 1 = 8,
    // which is entry 3 of the five light colours or entry 0 of the four dark ones. If none is far
    // enough, the last one tried stays.
    for (std::size_t i = 0; i < count; ++i) {
        k.second = rgb(seconds[(static_cast<std::size_t>(level + level / 5) + i) % count]);
        const float dr = k.second.r - k.main.r, dg = k.second.g - k.main.g,
                    db = k.second.b - k.main.b;
        if (dr * dr + dg * dg + db * db > 0.45f) break;
    }
    // Four entries further in the hue list, wrapping around, so tails and bows stand out from the
    // sail. Hue 13 takes its accent from entry 2.
    k.accent = rgb(kHues[(hue + 4) % 15]);
    k.outline = darken(k.main, 0.62f);
    // Level 7 gives 3 * (2 + 1) = 9 mod 8 = 1, Stripes, and level 8 gives 12 mod 8 = 4, Dots. The
    // cast needs the enumerators to be numbered from 0 without gaps, with Count last.
    k.pattern =
        level == 0
            ? Pattern::Quarters
            // Steps of 3 (coprime to the 8 patterns) from level to level and from band to
            // band, so neighbours never share a pattern and every pattern meets every family.
            : static_cast<Pattern>((3 * (level % 5 + level / 5)) %
                                   static_cast<int>(Pattern::Count));
    // Decorations are added at rising levels and none is taken away again, so a higher kite looks
    // at least as rich as a lower one: emblem at 18, gold and tassel at 25, glow at 32, sparkles
    // at 38.
    k.gold = level >= 25;
    k.glow = level >= 32;
    k.sparkles = level >= 38;
    k.emblem = level >= 18;
    k.tassel = level >= 25;
    k.mainStrands = level >= 30 ? 2 : 1;
    // One bow up to level 8, two from 9, three from 18 and four from 27. This is an upper limit:
    // drawTail() uses fewer on a tail that is too short for them.
    k.bows = std::min(4, 1 + level / 9);
    // Counts pairs, not single streamers: none below level 8, one pair up to 21, two pairs from
    // 22.
    k.ribbons = level >= 8 ? (level >= 22 ? 2 : 1) : 0;
    k.tailLen = 34 + 2.4f * static_cast<float>(level);
    return k;
}

// A silhouette and the places where the rest is attached, in the pixels of a 256 px sprite. The
// body includes sail, panels and fins and is used for shadow, glow and outline; only the sail
// receives colour and pattern. A part left out of the body would have no outline.
struct KiteGeom {
    Path body;  // whole silhouette: sail, frame, hole contours
    FillRule rule = FillRule::NonZero;
    Path sail;        // where the pattern goes
    Path dark;        // panels shaded darker (box sides, keel)
    Path fins;        // fish fins, drawn in the accent colour
    // Set by scaledGeom() alone. Paths and anchors are already mapped when a scaled geometry is
    // returned; this is kept for markings that are still written in unscaled coordinates.
    Affine toSprite;  // design coordinates -> sprite, for the family's markings
    std::vector<std::vector<Vec2>> spars;
    // Where the pattern, emblem, lighting and ring of sparkles are centred. It is chosen by eye
    // for each silhouette and need not be the middle of its box.
    Vec2 centre{128, 92};
    Vec2 mainAnchor{128, 176};
    // Must hold two entries, left first: drawKite() reads both by index as soon as a level has
    // ribbons.
    std::vector<Vec2> ribbonAnchors;  // left, right
};

// The simplest silhouette: the body is the sail, the spars cross at the centre, the tail hangs
// from the lower tip and the ribbons from the side tips.
KiteGeom diamondGeom() {
    KiteGeom g;
    g.body = polygonPath({{128, 10}, {206, 74}, {128, 178}, {50, 74}});
    g.sail = g.body;
    g.spars = {{{128, 10}, {128, 178}}, {{50, 74}, {206, 74}}};
    g.centre = {128, 74};
    g.mainAnchor = {128, 178};
    g.ribbonAnchors = {{50, 74}, {206, 74}};
    return g;
}

KiteGeom deltaGeom() {
    KiteGeom g;
    Path sail;
    sail.moveTo({128, 12})
        .lineTo({234, 124})
        .quadTo({178, 108}, {128, 136})
        .quadTo({78, 108}, {22, 124});
    // The keel is shaded through dark and is also part of the body, so it is outlined with the
    // sail. Its foot at y 164, not the sail's edge, is where the tail starts.
    const Path keel = polygonPath({{128, 96}, {142, 164}, {114, 164}});
    g.sail = sail;
    g.dark = keel;
    g.body = Path(sail).add(keel);
    g.spars = {{{128, 12}, {128, 136}}, {{60, 92}, {196, 92}}};
    g.centre = {128, 84};
    g.mainAnchor = {128, 164};
    g.ribbonAnchors = {{22, 124}, {234, 124}};
    return g;
}

KiteGeom boxGeom() {
    KiteGeom g;
    Path front = rectPath(58, 16, 92, 60).add(rectPath(58, 112, 92, 60));
    // The side panels are the right edges of the two front panels pushed 50 px right and 12 px up,
    // which gives the box its depth. They are part of the sail, so the pattern runs over them, and
    // also of dark, so they end up in shade.
    Path side = polygonPath({{150, 16}, {200, 4}, {200, 64}, {150, 76}})
                    .add(polygonPath({{150, 112}, {200, 100}, {200, 160}, {150, 172}}));
    // The sticks go into the body but not into the sail: they take part in the shadow and the
    // outline and stay free of colour and pattern.
    Path sticks = strokePolyline({{58, 16}, {58, 172}}, 6)
                      .add(strokePolyline({{150, 16}, {150, 172}}, 6))
                      .add(strokePolyline({{200, 4}, {200, 160}}, 6))
                      .add(strokePolyline({{58, 16}, {108, 4}, {200, 4}}, 4))
                      .add(strokePolyline({{108, 4}, {108, 16}}, 4));
    g.sail = Path(front).add(side);
    g.dark = side;
    g.body = Path(g.sail).add(sticks);
    g.spars = {{{58, 16}, {150, 76}},
               {{150, 16}, {58, 76}},
               {{58, 112}, {150, 172}},
               {{150, 112}, {58, 172}}};
    g.centre = {112, 94};
    g.mainAnchor = {104, 172};
    g.ribbonAnchors = {{58, 172}, {150, 172}};
    return g;
}

KiteGeom hexGeom() {
    KiteGeom g;
    g.body = polygonPath({{128, 8}, {206, 40}, {206, 142}, {128, 176}, {50, 142}, {50, 40}});
    g.sail = g.body;
    g.spars = {{{128, 8}, {128, 176}}, {{50, 40}, {206, 40}}, {{50, 142}, {206, 142}}};
    g.centre = {128, 92};
    g.mainAnchor = {128, 176};
    g.ribbonAnchors = {{50, 142}, {206, 142}};
    return g;
}

KiteGeom starGeom() {
    KiteGeom g;
    const Vec2 c{128, 96};
    g.body = starPath(c, 94, 42, 5);
    g.sail = g.body;
    // One spar from the centre to each tip. The angles start straight up and step by 72 degrees,
    // as the tips of the star do.
    for (int i = 0; i < 5; ++i)
        g.spars.push_back({c, polar(c, 94, -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5)});
    g.centre = c;
    // The notch between the two lower points: 96 plus the inner radius of 42 is 138. The ribbons
    // hang from the lower tips, at 126 degrees for the left and 54 for the right one.
    g.mainAnchor = {128, 138};
    g.ribbonAnchors = {polar(c, 94, -kPi / 2 + 6 * kPi / 5), polar(c, 94, -kPi / 2 + 4 * kPi / 5)};
    return g;
}

KiteGeom birdGeom() {
    KiteGeom g;
    // Right half, head to tail; the left half is its mirror.
    const std::vector<Vec2> half{{128, 14},  {137, 18},  {142, 30},  {141, 44},  {160, 56},
                                 {194, 48},  {226, 34},  {246, 26},  {238, 50},  {226, 70},
                                 {218, 66},  {210, 84},  {200, 78},  {192, 98},  {182, 90},
                                 {172, 108}, {160, 100}, {150, 114}, {160, 150}, {150, 146},
                                 {144, 164}, {134, 156}, {128, 168}};
    // The half outline starts and ends on the axis at x 128, which closes the silhouette at head
    // and tail without a gap.
    g.body = symmetricOutline(half);
    g.sail = g.body;
    g.spars = {{{128, 30}, {128, 160}}, {{16, 30}, {70, 52}, {128, 58}, {186, 52}, {240, 30}}};
    g.centre = {128, 72};
    g.mainAnchor = {128, 166};
    g.ribbonAnchors = {{30, 66}, {226, 66}};
    return g;
}

KiteGeom fishGeom() {
    KiteGeom g;
    // A fish seen from above, head up: widest behind the eyes, tapering to a forked tail.
    Path body;
    body.moveTo({128, 6})
        .cubicTo({166, 6}, {186, 40}, {180, 76})
        .cubicTo({176, 110}, {150, 136}, {138, 150})
        .lineTo({118, 150})
        .cubicTo({106, 136}, {80, 110}, {76, 76})
        .cubicTo({70, 40}, {90, 6}, {128, 6});
    // Tail fin and side fins; they get the accent colour and fin rays later.
    Path fins;
    fins.moveTo({118, 140})
        .cubicTo({100, 160}, {74, 176}, {60, 206})
        .quadTo({96, 190}, {128, 198})
        .quadTo({160, 190}, {196, 206})
        .cubicTo({182, 176}, {156, 160}, {138, 140});
    Path side = polygonPath({{176, 82}, {214, 106}, {210, 120}, {172, 104}});
    // The left side fin is mirrored from the right one, with its winding restored, so the two
    // behave alike when joined to the tail fin.
    fins.add(side).add(mirrored(side, 128));
    // The fins are kept out of the sail, so the pattern stops at the fish's body; drawKite()
    // colours them separately. They are still in the body path for shadow and glow.
    g.sail = body;
    g.fins = fins;
    g.body = Path(body).add(fins);
    g.centre = {128, 80};
    g.mainAnchor = {128, 198};
    g.ribbonAnchors = {{62, 204}, {194, 204}};
    return g;
}

KiteGeom ringGeom() {
    KiteGeom g;
    const Vec2 c{128, 92};
    std::vector<Vec2> outer;
    // The radius swings between 77 and 87 twelve times around, which scallops the rim; 240 points
    // give 20 to each wave, enough to look smooth.
    for (int i = 0; i < 240; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 240;
        outer.push_back(polar(c, 82 + 5 * std::cos(12 * a), a));
    }
    g.body = polygonPath(outer);
    // The hole runs against the outer contour, so under the non-zero rule the two windings cancel
    // inside it and it stays open. Without the reversal they would add up and the hole would be
    // filled.
    Path hole = circlePath(c, 38);
    std::reverse(hole.contours[0].begin(), hole.contours[0].end());
    g.body.add(hole);
    g.sail = g.body;
    // Two spars straight across the ring at 45 and 135 degrees. They also cross the open middle,
    // where they remain visible because spars are not clipped to the sail.
    for (int i = 0; i < 2; ++i) {
        const float a = kPi / 4 + kPi * static_cast<float>(i) / 2;
        g.spars.push_back({polar(c, 84, a), polar(c, 84, a + kPi)});
    }
    g.centre = c;
    // Just inside the rim: straight down, at 90 degrees, the wave is at its peak and the rim lies
    // at 92 + 87 = 179.
    g.mainAnchor = {128, 178};
    g.ribbonAnchors = {polar(c, 86, kPi * 0.95f), polar(c, 86, kPi * 0.05f)};
    return g;
}

KiteGeom butterflyGeom() {
    KiteGeom g;
    Path upper;
    upper.moveTo({132, 86})
        .cubicTo({156, 22}, {222, -2}, {240, 32})
        .cubicTo({252, 70}, {204, 106}, {134, 102});
    Path lower;
    lower.moveTo({134, 108})
        .cubicTo({194, 100}, {230, 136}, {206, 170})
        .cubicTo({186, 196}, {146, 170}, {132, 118});
    // Both right wings are joined before mirroring, so the left side takes over any change to
    // them. The wings start a few pixels from the axis, and the body, 22 px wide, covers the gap.
    Path wings = withMirror(Path(upper).add(lower));
    const Path torso = ellipsePath({128, 104}, 11, 54);
    Path antennae = strokePolyline({{124, 56}, {116, 38}, {104, 24}, {96, 20}}, 4)
                        .add(strokePolyline({{132, 56}, {140, 38}, {152, 24}, {160, 20}}, 4))
                        .add(circlePath({95, 19}, 6))
                        .add(circlePath({161, 19}, 6));
    g.sail = wings;
    g.dark = Path(torso).add(antennae);
    g.body = Path(wings).add(torso).add(antennae);
    g.centre = {128, 96};
    g.mainAnchor = {128, 156};
    g.ribbonAnchors = {{44, 150}, {212, 150}};
    return g;
}

// Works on its own copy. The point (128, 6) stays on the axis and moves down by dy; everything
// else shrinks towards it. For the fish, with f 0.86 and dy 10, the tail anchor moves from y 198
// to 16 + 192 * 0.86, about 181.
KiteGeom scaledGeom(KiteGeom g, float f, float dy) {
    // Shrink about the top centre (and shift down by dy), to leave room for the tails below and
    // for outline and glow at the top.
    const Affine m =
        Affine::translate(128, 6 + dy) * Affine::scale(f, f) * Affine::translate(-128, -6);
    // Each path, spar and anchor must pass through the same matrix, or tails and spars would come
    // loose from the sail. A path or point added to KiteGeom has to be mapped here as well. Line
    // widths are not scaled, so outlines stay equally thick in all families.
    for (Path* p : {&g.body, &g.sail, &g.dark, &g.fins}) *p = transformed(*p, m);
    for (auto& s : g.spars)
        for (auto& v : s) v = m.apply(v);
    g.centre = m.apply(g.centre);
    g.toSprite = m;
    g.mainAnchor = m.apply(g.mainAnchor);
    for (auto& v : g.ribbonAnchors) v = m.apply(v);
    return g;
}

// Families 2 and 4 to 8 are shrunk or shifted and return from the first switch. Families 0, 1 and
// 3 pass through its default and are returned by the second one in their design size.
KiteGeom kiteGeom(int family) {
    switch (family) {
        case 2:
            return scaledGeom(boxGeom(), 1.0f, 5);
        case 4:
            return scaledGeom(starGeom(), 0.94f, 8);
        case 5:
            return scaledGeom(birdGeom(), 0.94f, 0);
        case 6:
            return scaledGeom(fishGeom(), 0.86f, 10);
        case 7:
            return scaledGeom(ringGeom(), 0.88f, 12);
        case 8:
            return scaledGeom(butterflyGeom(), 0.86f, 14);
        default:
            break;
    }
    switch (family) {
        case 0:
            return diamondGeom();
        case 1:
            return deltaGeom();
        case 2:
            return boxGeom();
        case 3:
            return hexGeom();
        case 4:
            return starGeom();
        case 5:
            return birdGeom();
        default:
            return butterflyGeom();
    }
}

// Builds the pattern around the kite's centre, much larger than the sail in most directions. It is
// meant to be filled under a clip of the sail; on its own it would run over the whole sprite.
Path patternPath(Pattern p, Vec2 c) {
    Path out;
    switch (p) {
        case Pattern::Quarters:
            // Two opposite quadrants, upper left and lower right, meeting at c. The other two keep
            // the sail's base colour.
            out = rectPath(0, 0, c.x, c.y).add(rectPath(c.x, c.y, 256 - c.x, 256 - c.y));
            break;
        case Pattern::Stripes:
            // Bands 18 px high every 36 px, so stripe and gap are equal, with one band centred on
            // c.
            for (int k = -6; k <= 6; ++k)
                out.add(rectPath(0, c.y - 9 + 36.0f * static_cast<float>(k), 256, 18));
            break;
        case Pattern::Diagonal:
            for (int k = -9; k <= 9; ++k)
                out.add(rectPath(-200, c.y - 8 + 32.0f * static_cast<float>(k), 656, 16));
            // The bands were laid out level and longer than the sprite, from x -200 to 456, so
            // that they still cross the whole sail after this turn of 45 degrees.
            out = transformed(out, Affine::rotateAbout(c, kPi / 4));
            break;
        case Pattern::Checks:
            // Keeps the squares whose column and row add up to an even number. The bit test also
            // works for the negative indices, where a remainder could be -1.
            for (int i = -8; i <= 8; ++i)
                for (int j = -8; j <= 8; ++j)
                    if (((i + j) & 1) == 0)
                        out.add(rectPath(c.x + 24.0f * static_cast<float>(i) - 12,
                                         c.y + 24.0f * static_cast<float>(j) - 12, 24, 24));
            out = transformed(out, Affine::rotateAbout(c, kPi / 4));
            break;
        case Pattern::Dots:
            for (int j = -7; j <= 7; ++j)
                for (int i = -7; i <= 7; ++i) {
                    // Odd rows are shifted by 15 px, half the spacing, so each dot sits between
                    // two of the row above.
                    const float x = c.x + 30.0f * static_cast<float>(i) + ((j & 1) ? 15.0f : 0.0f);
                    const float y = c.y + 26.0f * static_cast<float>(j);
                    out.add(circlePath({x, y}, 8.5f));
                }
            break;
        case Pattern::Rays:
            // Six wedges of 30 degrees with equal gaps: k moves by 2, and one k stands for 30
            // degrees. The first runs from -105 to -75 degrees and so points straight up.
            for (int k = 0; k < 12; k += 2) {
                const float a = -kPi / 2 + kPi * static_cast<float>(k) / 6 - kPi / 12;
                out.add(wedgePath(c, 300, a, a + kPi / 6));
            }
            break;
        case Pattern::Chevrons:
            for (int k = -5; k <= 6; ++k) {
                const float y = c.y + 34.0f * static_cast<float>(k);
                out.add(strokePolyline({{c.x - 180, y + 120}, {c.x, y}, {c.x + 180, y + 120}}, 15));
            }
            break;
        case Pattern::Rings:
            out.add(circlePath(c, 12));
            // The radii are 28 px apart and each ring is 14 px wide, so rings and gaps match.
            for (float r : {34.0f, 62.0f, 90.0f, 118.0f}) out.add(ringPath(c, r, 14));
            break;
        // Count is only the number of patterns; asking for it yields an empty path.
        case Pattern::Count:
            break;
    }
    return out;
}

// A tail as a wavy polyline that stays inside the sprite.
std::vector<Vec2> tailCurve(Vec2 start, float angle, float len, float amp, float phase) {
    // Walks from the start in steps of 3 px, the heading swinging around angle by up to amp
    // radians; one full swing takes about 90 px. A length of 40 gives 13 steps and 14 points. If
    // the first step already leaves the allowed area, just the start is returned, so callers must
    // check the size.
    std::vector<Vec2> pts{start};
    Vec2 p = start;
    const float step = 3;
    for (float s = step; s <= len; s += step) {
        const float a = angle + amp * std::sin(phase + s * 0.07f);
        p = p + Vec2{std::cos(a), std::sin(a)} * step;
        // Stop short of the edges by a bow's reach, so nothing is cut off at the sprite border.
        if (p.y > 236 || p.x < 20 || p.x > 236) break;
        pts.push_back(p);
    }
    return pts;
}

// Two triangles that touch at the knot, one on each side of the tail. dir is the tail's direction
// there and may have any length, since it is normalised. With size 10 a wing reaches 10 px out and
// is 11 px wide at its end.
Path bowPath(Vec2 at, Vec2 dir, float size) {
    const Vec2 d = normalized(dir);
    const Vec2 n{-d.y, d.x};
    Path p =
        polygonPath({at, at + n * size + d * (size * 0.55f), at + n * size - d * (size * 0.55f)});
    p.add(
        polygonPath({at, at - n * size - d * (size * 0.55f), at - n * size + d * (size * 0.55f)}));
    // Computes twice the signed area of each triangle and reverses those that are negative. Both
    // wings then wind the same way and cannot cancel each other where their strokes or fills
    // overlap.
    for (auto& c : p.contours) {
        float area = 0;
        for (std::size_t i = 0; i < c.size(); ++i)
            area += c[i].x * c[(i + 1) % c.size()].y - c[(i + 1) % c.size()].x * c[i].y;
        if (area < 0) std::reverse(c.begin(), c.end());
    }
    return p;
}

void drawTail(Canvas& cv, const KiteLook& k, const std::vector<Vec2>& pts, int bows, int salt) {
    // A tail that was stopped at its first step has no direction to place a bow by, so nothing is
    // drawn.
    if (pts.size() < 2) return;
    cv.line(pts, 3, rgb(0x3A3F4E));
    const float size = 10 + 0.08f * static_cast<float>(k.level);
    // Keep bows at least ~26 px apart along the tail (points are 3 px apart).
    bows = std::clamp(static_cast<int>(pts.size() * 3 / 26), 1, bows);
    // The limit above comes from the length: 14 points are 42 / 26 = 1 bow, while 47 points would
    // allow 5 and are held to the number requested.
    for (int i = 0; i < bows; ++i) {
        // Evenly along the tail, the last one at its end.
        const float t = static_cast<float>(i + 1) / static_cast<float>(bows);
        // With three bows, t is 1/3, 2/3 and 1. The index is kept at 1 or more because the
        // direction is taken from the point before it.
        const std::size_t idx = std::max<std::size_t>(
            1, static_cast<std::size_t>(t * static_cast<float>(pts.size() - 1)));
        const Vec2 at = pts[idx];
        const Path bow = bowPath(at, pts[idx] - pts[idx - 1], size);
        // Colours alternate along the tail. salt is the strand's number, so the second of two
        // strands starts with the other colour.
        const Color c = ((i + salt) % 2 == 0) ? k.accent : k.second;
        cv.fill(strokePath(bow, 3.5f), k.outline);
        cv.fill(bow, c);
        cv.fill(circlePath(at, 3), k.gold ? rgb(0xFFD23F) : k.outline);
    }
    if (k.tassel) {
        const Vec2 end = pts.back();
        const Path star = starPath(end, 9, 4, 5);
        cv.fill(strokePath(star, 3), rgb(0x7A4E05));
        cv.fill(star, gold(end.y - 9, end.y + 9));
    }
}

// side is -1 for the left streamer and 1 for the right. It tilts the streamer outwards from
// straight down, by about 20 degrees for the first pair and 37 for the second, so the pairs fan
// out instead of covering each other. The second pair is also 16 px longer.
void drawRibbon(Canvas& cv, const KiteLook& k, Vec2 anchor, float side, int index) {
    const float len = 46 + 1.0f * static_cast<float>(k.level) + 16.0f * static_cast<float>(index);
    const float angle = kPi / 2 - side * (0.35f + 0.3f * static_cast<float>(index));
    const auto pts =
        tailCurve(anchor, angle, len, 0.4f, static_cast<float>(k.level) * 0.7f + side * 1.3f);
    // A streamer that was cut short at the sprite's border to fewer than three points is left out;
    // it would be no more than a stub.
    if (pts.size() < 3) return;
    const Path band = taperedBand(pts, 10 + 0.06f * static_cast<float>(k.level), 2.5f);
    const Color c = index == 0 ? k.accent : k.second;
    cv.fill(strokePath(band, 3), k.gold ? rgb(0xB07A10) : k.outline);
    cv.fill(band, c);
}

// Paints one kite from back to front: glow, ribbons and tails, shadow, sail with pattern and
// light, spars, outline, the markings of the animal families, sparkles. The order matters, since
// each layer is meant to cover the ends or edges of the ones before it.
Bitmap drawKite(int level) {
    const KiteLook k = kiteLook(level);
    const KiteGeom g = kiteGeom(k.family);
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);

    // The glow lies under everything else, as a wide blur of the body without an offset. It grows
    // by 0.04 a level: 0.45 at level 32, 0.77 at level 40, and it is held at 0.9.
    if (k.glow) {
        const float strength = 0.45f + 0.04f * static_cast<float>(level - 32);
        softShadow(cv, g.body, {}, 6, std::min(strength, 0.9f), lighten(k.accent, 0.45f));
    }

    // Tails hang behind the sail. Longer ones sweep sideways to stay inside the square.
    for (int r = 0; r < k.ribbons; ++r)
        for (int s = 0; s < 2; ++s)
            drawRibbon(cv, k, g.ribbonAnchors[static_cast<std::size_t>(s)], s == 0 ? -1.0f : 1.0f,
                       r);
    // room is how far down the tail may reach. sweep is the angle below the horizontal at which a
    // straight tail of tailLen drops just that far. With 66 px below the anchor, room is 52.8, and
    // a 34 px tail hangs straight down. At 76 px of room, a 139.6 px tail leans to about 33
    // degrees. The inner minimum keeps asin within its range.
    const float room = std::max(30.0f, 0.8f * (244.0f - g.mainAnchor.y));
    const float sweep = std::clamp(std::asin(std::min(1.0f, room / k.tailLen)), 0.55f, kPi / 2);
    for (int m = 0; m < k.mainStrands; ++m) {
        // Two strands go one to each side. A single one goes left on odd levels and right on even
        // ones, so neighbouring kites differ.
        const float side =
            k.mainStrands == 2 ? (m == 0 ? -1.0f : 1.0f) : ((level & 1) ? -1.0f : 1.0f);
        // For the right side this comes to sweep, for the left to pi - sweep, its mirror image;
        // with sweep at pi / 2 both point straight down.
        const float angle = kPi / 2 - side * (kPi / 2 - sweep);
        const auto pts = tailCurve(g.mainAnchor, angle, k.tailLen, 0.3f,
                                   static_cast<float>(level) * 1.3f + static_cast<float>(m) * 2.5f);
        drawTail(cv, k, pts, k.bows, m);
    }

    // Painted after the tails, so the sail casts its shadow on them, and before the sail, which
    // covers all but the lower right edge of it.
    softShadow(cv, g.body, {3, 5}, 3, 0.25f);

    // Sail: base colour with light from the top left, then the level's pattern inside it.
    cv.fill(g.sail,
            Paint::linear({40, 10}, {210, 200},
                          {{0, lighten(k.main, 0.18f)}, {1, darken(k.main, 0.12f)}}),
            g.rule);
    // From here to the popClip everything stays on the sail: the pattern, the shaded panels, the
    // emblem and both lights are drawn without regard to its edge.
    cv.pushClip(g.sail, g.rule);
    cv.fill(patternPath(k.pattern, g.centre), k.second);
    if (!g.dark.empty()) cv.fill(g.dark, withAlpha(kBlack, 0.28f));
    // The emblem is painted over the pattern, which would otherwise make the star hard to see, and
    // before the lights, so they fall on it as on the cloth.
    if (k.emblem) {
        const Path disc = circlePath(g.centre, 19);
        cv.fill(strokePath(disc, 4), k.outline);
        cv.fill(disc, k.gold ? gold(g.centre.y - 19, g.centre.y + 19) : Paint(kWhite));
        cv.fill(starPath(g.centre, 13, 6, 5), k.main);
    }
    cv.fill(rectPath(0, 0, 256, 256),
            Paint::radial({g.centre.x - 50, g.centre.y - 60}, 150,
                          {{0, withAlpha(kWhite, 0.32f)}, {1, withAlpha(kWhite, 0)}}));
    cv.fill(rectPath(0, 0, 256, 256),
            vertical(g.centre.y, g.centre.y + 110, withAlpha(kBlack, 0), withAlpha(kBlack, 0.16f)));
    cv.popClip();

    const Color spar = k.gold ? rgb(0xE9B533) : withAlpha(rgb(0x5B3A1E), 0.85f);
    // The spars are drawn after the clip has ended, so they may reach the very edge and cross
    // openings such as the ring's middle; the outline that follows covers their ends.
    for (const auto& s : g.spars) cv.line(s, 3.5f, spar);

    if (k.gold) {
        // The wide dark stroke leaves 1.75 px visible on each side of the gold one, which keeps a
        // gold frame distinct from a light background.
        cv.stroke(g.body, 8, rgb(0x7A4E05));
        cv.stroke(g.body, 4.5f, gold(0, 200));
    } else {
        cv.stroke(g.body, 5, k.outline);
    }

    // Faces and markings that make the animal families read as such. They are laid out in the
    // family's design coordinates, then mapped like its silhouette.
    const Affine& m = g.toSprite;
    // T and L take design coordinates, so the markings below can be read against the outlines in
    // birdGeom, fishGeom and butterflyGeom. L maps the points but not the width, which stays in
    // sprite pixels.
    auto T = [&m](const Path& p) { return transformed(p, m); };
    auto L = [&](std::vector<Vec2> pts, float width, const Paint& paint) {
        for (auto& v : pts) v = m.apply(v);
        cv.line(pts, width, paint);
    };
    if (k.family == 5) {
        // The eyes are 7 px to either side of the axis at x 128, on the head drawn by birdGeom.
        for (float x : {121.0f, 135.0f}) {
            cv.fill(T(circlePath({x, 26}, 4.5f)), kWhite);
            cv.fill(T(circlePath({x, 27}, 2.2f)), kInk);
        }
        cv.fill(T(polygonPath({{124, 34}, {132, 34}, {128, 44}})), rgb(0xFFB020));
    } else if (k.family == 6) {
        for (float x : {96.0f, 160.0f}) {
            cv.fill(T(circlePath({x, 40}, 13)), k.outline);
            cv.fill(T(circlePath({x, 40}, 11)), kWhite);
            // Pupils are moved 2 px outwards, to 94 and 162. The glints drawn next are at 92 and
            // 160, both to the left of their pupil, so the light seems to come from one side.
            cv.fill(T(circlePath({x + (x < 128 ? -2.0f : 2.0f), 41}, 6)), kInk);
            cv.fill(T(circlePath({x + (x < 128 ? -4.0f : 0.0f), 38}, 2)), kWhite);
        }
        cv.fill(T(ellipsePath({128, 15}, 9, 4)), withAlpha(darken(k.main, 0.6f), 0.9f));
        // g.fins is already in sprite coordinates and must not go through T, which would shrink it
        // a second time.
        cv.fill(g.fins,
                Paint::linear({0, 60}, {0, 200},
                              {{0, lighten(k.accent, 0.25f)}, {1, darken(k.accent, 0.1f)}}));
        // Limits the rays to the fins. The nine lines fan out from 16 px to 136 px in width and
        // are longer than the fins in places.
        cv.pushClip(g.fins);
        const Color ray = withAlpha(darken(k.accent, 0.45f), 0.6f);
        for (int i = -4; i <= 4; ++i)
            L({{128 + 2.0f * static_cast<float>(i), 146},
               {128 + 17.0f * static_cast<float>(i), 204}},
              2.5f, ray);
        L({{176, 92}, {212, 112}}, 2.5f, ray);
        L({{80, 92}, {44, 112}}, 2.5f, ray);
        cv.popClip();
        // Filling the fins painted over the part of the body's outline that ran along them, so
        // their edge is stroked again with the same widths and colours.
        if (k.gold) {
            cv.stroke(g.fins, 8, rgb(0x7A4E05));
            cv.stroke(g.fins, 4.5f, gold(0, 200));
        } else {
            cv.stroke(g.fins, 5, k.outline);
        }
    } else if (k.family == 8) {
        for (float x : {180.0f, 76.0f}) {
            cv.fill(T(circlePath({x, 50}, 15)), k.outline);
            // The ramp is not mapped by T, so its ends are: 39 and 61 are the top and bottom of
            // the circle at y 50 with radius 11. The insect's body below does the same with 56 and
            // 152.
            cv.fill(T(circlePath({x, 50}, 11)),
                    k.gold ? gold(m.apply({0, 39}).y, m.apply({0, 61}).y) : Paint(k.accent));
            cv.fill(T(circlePath({x, 50}, 5)), kInk);
        }
        cv.fill(
            T(ellipsePath({128, 104}, 7, 48)),
            k.gold ? gold(m.apply({0, 56}).y, m.apply({0, 152}).y) : Paint(darken(k.main, 0.45f)));
    }

    // Three sparkles at level 38 and one more with each level. Each has its own sector around the
    // kite, and noise moves it within that sector by a fraction of its width, so they look
    // scattered without bunching up. The noise is taken from level and index, which keeps the
    // picture repeatable.
    if (k.sparkles) {
        const int n = 3 + (level - 38);
        for (int i = 0; i < n; ++i) {
            const float a =
                -kPi / 2 + 2 * kPi * (static_cast<float>(i) + 0.35f * hashNoise(level, i, 7)) / n;
            const float r = 100 + 18 * hashNoise(level, i, 11);
            Vec2 p = polar(g.centre, r, a);
            // Keeps the centres 22 px away from the border, since the circle they are placed on
            // can reach beyond the sprite when the kite's centre is high.
            p.x = std::clamp(p.x, 22.0f, 234.0f);
            p.y = std::clamp(p.y, 22.0f, 234.0f);
            const float size = 7 + 5 * hashNoise(i, level, 3);
            softShadow(cv, circlePath(p, size * 0.6f), {}, 3, 0.8f, rgb(0xFFE680));
            cv.fill(sparklePath(p, size), kWhite);
        }
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Crates

Paint woodPaint(Color base, bool grainVertical, std::uint32_t seed) {
    // The arguments are captured by value because the paint is evaluated later, when this call has
    // returned.
    return Paint::custom([base, grainVertical, seed](float x, float y) {
        const float along = grainVertical ? y : x;
        const float across = grainVertical ? x : y;
        // The noise changes about nine times faster across the grain than along it, which
        // stretches it into streaks. It then bends the fine sine lines, about 10 px apart, so they
        // waver like grain. The result only scales the base colour, and the minimum keeps bright
        // woods from passing 1.
        const float n = fbmNoise(along * 0.012f, across * 0.11f, 2, seed);
        const float grain = 0.5f + 0.5f * std::sin(across * 0.6f + n * 16.0f);
        const float k = 0.8f + 0.25f * n + 0.1f * grain;
        return Color{std::min(1.0f, base.r * k), std::min(1.0f, base.g * k),
                     std::min(1.0f, base.b * k), 1};
    });
}

// The three tones of a crate: boards, frame, and the dark tone for gaps and outline.
struct CrateWood {
    Color planks, frame, ink;
};

const CrateWood kPlainWood{rgb(0xD9A066), rgb(0xB07140), rgb(0x4A2A14)};
const CrateWood kPurpleWood{rgb(0xA77BDB), rgb(0x7446B0), rgb(0x2E1450)};

// The crate's box and the width of its frame, shared by body, corner plates and ribbon so that
// they line up. The 40 px above the box are left for the bow.
constexpr float kCx0 = 20, kCx1 = 236, kCy0 = 40, kCy1 = 236, kFrame = 24;

// Paints the shared wooden box over which the crates add their own features. seed picks the grain:
// the boards use seed to seed + 2 and the frame seed + 10 and seed + 11, so no two parts of a
// crate show the same grain.
void drawCrateBody(Canvas& cv, const CrateWood& wood, std::uint32_t seed) {
    const Path whole = roundRectPath(kCx0, kCy0, kCx1 - kCx0, kCy1 - kCy0, 10);
    softShadow(cv, ellipsePath({128, kCy1 - 2}, 112, 12), {0, 6}, 5, 0.35f);
    cv.fill(strokePath(whole, 6), wood.ink);
    cv.fill(whole, wood.frame);
    // Three planks between the frame bars, with dark gaps.
    const float inner0 = kCy0 + kFrame, inner1 = kCy1 - kFrame;
    // The space inside the frame runs from y 64 to 212, so a board is 148 / 3, about 49 px high.
    const float plankH = (inner1 - inner0) / 3;
    for (int i = 0; i < 3; ++i) {
        const float y = inner0 + plankH * static_cast<float>(i);
        cv.fill(rectPath(kCx0 + kFrame, y, kCx1 - kCx0 - 2 * kFrame, plankH),
                woodPaint(wood.planks, false, seed + static_cast<std::uint32_t>(i)));
        cv.fill(rectPath(kCx0 + kFrame, y + plankH - 2, kCx1 - kCx0 - 2 * kFrame, 3),
                withAlpha(wood.ink, 0.55f));
    }
    // Frame: top and bottom bars, then the posts over their ends.
    const Path bars = rectPath(kCx0, kCy0, kCx1 - kCx0, kFrame)
                          .add(rectPath(kCx0, kCy1 - kFrame, kCx1 - kCx0, kFrame));
    const Path posts = rectPath(kCx0, kCy0, kFrame, kCy1 - kCy0)
                           .add(rectPath(kCx1 - kFrame, kCy0, kFrame, kCy1 - kCy0));
    // Bars and posts have square corners; the clip cuts them to the crate's rounded ones.
    cv.pushClip(whole);
    cv.fill(bars, woodPaint(wood.frame, false, seed + 10));
    cv.fill(strokePath(bars, 2.5f), withAlpha(wood.ink, 0.7f));
    cv.fill(posts, woodPaint(wood.frame, true, seed + 11));
    cv.fill(strokePath(posts, 2.5f), withAlpha(wood.ink, 0.7f));
    // Light from above: a highlight along the top, shade towards the bottom.
    cv.fill(rectPath(0, 0, 256, 256),
            vertical(kCy0, kCy1, withAlpha(kWhite, 0.16f), withAlpha(kBlack, 0.14f)));
    cv.popClip();
    // The frame has covered the inner part of the outline, so it is drawn once more, outside the
    // clip.
    cv.stroke(whole, 4, wood.ink);
    // Six nails, one column on each post: x 32 and 224, at y 52, 224 and the middle, 138. The
    // small light spot to the upper left makes them look domed.
    for (float x : {kCx0 + kFrame / 2, kCx1 - kFrame / 2})
        for (float y : {kCy0 + kFrame / 2, kCy1 - kFrame / 2, (kCy0 + kCy1) / 2}) {
            cv.fill(circlePath({x, y}, 4.2f), rgb(0x5C5F66));
            cv.fill(circlePath({x - 1.2f, y - 1.2f}, 1.6f), rgb(0xD7DAE0));
        }
}

// Triangles with legs of 38 px in the four corners, clipped to the crate's rounded box. ink
// borders the plates, while frameInk is for the crate's own outline, which the plates partly cover
// and which is therefore drawn again at the end.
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
    // The level band is painted first and the upright one over it, so the upright one seems to be
    // wrapped on top. They cross at (128, 138), the middle of the box, where drawNormalCrate()
    // places its star.
    for (const Path* p : {&h, &v}) {
        cv.fill(*p, Paint::linear({112, 122}, {144, 154},
                                  {{0, lighten(c, 0.15f)}, {1, darken(c, 0.1f)}}));
        cv.fill(strokePath(*p, 3), edge);
    }
    cv.line({{118, kCy0 + 3}, {118, kCy1 - 3}}, 1.5f, withAlpha(kWhite, 0.45f));
    cv.line({{138, kCy0 + 3}, {138, kCy1 - 3}}, 1.5f, withAlpha(kWhite, 0.45f));
}

// at is where the loops meet, and all offsets are multiplied by scale, so the bow grows from that
// point; the widths of its outlines do not scale. Only left halves are written out, the right ones
// are mirrored around at.x. Tails come first, then loops, then the knot that hides the joint.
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

Bitmap drawNormalCrate(int level) {
    // One colour per level, so kCrateLevels and this list have to grow together: an entry left out
    // would be 0, which is black. level indexes the list unchecked and must lie in [0,
    // kCrateLevels), as it does in the recipe table.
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
    // The bow grows with the level too, from 0.8 to 1.04 at level 4.
    drawBow(cv, {128, kCy0 + 4}, 0.8f + 0.06f * static_cast<float>(level), c);
    if (level >= 3) {
        const Path star = starPath({128, 138}, 13, 6, 5);
        cv.fill(strokePath(star, 3), darken(c, 0.5f));
        cv.fill(star, gold(125, 151));
    }
    return b;
}

// c is the reference point and s scales both the offsets and the line's width. The arc turns from
// 198 to 405 degrees, ending at the lower right; a curve then leads back to the middle and a short
// straight piece forms the stem. The dot is a contour of its own in the same path.
Path questionMark(Vec2 c, float s) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= 30; ++i) {
        const float a = kPi * 1.1f + kPi * 1.15f * static_cast<float>(i) / 30;
        pts.push_back(polar(c + Vec2{0, -18} * s, 32 * s, a));
    }
    const Vec2 end = pts.back();
    Path hook;
    hook.moveTo(end).quadTo(c + Vec2{0, 8} * s, c + Vec2{0, 30} * s);
    // The curve is stored as a list of points, which are added to the arc so that the whole hook
    // is stroked as one line. Stroked separately, the two parts could show a seam.
    for (const Vec2& p : hook.contours[0]) pts.push_back(p);
    pts.push_back(c + Vec2{0, 40} * s);
    return strokePolyline(pts, 24 * s).add(circlePath(c + Vec2{0, 70} * s, 13 * s));
}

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
    // Odd rows are moved by 17 px, half of the 34 px spacing. The outermost dots pass the box's
    // side, and the clip cuts them there.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i)
            dots.add(circlePath({48 + 34.0f * static_cast<float>(i) + ((j & 1) ? 17.0f : 0.0f),
                                 128 + 30.0f * static_cast<float>(j)},
                                6));
    cv.fill(dots, withAlpha(lighten(red, 0.5f), 0.55f));
    // The shadow under the lid. The lid reaches down to y 114, so the last 8 px of this strip stay
    // visible.
    cv.fill(rectPath(0, 104, 256, 18), withAlpha(kBlack, 0.18f));
    cv.popClip();
    cv.fill(strokePath(lid, 8), rgb(0x5E0E16));
    cv.fill(lid, vertical(74, 114, lighten(red, 0.2f), red));
    const Path band = rectPath(110, 74, 36, 162);
    // The band is clipped to box and lid together, so its outline does not stick out at the top or
    // bottom.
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
    // The middle of the crate's box, (40 + 236) / 2 = 138, not of the sprite. The triangle's
    // corners also average to x 128, so it looks centred in the ring.
    const Vec2 c{128, 138};
    softShadow(cv, circlePath(c, 56), {2, 4}, 4, 0.4f);
    cv.fill(circlePath(c, 56), withAlpha(rgb(0x1D2540), 0.78f));
    cv.fill(ringPath(c, 52, 9), kWhite);
    const Path tri = polygonPath({{112, 108}, {160, 138}, {112, 168}});
    cv.fill(strokePath(tri, 8), kWhite);
    cv.fill(tri, kWhite);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Emblem for the title screen

Bitmap drawLogo() {
    // Drawn at 512 px, with the kite in the upper part and room for the tail below. The
    // application icons scale this picture down, so a change here changes them as well.
    Bitmap b = makeBitmap(512, 512);
    Canvas cv(b);
    const Vec2 top{256, 20}, right{420, 152}, bottom{256, 336}, left{92, 152}, mid{256, 152};
    cv.fill(circlePath(mid, 150), Paint::radial(mid, 150,
                                                {{0, withAlpha(rgb(0xFFF6C8), 0.85f)},
                                                 {0.6f, withAlpha(rgb(0xFFF6C8), 0.3f)},
                                                 {1, withAlpha(rgb(0xFFF6C8), 0)}}));
    // Ribbon tail: an S from the bottom tip towards the lower right, bows along it.
    std::vector<Vec2> tail;
    // x moves 110 px to the right while a full sine swing of 45 px bends the line into an S; it
    // ends at (366, 490), where the band's gradient ends too.
    for (int i = 0; i <= 80; ++i) {
        const float t = static_cast<float>(i) / 80;
        tail.push_back({256 + 110 * t - 45 * std::sin(t * 2 * kPi), 336 + 154 * t});
    }
    const Path band = taperedBand(tail, 30, 8);
    cv.fill(strokePath(band, 7), rgb(0x7A1230));
    cv.fill(band, Paint::linear({256, 336}, {366, 490}, {{0, rgb(0xFF6A86)}, {1, rgb(0xD81E5B)}}));
    const Color bowColours[3] = {rgb(0x39C0FF), rgb(0xFFD23F), rgb(0x4FD36B)};
    for (int i = 0; i < 3; ++i) {
        // Picks points 24, 47 and 70 of the 81. The next point is read for the direction, so the
        // index must stay below 80.
        const std::size_t idx = static_cast<std::size_t>(24 + 23 * i);
        const Path bow = bowPath(tail[idx], tail[idx + 1] - tail[idx], 30);
        cv.fill(strokePath(bow, 7), kInk);
        cv.fill(bow, bowColours[i]);
        cv.fill(circlePath(tail[idx], 7), gold(tail[idx].y - 7, tail[idx].y + 7));
    }
    const Path kite = polygonPath({top, right, bottom, left});
    softShadow(cv, kite, {8, 12}, 8, 0.3f);
    const Color quarter[4] = {rgb(0xFF4D5E), rgb(0xFFC93A), rgb(0x3DA5FF), rgb(0x46C96A)};
    // Clockwise from the upper right, in the order of the colours in quarter. All four meet at
    // mid, where the medal later covers the joint.
    const Path quads[4] = {polygonPath({top, right, mid}), polygonPath({right, bottom, mid}),
                           polygonPath({bottom, left, mid}), polygonPath({left, top, mid})};
    for (int i = 0; i < 4; ++i) cv.fill(quads[i], quarter[i]);
    cv.pushClip(kite);
    // Stripes across each quarter for richness, then light from the top left.
    Path stripes;
    for (int k = -8; k <= 8; ++k)
        stripes.add(rectPath(-300, mid.y + 44.0f * static_cast<float>(k), 1100, 14));
    cv.fill(transformed(stripes, Affine::rotateAbout(mid, kPi / 4)), withAlpha(kWhite, 0.22f));
    cv.fill(
        rectPath(0, 0, 512, 512),
        Paint::radial({170, 70}, 300, {{0, withAlpha(kWhite, 0.45f)}, {1, withAlpha(kWhite, 0)}}));
    cv.fill(rectPath(0, 0, 512, 512),
            vertical(154, 342, withAlpha(kBlack, 0), withAlpha(kBlack, 0.2f)));
    cv.popClip();
    cv.line({top, bottom}, 9, rgb(0xE9B533));
    cv.line({left, right}, 9, rgb(0xE9B533));
    // The dark stroke of 20 px shows 4.5 px on each side of the gold one. Both come after the
    // spars and cover their ends.
    cv.stroke(kite, 20, rgb(0x6E4305));
    cv.stroke(kite, 11, gold(20, 336));
    const Path medal = circlePath(mid, 36);
    cv.fill(strokePath(medal, 9), rgb(0x6E4305));
    cv.fill(medal, gold(116, 188));
    cv.fill(starPath(mid, 25, 11, 5), kWhite);
    for (const auto& [p, r] : std::vector<std::pair<Vec2, float>>{{{96, 52}, 24},
                                                                  {{420, 56}, 18},
                                                                  {{440, 268}, 22},
                                                                  {{80, 290}, 15},
                                                                  {{476, 150}, 12}}) {
        softShadow(cv, circlePath(p, r * 0.6f), {}, 6, 0.8f, rgb(0xFFE680));
        cv.fill(sparklePath(p, r), kWhite);
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Loading picture: a ring that fills clockwise from the top with a small kite flying at its
// head, one frame per step; the last frame is the closed ring.

constexpr int kLoadingFrames = 15;

// The ring's share grows by 24 degrees per frame: frame 0 already shows 24 degrees and frame 14
// shows the full 360, so no frame has an empty ring.
Bitmap drawLoading(int frame) {
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);
    const Vec2 c{128, 128};
    const float r = 88, width = 26;
    const float start = -kPi / 2;
    const float sweep = 2 * kPi * static_cast<float>(frame + 1) / kLoadingFrames;
    const float head = start + sweep;

    const Path track = ringPath(c, r, width);
    softShadow(cv, track, {0, 3}, 4, 0.25f, rgb(0x1B2A44));
    cv.fill(track, withAlpha(kWhite, 0.45f), FillRule::EvenOdd);
    cv.stroke(track, 2, withAlpha(rgb(0x1D4E89), 0.35f));

    // The filled part: the ring cut by a wedge, with round ends.
    Path filled = wedgePath(c, r + width, start, head);
    // The wedge reaches to radius 114, past the ring's outer edge at 101, so only its two straight
    // sides cut the ring.
    cv.pushClip(filled);
    cv.fill(track, Paint::linear({40, 40}, {216, 216}, {{0, rgb(0xFFD23F)}, {1, rgb(0x4CC35A)}}),
            FillRule::EvenOdd);
    cv.popClip();
    cv.fill(circlePath(polar(c, r, start), width / 2), rgb(0xFFD23F));
    // Left out on the last frame, where the head has come round to the start and a second cap in
    // another colour would show on the closed ring.
    if (frame + 1 < kLoadingFrames) cv.fill(circlePath(polar(c, r, head), width / 2), rgb(0x9BD54A));

    // The kite at the head, nose along the direction of travel, tail trailing behind.
    const Vec2 at = polar(c, r, head);
    const float dir = head + kPi / 2;  // tangent, clockwise
    std::vector<Vec2> tail;
    // The tail goes back along the ring by 0.9 radians while it swings to both sides of it; the
    // swing shrinks to half towards the end. On the first frames it reaches back beyond the ring's
    // start.
    for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20;
        const float back = head - t * 0.9f;
        tail.push_back(polar(c, r + 18 * std::sin(t * 3 * kPi) * (1 - t * 0.5f), back));
    }
    cv.fill(strokePath(taperedBand(tail, 7, 2), 3), kInk);
    cv.fill(taperedBand(tail, 7, 2), rgb(0xFF6A86));
    // The kite is modelled nose up, which is an angle of -pi / 2, so turning it by dir + pi / 2
    // points the nose along dir. It is turned around its own origin first and then moved onto the
    // ring.
    const Affine place = Affine::translate(at.x, at.y) * Affine::rotate(dir + kPi / 2);
    const Path kite = transformed(kiteDiamond({0, 0}, 40, 56), place);
    // The left half of the same diamond: with a height of 56 and the default topFrac its tips are
    // at about -21 and 35.
    const Path left = transformed(polygonPath({{0, -21}, {0, 35}, {-20, 0}}), place);
    cv.fill(strokePath(kite, 6), kInk);
    cv.fill(kite, rgb(0xFF4D5E));
    cv.fill(left, rgb(0x3DA5FF));
    cv.line({place.apply({0, -21}), place.apply({0, 35})}, 2.5f, rgb(0xE9B533));
    return b;
}

// ---------------------------------------------------------------------------------------------

struct Recipe {
    std::string name;
    // Takes no arguments: a recipe that needs a level, colour or frame has it bound in a lambda.
    std::function<Bitmap()> draw;
};

// The table is built at the first call and kept; the language guarantees that this happens once
// even if several threads call at the same time. Its order is the order of buildArt() and
// artNames(). Names must be unique, because ArtLibrary refuses duplicates.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> kRecipes = [] {
        std::vector<Recipe> r;
        r.push_back({"ui/sky", drawSky});
        for (int i = 0; i < 3; ++i)
            r.push_back({"ui/cloud/" + std::to_string(i), [i] { return drawCloud(i); }});
        // The same picture as ui/cloud/0, under a name without a number.
        r.push_back({"ui/cloud", [] { return drawCloud(0); }});
        r.push_back({"ui/round", drawRound});
        r.push_back({"ui/circle", drawCircle});
        r.push_back({"ui/panel", drawPanel});
        r.push_back({"ui/button", [] { return drawButton(rgb(0x4CC35A)); }});
        r.push_back({"ui/button/blue", [] { return drawButton(rgb(0x3D93F0)); }});
        r.push_back({"ui/button/orange", [] { return drawButton(rgb(0xFF9A2E)); }});
        r.push_back({"ui/button/grey", [] { return drawButton(rgb(0xA3ADBB)); }});
        // The settings page's links, one colour each.
        r.push_back({"ui/button/indigo", [] { return drawButton(rgb(0x5B6EE1)); }});
        r.push_back({"ui/button/sky", [] { return drawButton(rgb(0x38B6F0)); }});
        r.push_back({"ui/button/pink", [] { return drawButton(rgb(0xE8569A)); }});
        r.push_back({"ui/coin", drawCoin});
        r.push_back({"ui/star", drawStar});
        r.push_back({"ui/star/grey", drawGreyStar});
        r.push_back({"ui/logo", drawLogo});
        r.push_back({"ui/hand", drawHand});
        r.push_back({"ui/badge", drawBadge});
        r.push_back({"ui/lock", drawLock});
        r.push_back({"ui/rays", drawRays});
        r.push_back({"ui/shine", drawShine});
        r.push_back({"ui/bin", drawBin});
        r.push_back({"ui/gear", drawGear});
        r.push_back({"ui/trophy", drawTrophy});
        for (int i = 1; i <= 3; ++i)
            r.push_back({"achievement/ribbon/" + std::to_string(i),
                         [i] { return drawAchievementRibbon(i); }});
        r.push_back({"achievement/complete", drawAchievementComplete});
        r.push_back({"ui/shop", drawShop});
        r.push_back({"ui/video", drawVideo});
        r.push_back({"ui/speaker", drawSpeaker});
        r.push_back({"ui/note", drawNote});
        r.push_back({"ui/bell", drawBell});
        r.push_back({"ui/vibrate", drawVibrate});
        r.push_back({"ui/particle", drawParticle});
        r.push_back({"ui/play", drawPlay});
        r.push_back({"ui/kite/locked", drawLockedKite});
        // The name comes from the function that callers use, so table and callers cannot disagree.
        // i is captured by value, since the lambda runs long after the loop has ended.
        for (int i = 0; i < kKiteLevels; ++i)
            r.push_back({kiteSpriteName(i), [i] { return drawKite(i); }});
        for (int i = 0; i < kCrateLevels; ++i)
            r.push_back({crateSpriteName(i), [i] { return drawNormalCrate(i); }});
        r.push_back({"crate/mystery", drawMysteryCrate});
        r.push_back({"crate/gift", drawGiftCrate});
        r.push_back({"crate/video", drawVideoCrate});
        for (int i = 0; i < kLoadingFrames; ++i)
            r.push_back({"ui/loading/" + std::to_string(i), [i] { return drawLoading(i); }});
        return r;
    }();
    return kRecipes;
}

}  // namespace

// Throws std::out_of_range rather than returning a name that no recipe has, so a wrong level is
// noticed where it arises and not as a missing picture later.
std::string kiteSpriteName(int level) {
    if (level < 0 || level >= kKiteLevels)
        throw std::out_of_range("kite level " + std::to_string(level) + " is not in [0, " +
                                std::to_string(kKiteLevels) + ")");
    return "kite/" + std::to_string(level);
}

std::string crateSpriteName(int level) {
    if (level < 0 || level >= kCrateLevels)
        throw std::out_of_range("crate level " + std::to_string(level) + " is not in [0, " +
                                std::to_string(kCrateLevels) + ")");
    return "crate/normal/" + std::to_string(level);
}

// Draws the whole table in one go, which costs the time of every recipe; drawSprite() makes a
// single one.
std::vector<std::pair<std::string, Bitmap>> buildArt() {
    std::vector<std::pair<std::string, Bitmap>> out;
    out.reserve(recipes().size());
    for (const Recipe& r : recipes()) out.emplace_back(r.name, r.draw());
    return out;
}

// Reads the names without drawing anything.
std::vector<std::string> artNames() {
    std::vector<std::string> names;
    for (const Recipe& r : recipes()) names.push_back(r.name);
    return names;
}

// Searches the table from the start and paints the picture anew on each call, so a caller who
// needs it again should keep the result. An unknown name throws, where ArtLibrary::find() returns
// null.
Bitmap drawSprite(std::string_view name) {
    for (const Recipe& r : recipes())
        if (r.name == name) return r.draw();
    throw std::invalid_argument("no sprite named '" + std::string(name) + "'");
}

namespace {

// `src` scaled by `scale` with its top left corner at `origin`, composited over `dst`: bilinear,
// on premultiplied colour so the emblem's soft edges do not darken.
void drawScaled(Bitmap& dst, const Bitmap& src, Vec2 origin, float scale) {
    // Points outside the source count as fully transparent, so the picture's border fades out over
    // the last pixel instead of being repeated or read out of bounds.
    auto premultiplied = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= src.w || y >= src.h) return Color{0, 0, 0, 0};
        const Rgba8 p = src.at(x, y);
        const float a = p.a / 255.0f;
        return Color{p.r / 255.0f * a, p.g / 255.0f * a, p.b / 255.0f * a, a};
    };
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) {
            // Maps the centre of a target pixel to source coordinates, where whole numbers are
            // pixel centres: with origin 44 and scale 0.78, x 44 gives 0.5 / 0.78 - 0.5, about
            // 0.14. Only two source pixels per direction are mixed, so a scale below 0.5 would
            // skip some; stronger reductions are done by halving.
            const float sx = (x + 0.5f - origin.x) / scale - 0.5f;
            const float sy = (y + 0.5f - origin.y) / scale - 0.5f;
            // Further out, none of the four source pixels lies inside the picture.
            if (sx < -1 || sy < -1 || sx > src.w || sy > src.h) continue;
            // floor and not a plain cast, which rounds towards zero: -0.3 has to give pixel -1
            // with a fraction of 0.7, not pixel 0 with a negative one.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - x0, fy = sy - y0;
            Color c{0, 0, 0, 0};
            const std::pair<Color, float> taps[4] = {{premultiplied(x0, y0), (1 - fx) * (1 - fy)},
                                                     {premultiplied(x0 + 1, y0), fx * (1 - fy)},
                                                     {premultiplied(x0, y0 + 1), (1 - fx) * fy},
                                                     {premultiplied(x0 + 1, y0 + 1), fx * fy}};
            for (const auto& [t, w] : taps) {
                c.r += t.r * w;
                c.g += t.g * w;
                c.b += t.b * w;
                c.a += t.a * w;
            }
            // Nothing to paint, and the next line divides by this alpha to get back from
            // premultiplied to plain colour.
            if (c.a <= 0) continue;
            const Color straight{c.r / c.a, c.g / c.a, c.b / c.a, 1};
            std::uint32_t& px = dst.px[static_cast<std::size_t>(y) * dst.w + x];
            px = blendOver(px, straight, std::min(c.a, 1.0f));
        }
}

}  // namespace

Bitmap drawAppIcon(int size) {
    // The picture is painted at 512 px and halved until it fits, so just these sizes can be
    // reached exactly; 48, for instance, would end up as 32.
    if (size != 512 && size != 256 && size != 128 && size != 64 && size != 32 && size != 16)
        throw std::invalid_argument("no icon of " + std::to_string(size) +
                                    " px (512, 256, 128, 64, 32 or 16)");
    Bitmap b = makeBitmap(512, 512);
    Canvas cv(b);
    // A tile with a margin, as desktop icon themes expect, in the game's own sky.
    const Path tile = roundRectPath(28, 28, 456, 456, 100);
    softShadow(cv, tile, {0, 8}, 10, 0.35f, rgb(0x1B2A44));
    cv.fill(tile,
            Paint::linear({0, 28}, {0, 484},
                          {{0.0f, rgb(0x2F86DA)}, {0.55f, rgb(0x7DC4F6)}, {1.0f, rgb(0xD9F0FF)}}));
    cv.pushClip(tile);
    // The puffs are centred near or below the tile's lower edge at y 484, so the clip turns their
    // tops into a bank of cloud.
    Path cloud;
    for (const Puff& p : std::vector<Puff>{
             {120, 470, 70}, {210, 440, 80}, {310, 452, 74}, {400, 470, 66}, {40, 500, 60}})
        cloud.add(circlePath({p.x, p.y}, p.r));
    cv.fill(cloud, withAlpha(kWhite, 0.9f));
    cv.fill(
        rectPath(0, 0, 512, 512),
        Paint::radial({150, 90}, 320, {{0, withAlpha(kWhite, 0.3f)}, {1, withAlpha(kWhite, 0)}}));
    cv.popClip();
    cv.stroke(tile, 6, withAlpha(rgb(0x1B4F8A), 0.6f));
    // The emblem's kite and tail fill the tile's middle; its glow and sparkles stay inside.
    drawScaled(b, drawLogo(), {44, 62}, 0.78f);
    while (b.w > size) b = halve(b);
    return b;
}

// Throws for other sizes than the two supported. The plain version is the desktop icon with its
// margin and rounded tile; the maskable one is painted afresh without either.
Bitmap drawHomeScreenIcon(int size, bool maskable) {
    if (size != 512 && size != 192)
        throw std::invalid_argument("no home screen icon of " + std::to_string(size) +
                                    " px (512 or 192)");
    Bitmap b;
    if (!maskable) {
        b = drawAppIcon(512);
    } else {
        // The phone cuts its own shape out of the square (a circle, a squircle): the sky goes
        // to every edge and the emblem stays inside the middle 80 % that every shape keeps.
        b = makeBitmap(512, 512);
        Canvas cv(b);
        cv.fill(rectPath(0, 0, 512, 512),
                Paint::linear({0, 0}, {0, 512},
                              {{0.0f, rgb(0x2F86DA)}, {0.55f, rgb(0x7DC4F6)}, {1.0f, rgb(0xD9F0FF)}}));
        Path cloud;
        for (const Puff& p : std::vector<Puff>{
                 {110, 480, 74}, {210, 450, 84}, {320, 462, 78}, {420, 480, 70}, {20, 510, 64}})
            cloud.add(circlePath({p.x, p.y}, p.r));
        cv.fill(cloud, withAlpha(kWhite, 0.9f));
        // Moving the origin by 256 * 0.62 centres the emblem, here 6 px lower. It is about 317 px
        // wide, from x 97 to 415, and so lies within the middle 80 %, which runs from 51 to 461.
        drawScaled(b, drawLogo(), {256 - 256 * 0.62f, 256 - 256 * 0.62f + 6}, 0.62f);
    }
    if (size == 192) {
        // 512 to 384 smoothly, then halved: averaged, as the small desktop icons are.
        Bitmap mid = makeBitmap(384, 384);
        // 0.75 takes 512 to 384, a step of 1.33 source pixels, which drawScaled() can mix without
        // leaving any out; halving then gives 192.
        drawScaled(mid, b, {0, 0}, 0.75f);
        b = halve(mid);
    }
    return b;
}

// Paints the full set while constructing, so creating a library this way is slow.
ArtLibrary::ArtLibrary() : ArtLibrary(buildArt()) {}

// Takes over a finished set, whatever its source, and notes the position of each name. The loop
// reads the member, since the parameter has been moved from. A name that occurs twice throws and
// no library is created; otherwise one of the two pictures could never be found.
ArtLibrary::ArtLibrary(std::vector<std::pair<std::string, Bitmap>> sprites)
    : sprites_(std::move(sprites)) {
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        if (!index_.emplace(sprites_[i].first, i).second)
            throw std::invalid_argument("ArtLibrary: sprite '" + sprites_[i].first +
                                        "' appears twice");
    }
}

// Returns null for an unknown name. The pointer leads into the library's own storage, so it must
// not be used after the library is gone.
const Bitmap* ArtLibrary::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &sprites_[it->second].second;
}

}  // namespace art
