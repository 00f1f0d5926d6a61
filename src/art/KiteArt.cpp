// The 45 kites: a look (colours, pattern, tail) and a silhouette family per level.

#include "art/ArtRecipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace art::sprites {

namespace {

// Turns a level number into a finished 256 x 256 kite picture. drawKite asks kiteLook for colours,
// pattern and trimmings and kiteGeom for the silhouette with its anchor points, then paints from
// back to front: glow, ribbons, tails, shadow, sail, spars, outline, family markings, sparkles.
// The pattern shapes are cut far too large and depend on the clip that drawKite sets to the sail.
// Families are drawn in design coordinates, and scaledGeom moves outline, spars, centre and
// anchors together so that the later steps still line up.
enum class Pattern { Quarters, Stripes, Diagonal, Checks, Dots, Rays, Chevrons, Rings, Count };

// Holds the choices that kiteLook derives from the level. The drawing functions read them and
// change nothing here.
struct KiteLook {
    int level = 0;
    int family = 0;
    Color main, second, accent, outline;
    Pattern pattern = Pattern::Quarters;
    bool gold = false, glow = false, sparkles = false, emblem = false, tassel = false;
    int mainStrands = 1;  // tails from the main anchor
    // An upper limit: drawTail uses fewer bows when the tail is too short to space them out.
    int bows = 1;         // per tail
    int ribbons = 0;      // wide streamers, in pairs
    float tailLen = 40;
};

// Fifteen clear hues around the wheel. Level L uses hue (7 L) mod 15, so neighbouring levels
// sit almost opposite each other and each hue comes back only in a different silhouette family.
constexpr std::uint32_t kHues[15] = {0xF0433A, 0xFF7A1A, 0xFFB81C, 0xF2D40C, 0x8CD424,
                                     0x2DB84C, 0x12B5A0, 0x1FC1E8, 0x3A86F0, 0x4B55D6,
                                     0x7E4BE0, 0xB23FCE, 0xE0379B, 0xFF6FAE, 0xC81D4E};
// Light colours go on dark sails, the dark ones below on light sails. The search in kiteLook takes
// the lengths from the arrays, so entries can be added, though that shifts the colours of existing
// levels.
constexpr std::uint32_t kLightSeconds[5] = {0xFFF5DC, 0xFFFFFF, 0xFFE066, 0xC8F1FF, 0xFFD6E6};
constexpr std::uint32_t kDarkSeconds[4] = {0x243B7A, 0x5E2A96, 0x9A1B4B, 0x1F5F6E};

// Expects levels 0 to 44. A negative level could index before the start of kHues, and from 45 on
// the family number passes 8 and kiteGeom falls back to the butterfly.
KiteLook kiteLook(int level) {
    KiteLook k;
    k.level = level;
    k.family = level / 5;
    // Levels 0, 1, 2 and 3 take hues 0, 7, 14 and 6. Because 7 and 15 share no factor, any 15
    // levels in a row use each hue once.
    const int hue = (level * 7) % 15;
    k.main = rgb(kHues[hue]);
    // The pattern colour contrasts in brightness with the sail, so the pattern also reads in grey.
    const bool lightSail = luminance(k.main) > 0.5f;
    const std::uint32_t* seconds = lightSail ? kDarkSeconds : kLightSeconds;
    const std::size_t count = lightSail ? std::size(kDarkSeconds) : std::size(kLightSeconds);
    // Tries the candidates in turn, from a start that moves with the level, and stops at the first
    // whose squared colour distance from the sail exceeds 0.45. If none does, the last one tried
    // stays, so second is set either way.
    for (std::size_t i = 0; i < count; ++i) {
        k.second = rgb(seconds[(static_cast<std::size_t>(level + level / 5) + i) % count]);
        const float dr = k.second.r - k.main.r, dg = k.second.g - k.main.g,
                    db = k.second.b - k.main.b;
        if (dr * dr + dg * dg + db * db > 0.45f) break;
    }
    k.accent = rgb(kHues[(hue + 4) % 15]);
    k.outline = darken(k.main, 0.62f);
    // Level 7 gives 3 * (2 + 1) % 8 = 1, Stripes, and level 8 gives 3 * (3 + 1) % 8 = 4, Dots. The
    // result is cast straight to the enum, so reordering Pattern changes which level gets which
    // pattern.
    k.pattern =
        level == 0
            ? Pattern::Quarters
            // Steps of 3 (coprime to the 8 patterns) from level to level and from band to
            // band, so neighbours never share a pattern and every pattern meets every family.
            : static_cast<Pattern>((3 * (level % 5 + level / 5)) %
                                   static_cast<int>(Pattern::Count));
    // Trimmings stay once reached. The thresholds 32 for glow and 38 for sparkles appear again in
    // drawKite, where strength and number are counted from them, so change both places together.
    k.gold = level >= 25;
    k.glow = level >= 32;
    k.sparkles = level >= 38;
    k.emblem = level >= 18;
    k.tassel = level >= 25;
    k.mainStrands = level >= 30 ? 2 : 1;
    // One bow below level 9, two from 9, three from 18 and four from 27 on, where the limit holds
    // it.
    k.bows = std::min(4, 1 + level / 9);
    k.ribbons = level >= 8 ? (level >= 22 ? 2 : 1) : 0;
    // Runs from 34 px at level 0 to 139.6 px at level 44. That is more than fits below the sail,
    // which is why drawKite swings long tails sideways.
    k.tailLen = 34 + 2.4f * static_cast<float>(level);
    return k;
}

// The body serves for glow, shadow and outline, while colour and pattern go into the sail. Parts
// outside the sail, such as the fish's fins, need a paint step of their own in drawKite. dark and
// fins may stay empty.
struct KiteGeom {
    Path body;  // whole silhouette: sail, frame, hole contours
    FillRule rule = FillRule::NonZero;
    Path sail;        // where the pattern goes
    Path dark;        // panels shaded darker (box sides, keel)
    Path fins;        // fish fins, drawn in the accent colour
    // Set by scaledGeom. The families with markings, 5, 6 and 8, all go through it.
    Affine toSprite;  // design coordinates -> sprite, for the family's markings
    std::vector<std::vector<Vec2>> spars;
    Vec2 centre{128, 92};
    Vec2 mainAnchor{128, 176};
    // drawKite reads entries 0 and 1 as soon as a look has ribbons, so a family needs both, the
    // left one first.
    std::vector<Vec2> ribbonAnchors;  // left, right
};

// The centre is the crossing of the spars at y 74, so a Quarters pattern changes colour exactly
// along them.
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
    // Starts at the nose and runs clockwise. Both halves of the trailing edge have their control
    // point at y 108, above their ends at 124 and 136, which hollows them out into two scallops.
    sail.moveTo({128, 12})
        .lineTo({234, 124})
        .quadTo({178, 108}, {128, 136})
        .quadTo({78, 108}, {22, 124});
    const Path keel = polygonPath({{128, 96}, {142, 164}, {114, 164}});
    g.sail = sail;
    g.dark = keel;
    g.body = Path(sail).add(keel);
    g.spars = {{{128, 12}, {128, 136}}, {{60, 92}, {196, 92}}};
    g.centre = {128, 84};
    // The lower end of the keel, 28 px below the middle of the trailing edge.
    g.mainAnchor = {128, 164};
    g.ribbonAnchors = {{22, 124}, {234, 124}};
    return g;
}

KiteGeom boxGeom() {
    KiteGeom g;
    // Two cells with a 36 px gap, bridged only by the sticks. The side panels are the front's
    // right edge moved 50 px right and 12 px up, which gives the box its depth.
    Path front = rectPath(58, 16, 92, 60).add(rectPath(58, 112, 92, 60));
    Path side = polygonPath({{150, 16}, {200, 4}, {200, 64}, {150, 76}})
                    .add(polygonPath({{150, 112}, {200, 100}, {200, 160}, {150, 172}}));
    Path sticks = strokePolyline({{58, 16}, {58, 172}}, 6)
                      .add(strokePolyline({{150, 16}, {150, 172}}, 6))
                      .add(strokePolyline({{200, 4}, {200, 160}}, 6))
                      .add(strokePolyline({{58, 16}, {108, 4}, {200, 4}}, 4))
                      .add(strokePolyline({{108, 4}, {108, 16}}, 4));
    g.sail = Path(front).add(side);
    g.dark = side;
    g.body = Path(g.sail).add(sticks);
    // Two diagonals for each front panel, corner to corner. They repeat the numbers of the
    // rectangles above.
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
    // The two cross spars join the side corners at y 40 and y 142, so they move with these points.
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
    for (int i = 0; i < 5; ++i)
        g.spars.push_back({c, polar(c, 94, -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5)});
    g.centre = c;
    // The star points upwards, so straight below its centre lies a notch and not a tip: 96 + 42 =
    // 138.
    g.mainAnchor = {128, 138};
    // Tips 3 and 2, counted clockwise from the top, are the lower left and lower right ones. They
    // are taken in this order because the left anchor comes first.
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
    g.body = symmetricOutline(half);
    g.sail = g.body;
    // The second spar is bent, running from wing tip to wing tip through both shoulders.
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
    // The tail fin starts at y 140, inside the body that ends at 150, so the two overlap and no
    // gap opens between them.
    fins.moveTo({118, 140})
        .cubicTo({100, 160}, {74, 176}, {60, 206})
        .quadTo({96, 190}, {128, 198})
        .quadTo({160, 190}, {196, 206})
        .cubicTo({182, 176}, {156, 160}, {138, 140});
    Path side = polygonPath({{176, 82}, {214, 106}, {210, 120}, {172, 104}});
    fins.add(side).add(mirrored(side, 128));
    // The fins belong to the body but not to the sail. They get shadow and outline with the rest,
    // while the pattern stays off them and drawKite colours them later.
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
    for (int i = 0; i < 240; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 240;
        // The radius swings between 77 and 87 twelve times round, with 20 points for each wave.
        outer.push_back(polar(c, 82 + 5 * std::cos(12 * a), a));
    }
    g.body = polygonPath(outer);
    Path hole = circlePath(c, 38);
    // Under the NonZero rule a hole counts as empty only if it runs the other way round than the
    // outer contour. Without the reversal the middle would be filled, and the clip to the sail
    // would let the pattern into it.
    std::reverse(hole.contours[0].begin(), hole.contours[0].end());
    g.body.add(hole);
    g.sail = g.body;
    for (int i = 0; i < 2; ++i) {
        // Two full diameters at 45 and 135 degrees, which cross in the open middle and hold the
        // ring together visually.
        const float a = kPi / 4 + kPi * static_cast<float>(i) / 2;
        g.spars.push_back({polar(c, 84, a), polar(c, 84, a + kPi)});
    }
    g.centre = c;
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
    // Only the right wings are drawn by hand; the mirror adds the left ones. The antennae below
    // are written out for both sides.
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

// Works on its own copy and sends paths and points through one matrix, so the anchors stay on the
// silhouette. For the fish, with f 0.86 and dy 10, the tail anchor at y 198 lands at 16 + 0.86 *
// 192 = 181.12, and x stays 128. A new position field in KiteGeom has to be mapped here as well.
KiteGeom scaledGeom(KiteGeom g, float f, float dy) {
    // Shrink about the top centre (and shift down by dy), to leave room for the tails below and
    // for outline and glow at the top.
    const Affine m =
        Affine::translate(128, 6 + dy) * Affine::scale(f, f) * Affine::translate(-128, -6);
    for (Path* p : {&g.body, &g.sail, &g.dark, &g.fins}) *p = transformed(*p, m);
    for (auto& s : g.spars)
        for (auto& v : s) v = m.apply(v);
    g.centre = m.apply(g.centre);
    g.toSprite = m;
    g.mainAnchor = m.apply(g.mainAnchor);
    for (auto& v : g.ribbonAnchors) v = m.apply(v);
    return g;
}

// Families 2 and 4 to 8 return scaled from the first switch. Families 0, 1 and 3 go on to the
// second, and their design coordinates serve as sprite coordinates unchanged.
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

// Builds the shapes for the second colour around c, the kite's centre. They run far past any sail,
// so the caller has to clip them.
Path patternPath(Pattern p, Vec2 c) {
    Path out;
    switch (p) {
        case Pattern::Quarters:
            // Fills the top left and bottom right quarters, which touch only at c; the other two
            // keep the sail's colour.
            out = rectPath(0, 0, c.x, c.y).add(rectPath(c.x, c.y, 256 - c.x, 256 - c.y));
            break;
        case Pattern::Stripes:
            // Bands are 18 high and 36 apart, so both colours get equal shares, and the band for k
            // = 0 is centred on c.
            for (int k = -6; k <= 6; ++k)
                out.add(rectPath(0, c.y - 9 + 36.0f * static_cast<float>(k), 256, 18));
            break;
        case Pattern::Diagonal:
            // The bars are much longer than the sprite, so that after the 45 degree turn their
            // ends still lie outside it.
            for (int k = -9; k <= 9; ++k)
                out.add(rectPath(-200, c.y - 8 + 32.0f * static_cast<float>(k), 656, 16));
            out = transformed(out, Affine::rotateAbout(c, kPi / 4));
            break;
        case Pattern::Checks:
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
                    // Odd rows move by half the 30 px spacing, so that dots sit above gaps. The
                    // test on the lowest bit also works for negative j.
                    const float x = c.x + 30.0f * static_cast<float>(i) + ((j & 1) ? 15.0f : 0.0f);
                    const float y = c.y + 26.0f * static_cast<float>(j);
                    out.add(circlePath({x, y}, 8.5f));
                }
            break;
        case Pattern::Rays:
            // Steps of two leave every second 30 degree sector open. Taking kPi / 12 off the angle
            // centres the first wedge on straight up.
            for (int k = 0; k < 12; k += 2) {
                const float a = -kPi / 2 + kPi * static_cast<float>(k) / 6 - kPi / 12;
                out.add(wedgePath(c, 300, a, a + kPi / 6));
            }
            break;
        case Pattern::Chevrons:
            // Each chevron peaks at c.x and drops 120 px towards its ends, so the range begins
            // well above the centre to fill the top.
            for (int k = -5; k <= 6; ++k) {
                const float y = c.y + 34.0f * static_cast<float>(k);
                out.add(strokePolyline({{c.x - 180, y + 120}, {c.x, y}, {c.x + 180, y + 120}}, 15));
            }
            break;
        case Pattern::Rings:
            out.add(circlePath(c, 12));
            // The radii grow by 28 and the rings are 14 wide, so rings and gaps match.
            for (float r : {34.0f, 62.0f, 90.0f, 118.0f}) out.add(ringPath(c, r, 14));
            break;
        case Pattern::Count:
            break;
    }
    return out;
}

// A tail as a wavy polyline that stays inside the sprite.
std::vector<Vec2> tailCurve(Vec2 start, float angle, float len, float amp, float phase) {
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

void drawTail(Canvas& cv, const KiteLook& k, const std::vector<Vec2>& pts, int bows, int salt) {
    if (pts.size() < 2) return;
    cv.line(pts, 3, rgb(0x3A3F4E));
    const float size = 10 + 0.08f * static_cast<float>(k.level);
    // Keep bows at least ~26 px apart along the tail (points are 3 px apart).
    bows = std::clamp(static_cast<int>(pts.size() * 3 / 26), 1, bows);
    for (int i = 0; i < bows; ++i) {
        // Evenly along the tail, the last one at its end.
        const float t = static_cast<float>(i + 1) / static_cast<float>(bows);
        // With 47 points and four bows the indices are 11, 23, 34 and 46. The lower limit of 1 is
        // needed because the bow's direction is read from the point before.
        const std::size_t idx = std::max<std::size_t>(
            1, static_cast<std::size_t>(t * static_cast<float>(pts.size() - 1)));
        const Vec2 at = pts[idx];
        const Path bow = bowPath(at, pts[idx] - pts[idx - 1], size);
        // salt is the strand's number, so with two strands the second starts with the other
        // colour.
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

void drawRibbon(Canvas& cv, const KiteLook& k, Vec2 anchor, float side, int index) {
    const float len = 46 + 1.0f * static_cast<float>(k.level) + 16.0f * static_cast<float>(index);
    // pi/2 points straight down, as y grows downwards. Side -1 increases the angle and leans the
    // ribbon left, and the second pair leans out further, 0.65 radians against 0.35.
    const float angle = kPi / 2 - side * (0.35f + 0.3f * static_cast<float>(index));
    const auto pts =
        tailCurve(anchor, angle, len, 0.4f, static_cast<float>(k.level) * 0.7f + side * 1.3f);
    if (pts.size() < 3) return;
    const Path band = taperedBand(pts, 10 + 0.06f * static_cast<float>(k.level), 2.5f);
    const Color c = index == 0 ? k.accent : k.second;
    cv.fill(strokePath(band, 3), k.gold ? rgb(0xB07A10) : k.outline);
    cv.fill(band, c);
}

}  // namespace

Bitmap drawKite(int level) {
    const KiteLook k = kiteLook(level);
    const KiteGeom g = kiteGeom(k.family);
    Bitmap b = makeBitmap(256, 256);
    Canvas cv(b);

    if (k.glow) {
        // Grows from 0.45 at level 32 to 0.89 at level 43; level 44 would reach 0.93 and is held
        // at 0.9.
        const float strength = 0.45f + 0.04f * static_cast<float>(level - 32);
        softShadow(cv, g.body, {}, 6, std::min(strength, 0.9f), lighten(k.accent, 0.45f));
    }

    // Tails hang behind the sail. Longer ones sweep sideways to stay inside the square.
    for (int r = 0; r < k.ribbons; ++r)
        for (int s = 0; s < 2; ++s)
            drawRibbon(cv, k, g.ribbonAnchors[static_cast<std::size_t>(s)], s == 0 ? -1.0f : 1.0f,
                       r);
    // Picks the angle at which a straight tail drops by about room. At level 0 the room of 52.8 px
    // exceeds the length of 34, so the ratio is capped at 1, which asin also needs, and the tail
    // hangs straight down. Longer tails tilt, but never flatter than 0.55 radians.
    const float room = std::max(30.0f, 0.8f * (244.0f - g.mainAnchor.y));
    const float sweep = std::clamp(std::asin(std::min(1.0f, room / k.tailLen)), 0.55f, kPi / 2);
    for (int m = 0; m < k.mainStrands; ++m) {
        // Two strands spread left and right. A single one leans left on odd levels and right on
        // even ones.
        const float side =
            k.mainStrands == 2 ? (m == 0 ? -1.0f : 1.0f) : ((level & 1) ? -1.0f : 1.0f);
        const float angle = kPi / 2 - side * (kPi / 2 - sweep);
        const auto pts = tailCurve(g.mainAnchor, angle, k.tailLen, 0.3f,
                                   static_cast<float>(level) * 1.3f + static_cast<float>(m) * 2.5f);
        drawTail(cv, k, pts, k.bows, m);
    }

    // Painted after the tails, so the sail appears to float in front of them.
    softShadow(cv, g.body, {3, 5}, 3, 0.25f);

    // Sail: base colour with light from the top left, then the level's pattern inside it.
    cv.fill(g.sail,
            Paint::linear({40, 10}, {210, 200},
                          {{0, lighten(k.main, 0.18f)}, {1, darken(k.main, 0.12f)}}),
            g.rule);
    // Pattern, shading, emblem and light all stay inside the sail until popClip. Spars and outline
    // come after it because their strokes reach over the edge.
    cv.pushClip(g.sail, g.rule);
    cv.fill(patternPath(k.pattern, g.centre), k.second);
    if (!g.dark.empty()) cv.fill(g.dark, withAlpha(kBlack, 0.28f));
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
    for (const auto& s : g.spars) cv.line(s, 3.5f, spar);

    if (k.gold) {
        // The wide dark stroke must come first: the narrower gold one leaves 1.75 px of it on
        // either side.
        cv.stroke(g.body, 8, rgb(0x7A4E05));
        cv.stroke(g.body, 4.5f, gold(0, 200));
    } else {
        cv.stroke(g.body, 5, k.outline);
    }

    // Faces and markings that make the animal families read as such. They are laid out in the
    // family's design coordinates, then mapped like its silhouette.
    const Affine& m = g.toSprite;
    auto T = [&m](const Path& p) { return transformed(p, m); };
    // Takes the points by value because it maps them in place. The line width is not scaled and
    // counts in sprite pixels.
    auto L = [&](std::vector<Vec2> pts, float width, const Paint& paint) {
        for (auto& v : pts) v = m.apply(v);
        cv.line(pts, width, paint);
    };
    if (k.family == 5) {
        for (float x : {121.0f, 135.0f}) {
            cv.fill(T(circlePath({x, 26}, 4.5f)), kWhite);
            cv.fill(T(circlePath({x, 27}, 2.2f)), kInk);
        }
        cv.fill(T(polygonPath({{124, 34}, {132, 34}, {128, 44}})), rgb(0xFFB020));
    } else if (k.family == 6) {
        for (float x : {96.0f, 160.0f}) {
            cv.fill(T(circlePath({x, 40}, 13)), k.outline);
            cv.fill(T(circlePath({x, 40}, 11)), kWhite);
            cv.fill(T(circlePath({x + (x < 128 ? -2.0f : 2.0f), 41}, 6)), kInk);
            // The highlight sits 2 px left of the pupil's centre in both eyes: 92 beside 94 and
            // 160 beside 162. Light thus comes from the same side for both.
            cv.fill(T(circlePath({x + (x < 128 ? -4.0f : 0.0f), 38}, 2)), kWhite);
        }
        cv.fill(T(ellipsePath({128, 15}, 9, 4)), withAlpha(darken(k.main, 0.6f), 0.9f));
        // The fins were already mapped by scaledGeom, so they are used directly here; T would
        // scale them twice.
        cv.fill(g.fins,
                Paint::linear({0, 60}, {0, 200},
                              {{0, lighten(k.accent, 0.25f)}, {1, darken(k.accent, 0.1f)}}));
        cv.pushClip(g.fins);
        const Color ray = withAlpha(darken(k.accent, 0.45f), 0.6f);
        for (int i = -4; i <= 4; ++i)
            L({{128 + 2.0f * static_cast<float>(i), 146},
               {128 + 17.0f * static_cast<float>(i), 204}},
              2.5f, ray);
        L({{176, 92}, {212, 112}}, 2.5f, ray);
        L({{80, 92}, {44, 112}}, 2.5f, ray);
        cv.popClip();
        // The fin colour has just covered the inner half of the outline drawn around the body, so
        // the fins are outlined again with the same widths and colours.
        if (k.gold) {
            cv.stroke(g.fins, 8, rgb(0x7A4E05));
            cv.stroke(g.fins, 4.5f, gold(0, 200));
        } else {
            cv.stroke(g.fins, 5, k.outline);
        }
    } else if (k.family == 8) {
        for (float x : {180.0f, 76.0f}) {
            cv.fill(T(circlePath({x, 50}, 15)), k.outline);
            cv.fill(T(circlePath({x, 50}, 11)),
                    k.gold ? gold(m.apply({0, 39}).y, m.apply({0, 61}).y) : Paint(k.accent));
            cv.fill(T(circlePath({x, 50}, 5)), kInk);
        }
        cv.fill(
            T(ellipsePath({128, 104}, 7, 48)),
            k.gold ? gold(m.apply({0, 56}).y, m.apply({0, 152}).y) : Paint(darken(k.main, 0.45f)));
    }

    if (k.sparkles) {
        // Three sparkles at level 38 and one more per level, up to nine at level 44.
        const int n = 3 + (level - 38);
        for (int i = 0; i < n; ++i) {
            const float a =
                -kPi / 2 + 2 * kPi * (static_cast<float>(i) + 0.35f * hashNoise(level, i, 7)) / n;
            const float r = 100 + 18 * hashNoise(level, i, 11);
            Vec2 p = polar(g.centre, r, a);
            // Keeps the centre 22 px from the borders so that the star and its halo have room.
            // Clamped sparkles may end up closer together than their angles suggest.
            p.x = std::clamp(p.x, 22.0f, 234.0f);
            p.y = std::clamp(p.y, 22.0f, 234.0f);
            const float size = 7 + 5 * hashNoise(i, level, 3);
            softShadow(cv, circlePath(p, size * 0.6f), {}, 3, 0.8f, rgb(0xFFE680));
            cv.fill(sparklePath(p, size), kWhite);
        }
    }
    return b;
}

}  // namespace art::sprites
