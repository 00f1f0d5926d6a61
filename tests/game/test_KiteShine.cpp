// The kites' moving shine as the player sees it: real game frames drawn by the headless
// renderer, with the shared kite material's band in the middle and past the end.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestGame.h"
#include "art/SpriteCache.h"
#include "platform/sdl/Screenshot.h"
#include "ui/GUIManager.h"

namespace {

// The off-screen picture's pixels, copied row by row (RGBA32, 4 bytes each).
std::vector<std::uint8_t> pixels(const sdl::OffscreenCanvas& c) {
    SDL_Surface* s = c.surface();
    std::vector<std::uint8_t> out(static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * s->w * 4],
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

// Where a kite's picture lands on the canvas: the sprite is kept square inside its rectangle.
struct Picture {
    const art::Bitmap* sprite;
    float x, y, side;

    // Whether the sprite has an opaque texel near the one under canvas pixel (px, py); the
    // neighbourhood allows for the sampling of a scaled-down sprite.
    bool opaqueNear(int px, int py) const {
        const int tx = static_cast<int>((px + 0.5f - x) / side * sprite->w);
        const int ty = static_cast<int>((py + 0.5f - y) / side * sprite->h);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = std::clamp(tx + dx, 0, sprite->w - 1);
                const int v = std::clamp(ty + dy, 0, sprite->h - 1);
                if (sprite->at(u, v).a > 0) return true;
            }
        return false;
    }
    bool contains(int px, int py) const {
        return px + 0.5f >= x && px + 0.5f < x + side && py + 0.5f >= y && py + 0.5f < y + side;
    }
};

}  // namespace

TEST_F(TestGame, KiteShineLightsOnlyTheKitePictures) {
    layBoard({3, 7, -1, 12}, 6);
    wait(3);  // past the loading screen
    Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get();
    ASSERT_TRUE(gui && gui->kMaterial);

    art::SpriteCache sprites;
    std::string why;
    auto canvas = sdl::OffscreenCanvas::create(
        scene().canvasSize(), [&](std::string_view n) { return sprites.find(n); }, &why);
    ASSERT_TRUE(canvas) << why;
    ASSERT_EQ(canvas->width(), 1080);  // one pixel per canvas unit

    std::vector<Picture> kites;
    for (int n : {1, 2, 4}) {
        engine::GameObject* kite = slot(n)->item();
        ASSERT_TRUE(kite) << n;
        auto* img = kite->child(1)->getComponent<engine::Image>();
        ASSERT_TRUE(img);
        EXPECT_EQ(img->material, gui->kMaterial) << "cell " << n << " does not share the material";
        const engine::Rect b = kite->child(1)->rect().canvasBounds();
        const float side = std::min(b.w, b.h);
        const art::Bitmap* bmp = sprites.find(img->sprite);
        ASSERT_TRUE(bmp) << img->sprite;
        kites.push_back({bmp, b.x + (b.w - side) / 2, b.y + (b.h - side) / 2, side});
    }

    // The same frame twice; only the band moves.
    gui->kMaterial->setFloat("_ShineLocation", 1.0f);
    canvas->draw(scene());
    const std::vector<std::uint8_t> past = pixels(*canvas);
    gui->kMaterial->setFloat("_ShineLocation", 0.5f);
    canvas->draw(scene());
    const std::vector<std::uint8_t> mid = pixels(*canvas);

    std::vector<int> lit(kites.size(), 0);
    int outside = 0, onClearPixels = 0, darker = 0;
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x) {
            const size_t i = (static_cast<size_t>(y) * canvas->width() + x) * 4;
            if (std::memcmp(&past[i], &mid[i], 4) == 0) continue;
            bool inKite = false;
            for (size_t k = 0; k < kites.size(); ++k)
                if (kites[k].contains(x, y)) {
                    inKite = true;
                    ++lit[k];
                    if (!kites[k].opaqueNear(x, y)) ++onClearPixels;
                    // The band is light: it brightens what it crosses.
                    if (mid[i] + mid[i + 1] + mid[i + 2] < past[i] + past[i + 1] + past[i + 2])
                        ++darker;
                }
            if (!inKite) ++outside;
        }
    EXPECT_EQ(outside, 0) << "pixels changed outside the kite pictures";
    EXPECT_EQ(onClearPixels, 0) << "the band lit transparent parts of a kite picture";
    EXPECT_EQ(darker, 0) << "the band darkened pixels";
    for (size_t k = 0; k < kites.size(); ++k)
        EXPECT_GT(lit[k], 300) << "kite " << k << " shows no band";
}
