// The procedural art and sound: the rasteriser's geometry and blending, the sprite set the
// renderer relies on (names, sizes, content), that the kites stay distinct level to level, and
// that the synthesised clips are usable as they are (length, level, clean edges, seamless loop).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/ArtLibrary.h"
#include "art/Raster.h"
#include "art/SoundLibrary.h"

namespace art {
namespace {

// Checks the drawing code, the sprite set and the synthesised sounds by measuring their output
// rather than comparing it with stored pictures or recordings. The raster tests fill shapes on
// small bitmaps and hold the summed alpha against areas known from geometry, or single pixels
// against blending worked out by hand. The sprite and sound tests read two libraries, each built
// on first use and shared by the tests as const, and look at sizes, alpha, colours, loudness and
// the ends of clips. Kites are also compared with one another, as neighbours by shape and grey and
// as pairs by small thumbnails.
constexpr float kPi = std::numbers::pi_v<float>;

// Built on the first call and kept until the program ends, so the sprites are drawn once for the
// whole run, whichever test comes first.
const ArtLibrary& art() {
    static const ArtLibrary lib;
    return lib;
}

const SoundLibrary& sounds() {
    static const SoundLibrary lib;
    return lib;
}

// With opaque paint on an empty bitmap a pixel's alpha is the share of it that is covered, so the
// sum is the shape's area in pixels: a half-covered pixel with alpha 128 adds 0.502.
double coveredArea(const Bitmap& b) {
    double sum = 0;
    for (std::uint32_t p : b.px) sum += unpackPixel(p).a / 255.0;
    return sum;
}

// Draws in opaque white, as coveredArea() needs. The shape has to fit into the size x size bitmap,
// or the part outside is missing from its area.
Bitmap filled(const Path& p, FillRule rule = FillRule::NonZero, int size = 64) {
    Bitmap b = makeBitmap(size, size);
    Canvas(b).fill(p, rgb(0xFFFFFF), rule);
    return b;
}

// Sums the cross products of neighbouring corners, the last paired with the first, and halves the
// result; fabs makes either direction round the outline do. For (0,0), (4,0), (0,3) the sum is 12
// and the area 6. The outline must not cross itself, and an empty list gives 0.
double shoelace(const std::vector<Vec2>& pts) {
    double s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(s) / 2;
}

// ---------------------------------------------------------------------------------------------
// Rasteriser

TEST(ArtRaster, PixelsAreRgbaBytesInMemoryOrder) {
    const std::uint32_t p = packPixel({10, 20, 30, 40});
    unsigned char bytes[4];
    // Looks at the bytes as they lie in memory, which shifting the integer would not show: the
    // order must be red, green, blue, alpha whatever the machine's byte order.
    std::memcpy(bytes, &p, 4);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 30);
    EXPECT_EQ(bytes[3], 40);
    EXPECT_EQ(unpackPixel(p), (Rgba8{10, 20, 30, 40}));
}

TEST(ArtRaster, IntegerRectCoversExactlyItsPixels) {
    const Bitmap b = filled(rectPath(10, 20, 30, 17));
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            // The arguments are x, y, width and height, so the rectangle ends before x = 10 + 30
            // and y = 20 + 17.
            const bool inside = x >= 10 && x < 40 && y >= 20 && y < 37;
            ASSERT_EQ(b.at(x, y).a, inside ? 255 : 0) << "at " << x << "," << y;
        }
}

TEST(ArtRaster, HalfCoveredPixelsGetHalfAlpha) {
    // The rectangle runs from x = 10.5 to 15.5: pixels 10 and 15 are half covered, 11 to 14 fully,
    // 16 not at all. Half of 255 is 127.5, hence 128 give or take 1.
    const Bitmap b = filled(rectPath(10.5f, 10, 5, 4));
    EXPECT_NEAR(b.at(10, 11).a, 128, 1);
    EXPECT_EQ(b.at(12, 11).a, 255);
    EXPECT_NEAR(b.at(15, 11).a, 128, 1);
    EXPECT_EQ(b.at(16, 11).a, 0);
}

// Anti-aliased coverage must add up to the true area of the shape.
TEST(ArtRaster, CoverageMatchesArea) {
    struct Case {
        const char* what;
        Path path;
        FillRule rule;
        double area;
        double tolerance;  // relative
    };
    // A triangular head of 50 x 24 / 2 = 600 on a shaft of 22 x 28 = 616, so shoelace() gives
    // 1216. Its two inward corners make it concave.
    const std::vector<Vec2> arrow{{8, 30},  {34, 6},  {58, 30}, {44, 30},
                                  {44, 58}, {22, 58}, {22, 30}};
    // Corners off the pixel grid, so that the edges cut pixels at uneven places.
    const std::vector<Vec2> tri{{5.3f, 3.1f}, {60.2f, 20.7f}, {17.9f, 59.4f}};
    // Its expected area is taken from the star's own points, so the test checks the filling and
    // not the star's proportions.
    const Path star = starPath({32, 32}, 28, 12, 5, 0.2f);
    // The areas come from plain geometry. A ring of radius 20 and width 8 lies between 16 and 24.
    // The round rectangle loses (4 - pi) x 10 x 10, about 86 of its 2000. The line is 40 x 6 plus
    // two half discs of radius 3. The ring is listed under both rules because under NonZero its
    // hole stays empty only if the inner circle runs against the outer one.
    std::vector<Case> cases{
        {"circle r=20", circlePath({32, 32}, 20), FillRule::NonZero, kPi * 400, 0.005},
        {"small circle r=3.5", circlePath({20.3f, 17.6f}, 3.5f), FillRule::NonZero, kPi * 12.25,
         0.03},
        {"ellipse", ellipsePath({32, 32}, 26, 9), FillRule::NonZero, kPi * 26 * 9, 0.005},
        {"triangle", polygonPath(tri), FillRule::NonZero, shoelace(tri), 0.005},
        {"concave arrow", polygonPath(arrow), FillRule::EvenOdd, shoelace(arrow), 0.005},
        {"star", star, FillRule::NonZero, shoelace(star.contours[0]), 0.005},
        {"ring", ringPath({32, 32}, 20, 8), FillRule::NonZero, kPi * (24 * 24 - 16 * 16), 0.01},
        {"ring even-odd", ringPath({32, 32}, 20, 8), FillRule::EvenOdd, kPi * (24 * 24 - 16 * 16),
         0.01},
        {"round rect", roundRectPath(4, 8, 50, 40, 10), FillRule::NonZero,
         50 * 40 - (4 - kPi) * 100, 0.005},
        {"thick line with round caps", strokePolyline({{12, 32}, {52, 32}}, 6), FillRule::NonZero,
         40 * 6 + kPi * 9, 0.02},
        {"wedge (quarter disc)", wedgePath({32, 32}, 24, 0, kPi / 2), FillRule::NonZero,
         kPi * 576 / 4, 0.01},
        {"polyline around a corner is one union", strokePolyline({{10, 10}, {50, 10}, {50, 50}}, 4),
         FillRule::NonZero, 80 * 4 + kPi * 4, 0.03},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(coveredArea(filled(c.path, c.rule)), c.area, c.area * c.tolerance) << c.what;
}

TEST(ArtRaster, FillRulesDifferOnOverlap) {
    // The squares share the region from 25 to 40 both ways. At (30, 30) the outline winds round
    // twice: not zero, so filled, but even, so empty. (15, 15) lies in one square only and is
    // filled under both rules.
    Path twoSquares = rectPath(10, 10, 30, 30).add(rectPath(25, 25, 30, 30));
    const Bitmap nonZero = filled(twoSquares, FillRule::NonZero);
    const Bitmap evenOdd = filled(twoSquares, FillRule::EvenOdd);
    EXPECT_EQ(nonZero.at(30, 30).a, 255);
    EXPECT_EQ(evenOdd.at(30, 30).a, 0);
    EXPECT_EQ(evenOdd.at(15, 15).a, 255);
    // Stroking a closed outline leaves its inside empty.
    const Bitmap outline = filled(strokePath(circlePath({32, 32}, 20), 4));
    // The stroke covers radii 18 to 22: the centre is well inside the hole, and (52, 32) lies 20
    // to the right of it, on the line.
    EXPECT_EQ(outline.at(32, 32).a, 0);
    EXPECT_EQ(outline.at(52, 32).a, 255);
}

TEST(ArtRaster, BlendOver) {
    struct Case {
        const char* what;
        Rgba8 dst;
        Color src;
        float coverage;
        Rgba8 expected;
    };
    // Colours are not premultiplied: half white over nothing stays 255 with alpha 128. In "half
    // over half" the alpha is 0.5 + 0.502 x 0.5 = 0.751, or 191; red is 0.5 / 0.751, or 170, and
    // blue 0.251 / 0.751, or 85.
    const std::vector<Case> cases{
        {"half red over opaque blue", {0, 0, 255, 255}, {1, 0, 0, 0.5f}, 1, {128, 0, 128, 255}},
        {"opaque green replaces", {200, 100, 50, 255}, {0, 1, 0, 1}, 1, {0, 255, 0, 255}},
        {"half white over nothing", {0, 0, 0, 0}, {1, 1, 1, 1}, 0.5f, {255, 255, 255, 128}},
        {"quarter black over white",
         {255, 255, 255, 255},
         {0, 0, 0, 1},
         0.25f,
         {191, 191, 191, 255}},
        {"half over half", {0, 0, 255, 128}, {1, 0, 0, 0.5f}, 1, {170, 0, 85, 191}},
        {"no coverage keeps dst", {1, 2, 3, 4}, {1, 1, 1, 1}, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const Rgba8 got = unpackPixel(blendOver(packPixel(c.dst), c.src, c.coverage));
        // One level of slack allows for rounding to whole bytes.
        EXPECT_NEAR(got.r, c.expected.r, 1) << c.what;
        EXPECT_NEAR(got.g, c.expected.g, 1) << c.what;
        EXPECT_NEAR(got.b, c.expected.b, 1) << c.what;
        EXPECT_NEAR(got.a, c.expected.a, 1) << c.what;
    }
}

TEST(ArtRaster, PaintsAndClips) {
    Bitmap b = makeBitmap(64, 16);
    Canvas cv(b);
    cv.pushClip(rectPath(0, 0, 32, 16));
    // The gradient spans all 64 pixels although the clip lets only the left half through. Pixel 31
    // is sampled at its centre, 31.5 / 64 = 0.492, so red is about 129 and blue about 126.
    cv.fill(rectPath(0, 0, 64, 16),
            Paint::linear({0, 0}, {64, 0}, {{0, rgb(0xFF0000)}, {1, rgb(0x0000FF)}}));
    cv.popClip();
    EXPECT_GT(b.at(0, 8).r, 250);
    EXPECT_NEAR(b.at(31, 8).r, 129, 3);
    EXPECT_NEAR(b.at(31, 8).b, 126, 3);
    EXPECT_EQ(b.at(40, 8).a, 0) << "outside the clip";

    Bitmap r = makeBitmap(64, 64);
    // Beyond the radius the last stop goes on: the corner is about 45 from the centre, past 32,
    // and must be black. Pixel (48, 32) lies about halfway out, so near 128.
    Canvas(r).fill(rectPath(0, 0, 64, 64),
                   Paint::radial({32, 32}, 32, {{0, rgb(0xFFFFFF)}, {1, rgb(0x000000)}}));
    EXPECT_GT(r.at(32, 32).g, 245);
    EXPECT_NEAR(r.at(48, 32).g, 128, 6);
    EXPECT_LT(r.at(0, 0).g, 5);

    // The circle ends at 42, so (32, 45) can only get its value from the blur. It also lies 22
    // pixels from the border, which leaves the blur room to spread without losing part of the
    // total.
    Mask m = coverageMask(circlePath({32, 32}, 10), 64, 64);
    const float before = m.at(32, 32);
    blurMask(m, 4);
    EXPECT_LT(m.at(32, 32), before);
    EXPECT_GT(m.at(32, 45), 0.0f) << "blur spreads past the edge";
    double sum = 0;
    for (float v : m.a) sum += v;
    EXPECT_NEAR(sum, kPi * 100, kPi * 100 * 0.02) << "blur keeps the total";
}

TEST(ArtRaster, NoiseIsDeterministicAndInRange) {
    // Started at the wrong ends, so that samples have to pull them apart; 2000 of them must come
    // close to both 0 and 1.
    float lo = 1, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        // For i below 39 the second coordinate is negative, so negative input is covered too.
        const float v = hashNoise(i * 7, i * 13 - 500, 42);
        ASSERT_EQ(v, hashNoise(i * 7, i * 13 - 500, 42));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float f = fbmNoise(static_cast<float>(i) * 0.37f, 3.5f, 3, 9);
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_LT(lo, 0.05f);
    EXPECT_GT(hi, 0.95f);
    // Only the last argument differs.
    EXPECT_NE(hashNoise(1, 2, 3), hashNoise(1, 2, 4)) << "the seed matters";
    // Smooth noise changes a little for a small step.
    EXPECT_NEAR(valueNoise(10.30f, 4.2f, 1), valueNoise(10.31f, 4.2f, 1), 0.05f);
}

TEST(ArtRaster, BadInputIsRefused) {
    // Bad sizes are refused before a bitmap exists, so a caller gets an exception and not an empty
    // or huge picture.
    EXPECT_THROW(makeBitmap(-1, 4), std::invalid_argument);
    EXPECT_THROW(makeBitmap(4, 100000), std::invalid_argument);
    Bitmap b = makeBitmap(8, 8);
    // Valid columns are 0 to 7; the width itself is already outside.
    EXPECT_THROW(b.at(8, 0), std::out_of_range);
    Canvas cv(b);
    // A clip mask must have the canvas's own size, here 8 x 8.
    EXPECT_THROW(cv.pushClip(coverageMask(rectPath(0, 0, 4, 4), 4, 4)), std::invalid_argument);
    // Claims 4 x 4 pixels but holds none, so drawing on it would write past its storage.
    Bitmap inconsistent{4, 4, {}};
    EXPECT_THROW(Canvas{inconsistent}, std::invalid_argument);
    // Degenerate geometry draws nothing instead of failing.
    cv.fill(Path{}, rgb(0xFFFFFF));
    // Two points enclose no area; the path below has a NaN corner, which must not reach the pixels
    // either.
    cv.fill(polygonPath({{1, 1}, {5, 5}}), rgb(0xFFFFFF));
    cv.fill(polygonPath({{1, 1}, {NAN, 5}, {5, 1}}), rgb(0xFFFFFF));
    EXPECT_EQ(coveredArea(b), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Sprites

enum class Look {
    Opaque,  // every pixel fully opaque
    Cutout,  // fully transparent and fully opaque pixels both present
    Soft,    // transparent background, translucent content (shines, rays, particles)
};

struct SpriteSpec {
    std::string name;
    int w, h;
    Look look;
    std::size_t minColours;  // distinct RGBA values
};

// The table the sprite test walks through. The minimum number of colours catches a sprite that
// came out flat, with its shading or its smooth edges missing.
std::vector<SpriteSpec> spriteSpecs() {
    std::vector<SpriteSpec> s{
        {"ui/sky", 64, 256, Look::Opaque, 40},
        {"ui/cloud", 256, 128, Look::Cutout, 100},
        {"ui/round", 128, 128, Look::Cutout, 8},
        {"ui/circle", 128, 128, Look::Cutout, 8},
        {"ui/panel", 256, 256, Look::Cutout, 50},
        {"ui/button", 256, 128, Look::Cutout, 100},
        {"ui/button/blue", 256, 128, Look::Cutout, 100},
        {"ui/button/orange", 256, 128, Look::Cutout, 100},
        {"ui/button/grey", 256, 128, Look::Cutout, 100},
        {"ui/button/indigo", 256, 128, Look::Cutout, 100},
        {"ui/button/sky", 256, 128, Look::Cutout, 100},
        {"ui/button/pink", 256, 128, Look::Cutout, 100},
        {"ui/coin", 128, 128, Look::Cutout, 200},
        {"ui/star", 128, 128, Look::Cutout, 200},
        {"ui/logo", 512, 512, Look::Cutout, 500},
        {"ui/hand", 128, 128, Look::Cutout, 100},
        {"ui/badge", 64, 64, Look::Cutout, 30},
        {"ui/lock", 128, 128, Look::Cutout, 100},
        {"ui/rays", 512, 512, Look::Soft, 50},
        {"ui/shine", 128, 128, Look::Soft, 50},
        {"ui/bin", 128, 128, Look::Cutout, 100},
        {"ui/gear", 128, 128, Look::Cutout, 100},
        {"ui/trophy", 128, 128, Look::Cutout, 100},
        {"ui/shop", 128, 128, Look::Cutout, 100},
        {"ui/video", 128, 128, Look::Cutout, 100},
        {"ui/speaker", 128, 128, Look::Cutout, 100},
        {"ui/note", 128, 128, Look::Cutout, 100},
        {"ui/bell", 128, 128, Look::Cutout, 100},
        {"ui/vibrate", 128, 128, Look::Cutout, 100},
        {"ui/particle", 32, 32, Look::Soft, 20},
        {"ui/play", 128, 128, Look::Cutout, 100},
        {"ui/kite/locked", 256, 256, Look::Cutout, 100},
        {"crate/mystery", 256, 256, Look::Cutout, 300},
        {"crate/gift", 256, 256, Look::Cutout, 300},
        {"crate/video", 256, 256, Look::Cutout, 300},
    };
    for (int i = 0; i < 3; ++i)
        s.push_back({"ui/cloud/" + std::to_string(i), 256, 128, Look::Cutout, 100});
    // Kites and crates are added by their level counts and naming functions, so a new level is
    // tested without a change here.
    for (int i = 0; i < kKiteLevels; ++i)
        s.push_back({kiteSpriteName(i), 256, 256, Look::Cutout, 300});
    for (int i = 0; i < kCrateLevels; ++i)
        s.push_back({crateSpriteName(i), 256, 256, Look::Cutout, 300});
    return s;
}

TEST(ArtSprites, EveryListedSpriteExistsWithItsSizeAndContent) {
    for (const SpriteSpec& spec : spriteSpecs()) {
        SCOPED_TRACE(spec.name);
        const Bitmap* b = art().find(spec.name);
        // Stops the test at a missing sprite, as the lines below read through the pointer.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->w, spec.w);
        EXPECT_EQ(b->h, spec.h);
        ASSERT_EQ(b->px.size(), static_cast<std::size_t>(spec.w) * spec.h);
        std::size_t clear = 0, opaque = 0;
        int maxAlpha = 0;
        std::set<std::uint32_t> colours;
        for (std::uint32_t p : b->px) {
            const Rgba8 c = unpackPixel(p);
            clear += c.a == 0;
            opaque += c.a == 255;
            maxAlpha = std::max<int>(maxAlpha, c.a);
            // The whole pixel is counted, alpha included, so one colour at several edge opacities
            // makes several entries.
            colours.insert(p);
        }
        EXPECT_GE(colours.size(), spec.minColours);
        switch (spec.look) {
            case Look::Opaque:
                EXPECT_EQ(opaque, b->px.size());
                break;
            case Look::Cutout:
                // More than 2% clear and, below, more than 10% opaque: for a 256 x 256 sprite at
                // least 1311 and 6554 pixels.
                EXPECT_GT(clear, b->px.size() / 50);
                EXPECT_GT(opaque, b->px.size() / 10);
                break;
            case Look::Soft:
                EXPECT_GT(clear, 0u);
                // A soft sprite may have no opaque pixel at all, but some of it must be strong
                // enough to be seen.
                EXPECT_GT(maxAlpha, 100);
                break;
        }
    }
}

TEST(ArtSprites, NamesAndLookups) {
    const auto names = artNames();
    ASSERT_EQ(names.size(), art().size());
    // Names and sprites have to agree in order too, not just as sets.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], art().sprites()[i].first);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "unique";
    EXPECT_EQ(art().find("kite/45"), nullptr);
    EXPECT_EQ(art().find(""), nullptr);
    // An unknown name is an error when drawing, while find() above answers it with a null pointer.
    EXPECT_THROW(drawSprite("kite/nope"), std::invalid_argument);
    EXPECT_THROW(kiteSpriteName(kKiteLevels), std::out_of_range);
    EXPECT_THROW(kiteSpriteName(-1), std::out_of_range);
    EXPECT_THROW(crateSpriteName(kCrateLevels), std::out_of_range);
    // Drawn afresh and compared pixel for pixel with the library's copy.
    EXPECT_EQ(drawSprite("ui/coin").px, art().find("ui/coin")->px) << "drawing is deterministic";
    // Two sprites under one name are refused, since a lookup by name could reach only one of them.
    std::vector<std::pair<std::string, Bitmap>> twice{{"a", makeBitmap(1, 1)},
                                                      {"a", makeBitmap(1, 1)}};
    EXPECT_THROW(ArtLibrary{twice}, std::invalid_argument);
}

TEST(ArtSprites, TheAppIconIsOneTileAtEverySizeADesktopAsksFor) {
    // Premultiplied mean colour: what the icon looks like from afar, the same at every size.
    auto mean = [](const Bitmap& b) {
        double r = 0, g = 0, bl = 0;
        for (std::uint32_t p : b.px) {
            const Rgba8 c = unpackPixel(p);
            // Weighted by alpha, so whatever colour a clear pixel carries does not count. The
            // division below is by all pixels, clear ones included, so the share of the margin
            // shows in the mean as well.
            r += c.r * c.a / 255.0;
            g += c.g * c.a / 255.0;
            bl += c.b * c.a / 255.0;
        }
        const double n = static_cast<double>(b.px.size());
        return std::vector<double>{r / n, g / n, bl / n};
    };
    const Bitmap big = drawAppIcon(512);
    const std::vector<double> bigMean = mean(big);
    for (int size : {512, 256, 128, 64}) {
        SCOPED_TRACE(size);
        // The 512 icon serves as the reference and is not drawn a second time.
        const Bitmap b = size == 512 ? big : drawAppIcon(size);
        ASSERT_EQ(b.w, size);
        ASSERT_EQ(b.h, size);
        // A clear margin round a rounded tile, as icon themes expect.
        for (auto [x, y] : std::vector<std::pair<int, int>>{
                 {0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}, {size / 2, 0}})
            EXPECT_EQ(b.at(x, y).a, 0) << x << "," << y;
        EXPECT_EQ(b.at(size / 2, size * 3 / 4).a, 255) << "the tile is solid";
        // The emblem's gold medal sits in the middle of the sky-blue tile.
        const Rgba8 medal = b.at(size / 2 - size / 16, size * 31 / 100);
        const Rgba8 sky = b.at(size * 9 / 10, size / 2);
        EXPECT_GT(medal.r, medal.b + 60) << "gold";
        EXPECT_GT(sky.b, sky.r + 30) << "sky";
        const std::vector<double> m = mean(b);
        // Two levels out of 255 leave room for edges that smooth differently at small sizes.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[c], bigMean[c], 2.0) << "channel " << c;
    }
    EXPECT_EQ(drawAppIcon(64).px, drawAppIcon(64).px) << "drawing is deterministic";
    // 48 and 100 lie between accepted sizes but are no powers of two; 1024 is one, but too large.
    for (int bad : {0, 48, 100, 1024, -64}) EXPECT_THROW(drawAppIcon(bad), std::invalid_argument);
}

TEST(ArtSprites, NineSliceCornersHoldTheRoundingAndEdgesAreUniform) {
    // With the corners cut at 48 px, the middle band of a button/panel must not change along
    // its length, or stretching it would show.
    for (const char* name :
         {"ui/panel", "ui/button", "ui/button/blue", "ui/button/orange", "ui/round"}) {
        SCOPED_TRACE(name);
        const Bitmap& b = *art().find(name);
        // The round sprite is 128 wide, so a cut at 32 leaves a middle of 64 columns; the others
        // are 256 wide and keep 160.
        const int corner = std::string(name) == "ui/round" ? 32 : 48;
        for (int y = 0; y < b.h; ++y) {
            // The reference is taken anew for each row, so colours may change from top to bottom
            // but not from left to right.
            const Rgba8 ref = b.at(corner, y);
            for (int x = corner; x < b.w - corner; ++x) {
                const Rgba8 c = b.at(x, y);
                ASSERT_NEAR(c.a, ref.a, 2) << x << "," << y;
                ASSERT_NEAR(c.g, ref.g, 3) << x << "," << y;
            }
        }
    }
}

// Weighs the channels by how bright they look, green most, and gives 0 to 1. Alpha is ignored, so
// callers must first make sure that the pixel is solid.
float greyOf(Rgba8 c) {
    return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f;
}

TEST(ArtSprites, KitesStayInsideTheirSquare) {
    for (int level = 0; level < kKiteLevels; ++level) {
        const Bitmap& b = *art().find(kiteSpriteName(level));
        // The strongest alpha in the outer three pixels on each side. Keeping the maximum gives
        // one message for a kite instead of one for each pixel.
        int worst = 0;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x)
                if (x < 3 || y < 3 || x >= b.w - 3 || y >= b.h - 3)
                    worst = std::max<int>(worst, b.at(x, y).a);
        EXPECT_LE(worst, 2) << "kite " << level << " touches the sprite border";
    }
}

// Neighbouring levels are what a player compares when merging, so they must differ in shape or
// in light/dark pattern, not only in hue: count pixels where the silhouettes differ, or both
// are solid and the grey values differ clearly.
TEST(ArtSprites, AdjacentKitesDifferWithoutColour) {
    for (int level = 0; level + 1 < kKiteLevels; ++level) {
        const Bitmap& a = *art().find(kiteSpriteName(level));
        const Bitmap& b = *art().find(kiteSpriteName(level + 1));
        std::size_t differ = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                const Rgba8 p = a.at(x, y), q = b.at(x, y);
                // Half opacity or more counts as part of the silhouette, which settles the
                // smoothed edge pixels one way or the other.
                const bool inA = p.a >= 128, inB = q.a >= 128;
                // Pixels outside both kites count as equal, whatever colour they carry. Hue alone
                // does not count: a red and a green of like brightness are the same here.
                if (inA != inB || (inA && std::fabs(greyOf(p) - greyOf(q)) > 0.15f)) ++differ;
            }
        // More than 5% of the square, so at least 3277 of 65536 pixels.
        EXPECT_GT(static_cast<double>(differ) / static_cast<double>(a.px.size()), 0.05)
            << "kites " << level << " and " << level + 1;
    }
}

TEST(ArtSprites, AllKitesArePairwiseDistinct) {
    // Compare 64x64 premultiplied thumbnails, about the size a kite is seen at on the board.
    std::vector<std::vector<float>> thumbs;
    for (int level = 0; level < kKiteLevels; ++level) {
        const Bitmap& b = *art().find(kiteSpriteName(level));
        std::vector<float> t(64 * 64 * 4, 0.0f);
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                const Rgba8 c = b.at(x, y);
                const float alpha = c.a / 255.0f;
                // Each thumbnail pixel gathers a 4 x 4 block of the 256 x 256 sprite, four floats
                // to a pixel. Sprite pixel (100, 10) goes to column 25 of row 2, so to index (2 x
                // 64 + 25) x 4 = 612.
                float* p = &t[static_cast<std::size_t>((y / 4) * 64 + x / 4) * 4];
                // Dividing by 16 makes the sum a mean over the block, and multiplying by alpha
                // keeps the hidden colour of clear pixels out of it.
                p[0] += c.r / 255.0f * alpha / 16;
                p[1] += c.g / 255.0f * alpha / 16;
                p[2] += c.b / 255.0f * alpha / 16;
                p[3] += alpha / 16;
            }
        thumbs.push_back(std::move(t));
    }
    for (int i = 0; i < kKiteLevels; ++i)
        for (int j = i + 1; j < kKiteLevels; ++j) {
            double d = 0;
            for (std::size_t k = 0; k < thumbs[i].size(); ++k)
                d += std::fabs(thumbs[i][k] - thumbs[j][k]);
            // The mean runs over all 16384 values, empty background included, so the limit is low
            // even for kites that clearly differ.
            EXPECT_GT(d / static_cast<double>(thumbs[i].size()), 0.012)
                << "kites " << i << " and " << j;
        }
}

// ---------------------------------------------------------------------------------------------
// Sounds

TEST(ArtSounds, EveryClipHasItsLengthAndLevel) {
    struct Spec {
        const char* name;
        float minSeconds, maxSeconds;
    };
    const Spec specs[] = {
        {"click", 0.02f, 0.12f}, {"pop", 0.08f, 0.35f},   {"merge", 0.3f, 1.0f},
        {"unlock", 0.6f, 1.6f},  {"coin", 0.1f, 0.5f},    {"levelup", 1.0f, 1.5f},
        {"error", 0.2f, 0.6f},   {"drop", 0.1f, 0.5f},    {"whoosh", 0.2f, 0.7f},
        {"reward", 0.6f, 1.6f},  {"shuffle", 0.6f, 1.2f}, {"prize", 0.6f, 1.3f},
        {"purchase", 0.4f, 1.0f}, {"points", 0.1f, 0.4f}, {"music", 14.0f, 20.0f},
    };
    // With this count, a clip added without a line in the table fails the test.
    EXPECT_EQ(sounds().clips().size(), std::size(specs));
    for (const Spec& s : specs) {
        SCOPED_TRACE(s.name);
        const Clip* c = sounds().find(s.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->sampleRate, 44100);
        EXPECT_GE(c->length(), s.minSeconds);
        EXPECT_LE(c->length(), s.maxSeconds);
        int peak = 0;
        double energy = 0;
        for (std::int16_t v : c->samples) {
            // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            // Summed as double, since two squares of loud samples can already overflow an int.
            energy += static_cast<double>(v) * v;
        }
        const double peakFraction = peak / 32767.0;
        EXPECT_GT(peakFraction, 0.5);
        // The peak stays at least 5% below full scale, which leaves some room when clips sound
        // together.
        EXPECT_LE(peakFraction, 0.95);
        // The root mean square must pass 3% of full scale, so a single loud spike in a silent clip
        // does not do.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(c->samples.size())) / 32767.0, 0.03)
            << "audible";
        // The music is left out because it repeats and need not be silent at its ends; the next
        // test looks at its seam. 330 is about 1% of full scale.
        if (std::string(s.name) != "music") {
            // One-shots start and stop at silence, so they never click on or off.
            EXPECT_LT(std::abs(c->samples.front()), 330);
            EXPECT_LT(std::abs(c->samples.back()), 330);
        }
    }
}

TEST(ArtSounds, MusicLoopsWithoutAClick) {
    const Clip& m = *sounds().find("music");
    const std::vector<std::int16_t>& s = m.samples;
    ASSERT_GT(s.size(), 1000u);
    double meanStep = 0;
    // The samples are promoted to int before the subtraction, so a large step does not wrap. The
    // size check above also keeps the divisor from being zero.
    for (std::size_t i = 1; i < s.size(); ++i) meanStep += std::abs(s[i] - s[i - 1]);
    meanStep /= static_cast<double>(s.size() - 1);
    // The jump from the last sample back to the first is like any other step.
    EXPECT_LE(std::abs(s.front() - s.back()), 3 * meanStep + 16);
    // And the loop doesn't fall silent or jump in loudness at the seam.
    auto rms = [&](std::size_t from, std::size_t n) {
        double e = 0;
        for (std::size_t i = from; i < from + n; ++i) e += static_cast<double>(s[i]) * s[i];
        return std::sqrt(e / static_cast<double>(n));
    };
    // A twentieth of a second, 2205 samples at 44100 a second.
    const std::size_t window = static_cast<std::size_t>(m.sampleRate / 20);
    const double head = rms(0, window), tail = rms(s.size() - window, window);
    EXPECT_GT(head, 300);
    EXPECT_GT(tail, 300);
    // The louder end is divided by the quieter, so it doesn't matter which is which; a factor of 4
    // is about 12 dB.
    EXPECT_LT(std::max(head, tail) / std::min(head, tail), 4.0);
}

TEST(ArtSounds, NamesLookupsAndBadRate) {
    const auto names = soundNames();
    ASSERT_EQ(names.size(), sounds().clips().size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], sounds().clips()[i].name);
    EXPECT_EQ(sounds().find("nope"), nullptr);
    EXPECT_THROW(buildSounds(100), std::invalid_argument);
    // A clip without samples has length 0, not NaN.
    EXPECT_EQ(Clip{}.length(), 0.0f);
    const std::vector<Clip> low = buildSounds(22050);
    EXPECT_EQ(low[0].sampleRate, 22050);
    // Lengths are in seconds, so half the sample rate must mean half the samples and not a faster
    // clip. The last clip is compared by position, as both lists come in the same order.
    EXPECT_NEAR(low.back().length(), sounds().clips().back().length(), 0.01f);
}

}  // namespace
}  // namespace art
