// The dialogs as the headless screenshots draw them: the real scene, the real art, SDL's
// software renderer.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "app/GameSession.h"
#include "art/SpriteCache.h"
#include "platform/sdl/Screenshot.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

namespace {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

// Samples of `s` that are not the clear colour mixed with the rays' tint: the rays picture is
// white of varying alpha, so every pixel it covers lies between the two.
int offTintPixels(SDL_Surface* s) {
    auto at = [s](int x, int y) {
        return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    };
    const uint8_t* clear = at(5, s->h - 5);  // far from the rays
    const float tint[3] = {255, 0.93f * 255, 0.55f * 255};
    int off = 0;
    for (int y = 0; y < s->h; y += 3)
        for (int x = 0; x < s->w; x += 3) {
            const uint8_t* p = at(x, y);
            const float a = (p[0] - clear[0]) / (tint[0] - clear[0]);
            for (int ch = 1; ch < 3; ++ch)
                if (std::fabs(clear[ch] + a * (tint[ch] - clear[ch]) - p[ch]) > 12) {
                    ++off;
                    break;
                }
        }
    return off;
}

}  // namespace

// The rays behind the level-up and the message dialog reach past the screen's edges while they
// turn; they must come out as rays, not as stripes of other sprites' pixels.
TEST(DialogLook, RaysLargerThanTheScreenDrawAsRays) {
    struct Case {
        ScreenName screen;
        std::function<void(GUIManager&)> fill;
    };
    const Case cases[] = {
        {ScreenName::LevelUp, [](GUIManager&) {}},
        {ScreenName::MessagePanel,
         [](GUIManager& g) {
             g.CURRENTPANEL()->getComponent<Quorvane::UI::MessagePanel>()->ShowMessage(
                 "DOUBLED", "Amount Earned: 2.00K", "", nullptr, nullptr, true);
         }},
    };
    for (const Case& c : cases) {
        const std::string name(Quorvane::UI::screenNameText(c.screen));
        app::GameSession::Config config;
        config.inMemoryStore = true;
        config.seed = 1;
        config.skipTutorials = true;
        config.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        std::string why;
        auto session = app::GameSession::create(config, &why);
        ASSERT_TRUE(session) << why;
        for (int i = 0; i < 60; ++i) session->step();
        GUIManager& gui = *GUIManager::Instance.get();
        gui.OpenScreenExplicitly(c.screen);
        c.fill(gui);
        for (int i = 0; i < 60; ++i) session->step();

        art::SpriteCache sprites;
        auto canvas = sdl::OffscreenCanvas::create(
            session->scene().canvasSize(), [&](std::string_view n) { return sprites.find(n); },
            &why);
        ASSERT_TRUE(canvas) << why;
        // The whole screen first, so the other sprites are textures too; then the rays alone.
        canvas->draw(session->scene());
        engine::GameObject* panel = session->scene().find(name);
        ASSERT_TRUE(panel && panel->find("rays") && panel->find("rays")->activeInHierarchy())
            << name;
        for (engine::GameObject* o : session->scene().find("Canvas")->children())
            if (o != panel) o->setActive(false);
        for (engine::GameObject* o : panel->children())
            if (o->name() != "rays") o->setActive(false);
        // A few turns of the rays.
        for (int k = 0; k < 4; ++k) {
            canvas->draw(session->scene());
            EXPECT_EQ(offTintPixels(canvas->surface()), 0) << name << ", turn " << k;
            for (int i = 0; i < 17; ++i) session->step();
        }
    }
}
