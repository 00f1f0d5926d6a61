// What a frame draws, read from the draw list without pixels: small scenes of the engine's own
// parts (each case builds one and checks the commands it turns into), and the game's main screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "game/TestGame.h"
#include "render/DrawList.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Rect;
using render::Op;

// Sprites the cases know: "s/100x50" is 100 x 50 pixels; anything else is missing.
render::SpriteRef sprites(std::string_view name) {
    if (name == "s/100x50") return {7, 100, 50};
    if (name == "s/40x40") return {8, 40, 40};
    return {};
}

class DrawListScene : public ::testing::Test {
  protected:
    engine::Services services;
    engine::Scene scene{services};
    render::DrawList list;

    GameObject* box(const char* name, GameObject* parent, Rect r) {
        GameObject* o = scene.createObject(name, parent);
        o->rect().place({0, 0}, {r.x, r.y}, {r.w, r.h}, {0, 0});
        return o;
    }
    // The scene fitted to an output of w x h pixels.
    const render::DrawList& build(int w = 1080, int h = 1920) {
        render::buildDrawList(scene, render::fitCanvas(scene.canvasSize(), 0, 0, w, h), sprites,
                              list);
        return list;
    }
    std::vector<Op> ops() const {
        std::vector<Op> out;
        for (const render::Cmd& c : list.cmds) out.push_back(c.op);
        return out;
    }
    std::vector<Rect> quadsOf(const render::Cmd& c) const {
        std::vector<Rect> out;
        for (std::uint32_t i = 0; i < c.count; ++i) out.push_back(list.quadsOf(c)[i].local);
        return out;
    }
    std::vector<std::vector<engine::Vec2>> regionsOf(const render::Cmd& c) const {
        std::vector<std::vector<engine::Vec2>> out;
        for (std::uint32_t i = 0; i < c.regionCount; ++i) {
            const render::Region& r = list.regionsOf(c)[i];
            out.emplace_back(list.points.begin() + r.first,
                             list.points.begin() + r.first + r.count);
        }
        return out;
    }
};

void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

// An output of another shape than the canvas: the pictures on the canvas's edges reach the
// output's edges (no band of one colour frames the game); one inside the canvas, a fill or an
// aspect fit keeps its rectangle, and an output of the canvas's own shape stretches nothing.
TEST_F(DrawListScene, PicturesOnTheCanvasEdgesReachTheEdgesOfAWiderOutput) {
    box("sky", nullptr, {0, 0, 1080, 1920})->addComponent<Image>();
    Image* bar = box("bar", nullptr, {0, 1720, 1080, 200})->addComponent<Image>();
    bar->sprite = "s/100x50";
    box("card", nullptr, {300, 800, 480, 300})->addComponent<Image>();
    Image* fill = box("fill", nullptr, {0, 0, 1080, 100})->addComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.5f;
    Image* kept = box("kept", nullptr, {0, 1800, 1080, 120})->addComponent<Image>();
    kept->sprite = "s/40x40";
    kept->preserveAspect = true;

    // 1000 x 1000 pixels: the canvas is fitted 562.5 wide, 218.75 in; the output is 1920 canvas
    // units wide, from -420.
    const render::CanvasFit fit = render::fitCanvas(scene.canvasSize(), 0, 0, 1000, 1000);
    render::buildDrawList(scene, fit, sprites, list, render::outputInCanvas(fit, 0, 0, 1000, 1000));
    expectRect(list.screen, {-420, 0, 1920, 1920});
    ASSERT_EQ(list.cmds.size(), 5u);
    expectRect(list.cmds[0].rect, {-420, 0, 1920, 1920});           // the sky, both sides
    expectRect(list.cmds[1].rect, {-420, 0, 1920, 200});            // the bar's own space
    expectRect(quadsOf(list.cmds[1]).at(0), {-420, 0, 1920, 200});  // its picture with it
    expectRect(list.cmds[2].rect, {0, 0, 480, 300});                // the card
    expectRect(list.cmds[3].rect, {0, 0, 1080, 100});               // the fill
    expectRect(list.cmds[4].rect, {0, 0, 1080, 120});               // the aspect fit

    build(1080, 1920);
    expectRect(list.cmds[0].rect, {0, 0, 1080, 1920});
    expectRect(list.cmds[1].rect, {0, 0, 1080, 200});
}

TEST_F(DrawListScene, ImagesBecomeSpritePiecesOrRectangles) {
    struct Case {
        const char* what;
        std::function<void(Image&)> set;
        Op op;
        std::vector<Rect> quads;  // local pieces (the box's local rectangle is 0,0 200x100)
        std::function<void(const render::Cmd&)> more;
    };
    const Case cases[] = {
        {"a plain sprite covers its rectangle",
         [](Image& i) { i.sprite = "s/100x50"; },
         Op::Sprite,
         {{0, 0, 200, 100}},
         [](const render::Cmd& c) {
             EXPECT_EQ(c.sprite.id, 7);
             EXPECT_EQ(c.spriteName, "s/100x50");
         }},
        {"a square sprite kept square is centred in a wide box",
         [](Image& i) {
             i.sprite = "s/40x40";
             i.preserveAspect = true;
         },
         Op::Sprite,
         {{50, 0, 100, 100}},
         nullptr},
        {"a sliced sprite keeps its 20-unit border and takes 40% of the picture for it",
         [](Image& i) {
             i.sprite = "s/100x50";
             i.type = Image::Type::Sliced;
             i.sliceBorder = 20;
         },
         Op::Sprite,
         {{0, 0, 20, 20},
          {20, 0, 160, 20},
          {180, 0, 20, 20},
          {0, 20, 20, 60},
          {20, 20, 160, 60},
          {180, 20, 20, 60},
          {0, 80, 20, 20},
          {20, 80, 160, 20},
          {180, 80, 20, 20}},
         nullptr},
        {"missing art is a magenta rectangle",
         [](Image& i) { i.sprite = "no/such"; },
         Op::Rect,
         {},
         [](const render::Cmd& c) {
             EXPECT_EQ(c.color.r, 1);
             EXPECT_EQ(c.color.g, 0);
             EXPECT_EQ(c.color.b, 1);
             EXPECT_EQ(c.radius, 0);
         }},
        {"a round panel's corners are at most half its height",
         [](Image& i) { i.cornerRadius = 80; },
         Op::Rect,
         {},
         [](const render::Cmd& c) { EXPECT_EQ(c.radius, 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* o = box("img", nullptr, {100, 100, 200, 100});
        Image* img = o->addComponent<Image>();
        c.set(*img);
        build();
        ASSERT_EQ(ops(), std::vector<Op>{c.op});
        const render::Cmd& cmd = list.cmds[0];
        std::vector<Rect> quads = quadsOf(cmd);
        ASSERT_EQ(quads.size(), c.quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i) expectRect(quads[i], c.quads[i]);
        if (c.op == Op::Sprite && c.quads.size() == 9) {
            const render::Quad& corner = list.quadsOf(cmd)[0];
            EXPECT_FLOAT_EQ(corner.u1, 0.2f);
            EXPECT_FLOAT_EQ(corner.v1, 0.4f);
        }
        EXPECT_FALSE(cmd.filled);
        // Local units to output pixels: the box's place on the canvas.
        EXPECT_FLOAT_EQ(cmd.m.apply({0, 0}).x, 100);
        EXPECT_FLOAT_EQ(cmd.m.apply({0, 0}).y, 100);
        if (c.more) c.more(cmd);
        scene.destroy(o);
        scene.step(1.0f / 60);
    }
}

TEST_F(DrawListScene, FillsCutTheirPictureToWhatTheyShow) {
    using M = Image::FillMethod;
    struct Case {
        const char* what;
        M method;
        int origin;
        float amount;
        bool drawn, filled, fan;
        std::vector<std::vector<engine::Vec2>> regions;
    };
    const Case cases[] = {
        {"a quarter from the left",
         M::Horizontal,
         0,
         0.25f,
         true,
         true,
         false,
         {{{0, 0}, {50, 0}, {50, 100}, {0, 100}}}},
        {"a quarter from the right",
         M::Horizontal,
         1,
         0.25f,
         true,
         true,
         false,
         {{{150, 0}, {200, 0}, {200, 100}, {150, 100}}}},
        {"half from the bottom",
         M::Vertical,
         0,
         0.5f,
         true,
         true,
         false,
         {{{0, 50}, {200, 50}, {200, 100}, {0, 100}}}},
        {"a radial half from the top, clockwise: a fan from the centre by the corners",
         M::Radial360,
         0,
         0.5f,
         true,
         true,
         true,
         {{{100, 50}, {100, 0}, {200, 0}, {200, 100}, {100, 100}}}},
        {"full shows all, uncut", M::Horizontal, 0, 1, true, false, false, {}},
        {"empty draws nothing", M::Horizontal, 0, 0, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* o = box("bar", nullptr, {0, 0, 200, 100});
        Image* img = o->addComponent<Image>("s/100x50");
        img->type = Image::Type::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        build();
        ASSERT_EQ(list.cmds.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            const render::Cmd& cmd = list.cmds[0];
            EXPECT_EQ(cmd.filled, c.filled);
            EXPECT_EQ(cmd.fan, c.fan);
            auto regions = regionsOf(cmd);
            ASSERT_EQ(regions.size(), c.regions.size());
            for (std::size_t i = 0; i < regions.size(); ++i) {
                ASSERT_EQ(regions[i].size(), c.regions[i].size());
                for (std::size_t k = 0; k < regions[i].size(); ++k) {
                    EXPECT_NEAR(regions[i][k].x, c.regions[i][k].x, 1e-3) << "point " << k;
                    EXPECT_NEAR(regions[i][k].y, c.regions[i][k].y, 1e-3) << "point " << k;
                }
            }
        }
        scene.destroy(o);
        scene.step(1.0f / 60);
    }
}

TEST_F(DrawListScene, GroupsFadeMasksClipAndTheOutputFitScalesEverything) {
    // A half-faded group over a half-transparent panel; a masked box with a child inside; an
    // empty mask whose child is not drawn; a group faded out entirely.
    GameObject* faded = box("faded", nullptr, {0, 0, 100, 100});
    faded->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    box("panel", faded, {0, 0, 100, 100})->addComponent<Image>("", Color{0, 0, 1, 0.5f});
    GameObject* mask = box("mask", nullptr, {200, 400, 300, 200});
    mask->addComponent<engine::RectMask>();
    box("inside", mask, {-50, -50, 400, 400})->addComponent<Image>("s/40x40");
    GameObject* empty = box("empty", nullptr, {0, 800, 0, 0});
    empty->addComponent<engine::RectMask>();
    box("hidden", empty, {0, 0, 100, 100})->addComponent<Image>("s/40x40");
    GameObject* gone = box("gone", nullptr, {0, 1000, 100, 100});
    gone->addComponent<engine::CanvasGroup>()->alpha = 0;
    box("under", gone, {0, 0, 100, 100})->addComponent<Image>("s/40x40");

    build(540, 960);  // half size
    ASSERT_EQ(ops(), (std::vector<Op>{Op::Rect, Op::PushClip, Op::Sprite, Op::PopClip}));
    EXPECT_FLOAT_EQ(list.cmds[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.fit.scale, 0.5f);
    const render::Cmd& push = list.cmds[1];
    EXPECT_FLOAT_EQ(push.lo.x, 100);
    EXPECT_FLOAT_EQ(push.lo.y, 200);
    EXPECT_FLOAT_EQ(push.hi.x, 250);
    EXPECT_FLOAT_EQ(push.hi.y, 300);
    EXPECT_FLOAT_EQ(list.cmds[2].m.apply({0, 0}).x, 75);  // (200 - 50) / 2

    // An output with no room draws nothing.
    build(0, 0);
    EXPECT_TRUE(list.cmds.empty());
}

TEST_F(DrawListScene, TextsShinesAndParticlesCarryWhatTheirPlayersNeed) {
    auto* t = box("label", nullptr, {10, 20, 300, 80})->addComponent<engine::Text>();
    t->text = "Hello kites";
    t->fontSize = 40;
    t->bold = true;
    t->alignment = engine::Text::Align::MiddleCenter;
    t->outline = Color{0, 0, 0, 0.5f};
    auto* shiny = box("shiny", nullptr, {0, 200, 100, 100})->addComponent<Image>("s/40x40");
    shiny->material = std::make_shared<engine::Material>("shine");
    shiny->material->setFloat(render::kShineLocation, 0.5f);
    auto* off = box("off", nullptr, {0, 400, 100, 100})->addComponent<Image>("s/40x40");
    off->material = std::make_shared<engine::Material>("shine");
    off->material->setFloat(render::kShineLocation, 1.0f);  // past the right edge
    auto* fx = box("fx", nullptr, {500, 500, 10, 10})->addComponent<engine::ParticleEffect>();
    fx->sprite = "s/40x40";
    fx->startSize = 30;
    fx->endSize = 10;
    fx->play();
    scene.step(1.0f / 60);

    build();
    ASSERT_EQ(ops(), (std::vector<Op>{Op::Text, Op::Sprite, Op::Shine, Op::Sprite, Op::Particles}));
    const render::Cmd& text = list.cmds[0];
    EXPECT_EQ(text.textOf(list), "Hello kites");
    EXPECT_TRUE(text.bold);
    EXPECT_EQ(text.align, engine::Text::Align::MiddleCenter);
    EXPECT_FLOAT_EQ(text.outline.a, 0.5f);
    EXPECT_FLOAT_EQ(text.fontSize, 40);

    const render::Cmd& shine = list.cmds[2];
    EXPECT_EQ(shine.sprite.id, 8);
    EXPECT_EQ(shine.count, 1u) << "the same pieces as the sprite";
    // The band's centre halfway along the slanted span (100 + 0.5 * 100, with the band's own
    // width beyond each end).
    EXPECT_NEAR(shine.shineAt, 75, 1e-3);
    EXPECT_NEAR(shine.halfWidth, 11, 1e-3);
    EXPECT_NEAR(shine.strength, 0.55f, 1e-6);

    const render::Cmd& parts = list.cmds[4];
    EXPECT_EQ(parts.count, static_cast<std::uint32_t>(fx->particles().size()));
    EXPECT_GT(parts.count, 0u);
    EXPECT_FLOAT_EQ(parts.extent, 30);
    for (std::uint32_t i = 0; i < parts.count; ++i) {
        const render::Particle& p = list.particles[parts.first + i];
        EXPECT_GT(p.size, 0);
        EXPECT_LE(p.size, 30);
        EXPECT_GT(p.color.a, 0);
    }
}

// The game's own main screen, read from its list as a player would see it.
class ScreenDrawList : public TestGame {};

TEST_F(ScreenDrawList, TheMainScreenDrawsTheTopBarTheButtonsTheBoardAndTheCrate) {
    wait(2);
    render::DrawList list;
    std::vector<std::string> asked;
    int next = 1;
    render::buildDrawList(
        scene(), render::fitCanvas(scene().canvasSize(), 0, 0, 540, 960),
        [&](std::string_view name) {
            asked.emplace_back(name);
            return render::SpriteRef{next++, 64, 64};
        },
        list);
    std::vector<std::string> texts, drawn;
    int pushes = 0, pops = 0;
    for (const render::Cmd& c : list.cmds) {
        if (c.op == Op::Text) texts.emplace_back(c.textOf(list));
        if (c.op == Op::Sprite) drawn.push_back(c.spriteName);
        pushes += c.op == Op::PushClip;
        pops += c.op == Op::PopClip;
    }
    EXPECT_EQ(pushes, pops) << "every clip is taken off again";
    auto count = [](const std::vector<std::string>& v, const std::string& s) {
        return std::count(v.begin(), v.end(), s);
    };
    // The top bar's rate and level, the row of buttons, the two kites a new board starts with,
    // the crate on the crate button and the coin icons.
    for (const char* t : {"0.80/s", "LEVEL", "1/10", "SHOP", "STORE", "FILL"})
        EXPECT_EQ(count(texts, t), 1) << t;
    EXPECT_EQ(count(drawn, "kite/0"), 2);
    EXPECT_GE(count(drawn, "crate/normal/0"), 1);
    EXPECT_GE(count(drawn, "ui/coin"), 1);
    // Each sprite is asked for by name as it is drawn, so the player can make it then.
    EXPECT_GE(asked.size(), drawn.size());
}

}  // namespace
