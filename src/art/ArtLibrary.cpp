#include "art/ArtLibrary.h"

#include "art/ArtRecipes.h"
#include "art/MipChain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace art {

namespace {

using namespace sprites;

struct Recipe {
    std::string name;
    std::function<Bitmap()> draw;
};

const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> kRecipes = [] {
        std::vector<Recipe> r;
        r.push_back({"ui/sky", drawSky});
        for (int i = 0; i < 3; ++i)
            r.push_back({"ui/cloud/" + std::to_string(i), [i] { return drawCloud(i); }});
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

std::vector<std::pair<std::string, Bitmap>> buildArt() {
    std::vector<std::pair<std::string, Bitmap>> out;
    out.reserve(recipes().size());
    for (const Recipe& r : recipes()) out.emplace_back(r.name, r.draw());
    return out;
}

std::vector<std::string> artNames() {
    std::vector<std::string> names;
    for (const Recipe& r : recipes()) names.push_back(r.name);
    return names;
}

Bitmap drawSprite(std::string_view name) {
    for (const Recipe& r : recipes())
        if (r.name == name) return r.draw();
    throw std::invalid_argument("no sprite named '" + std::string(name) + "'");
}

namespace {

// `src` scaled by `scale` with its top left corner at `origin`, composited over `dst`: bilinear,
// on premultiplied colour so the emblem's soft edges do not darken.
void drawScaled(Bitmap& dst, const Bitmap& src, Vec2 origin, float scale) {
    auto premultiplied = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= src.w || y >= src.h) return Color{0, 0, 0, 0};
        const Rgba8 p = src.at(x, y);
        const float a = p.a / 255.0f;
        return Color{p.r / 255.0f * a, p.g / 255.0f * a, p.b / 255.0f * a, a};
    };
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) {
            const float sx = (x + 0.5f - origin.x) / scale - 0.5f;
            const float sy = (y + 0.5f - origin.y) / scale - 0.5f;
            if (sx < -1 || sy < -1 || sx > src.w || sy > src.h) continue;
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
            if (c.a <= 0) continue;
            const Color straight{c.r / c.a, c.g / c.a, c.b / c.a, 1};
            std::uint32_t& px = dst.px[static_cast<std::size_t>(y) * dst.w + x];
            px = blendOver(px, straight, std::min(c.a, 1.0f));
        }
}

}  // namespace

Bitmap drawAppIcon(int size) {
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
        drawScaled(b, drawLogo(), {256 - 256 * 0.62f, 256 - 256 * 0.62f + 6}, 0.62f);
    }
    if (size == 192) {
        // 512 to 384 smoothly, then halved: averaged, as the small desktop icons are.
        Bitmap mid = makeBitmap(384, 384);
        drawScaled(mid, b, {0, 0}, 0.75f);
        b = halve(mid);
    }
    return b;
}

ArtLibrary::ArtLibrary() : ArtLibrary(buildArt()) {}

ArtLibrary::ArtLibrary(std::vector<std::pair<std::string, Bitmap>> sprites)
    : sprites_(std::move(sprites)) {
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        if (!index_.emplace(sprites_[i].first, i).second)
            throw std::invalid_argument("ArtLibrary: sprite '" + sprites_[i].first +
                                        "' appears twice");
    }
}

const Bitmap* ArtLibrary::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &sprites_[it->second].second;
}

}  // namespace art
