// The SDL backend: what the renderer puts on the canvas (read back from real PNG files and from
// the off-screen surface) and what the audio mixer puts in the output buffer. No display or
// sound card is needed: pictures come from SDL's software renderer, sound from the mixer alone.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "art/Raster.h"
#include "art/SoundLibrary.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlAudioDevice.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Vec2;

struct Px {
    int r, g, b, a;
};

bool near(Px p, Px q, int tol = 3) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
}

std::string str(Px p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

Px toPx(Color c) {
    auto b = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// An RGBA32 copy of a surface, read pixel by pixel.
class Picture {
  public:
    explicit Picture(SDL_Surface* s) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        w = c->w;
        h = c->h;
        bytes.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&bytes[static_cast<size_t>(y) * w * 4],
                        static_cast<const uint8_t*>(c->pixels) + y * c->pitch, w * 4);
        SDL_FreeSurface(c);
    }
    Px at(int x, int y) const {
        const uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    Px at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // Pixels in [x0,x1) x [y0,y1) that differ from `bg`, and their mean x.
    int inkCount(int x0, int y0, int x1, int y1, Px bg, double* meanX = nullptr) const {
        int n = 0;
        double sx = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!near(at(x, y), bg, 24)) {
                    ++n;
                    sx += x;
                }
        if (meanX) *meanX = n ? sx / n : -1;
        return n;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> bytes;
};

// Test art: a 2x2 sprite with one colour per quadrant shows any flip or turn of the mapping.
class TestArt {
  public:
    TestArt() {
        quad_ = art::makeBitmap(2, 2);
        quad_.px[0] = art::packPixel({255, 0, 0, 255});    // top left: red
        quad_.px[1] = art::packPixel({0, 255, 0, 255});    // top right: green
        quad_.px[2] = art::packPixel({0, 0, 255, 255});    // bottom left: blue
        quad_.px[3] = art::packPixel({255, 255, 0, 255});  // bottom right: yellow
        opaque_ = art::makeBitmap(8, 8);
        for (auto& p : opaque_.px) p = art::packPixel({40, 40, 40, 255});
    }
    sdl::SpriteLookup lookup() const {
        return [this](std::string_view n) -> const art::Bitmap* {
            if (n == "test/quad") return &quad_;
            if (n == "test/dark") return &opaque_;
            return nullptr;
        };
    }

  private:
    art::Bitmap quad_, opaque_;
};

// A scene with objects placed by their top-left corner in canvas units.
struct RendererScene : ::testing::Test {
    engine::Services services;
    engine::Scene scene{services};
    TestArt art;
    fs::path dir;

    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("zephyra-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    GameObject* box(const char* name, GameObject* parent, engine::Rect r) {
        GameObject* o = scene.createObject(name, parent);
        o->rect().place({0, 0}, {r.x, r.y}, {r.w, r.h}, {0, 0});
        return o;
    }
    GameObject* panel(const char* name, GameObject* parent, engine::Rect r, Color c) {
        GameObject* o = box(name, parent, r);
        o->addComponent<Image>("", c);
        return o;
    }

    std::unique_ptr<sdl::OffscreenCanvas> canvas() {
        std::string error;
        auto c = sdl::OffscreenCanvas::create(scene.canvasSize(), art.lookup(), &error);
        EXPECT_TRUE(c) << error;
        return c;
    }
};

const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kBlue{0, 0, 1, 1};
const Color kYellow{1, 1, 0, 1};

TEST_F(RendererScene, ScenePngShowsPanelsRotationTextAndGroupAlpha) {
    GameObject* red = panel("red", nullptr, {100, 100, 300, 200}, kRed);
    // A green square turned 45 degrees about the red panel's centre.
    GameObject* spin = scene.createObject("spin", red);
    spin->rect().place({0.5f, 0.5f}, {0, 0}, {100, 100});
    spin->rect().rotation = 45;
    spin->addComponent<Image>("", Color{0, 1, 0, 1});

    GameObject* label = box("label", nullptr, {100, 400, 600, 150});
    label->addComponent<engine::Text>("Hello", 96, kWhite);
    GameObject* left = box("left", nullptr, {100, 1200, 880, 120});
    left->addComponent<engine::Text>("Left", 64, kWhite, engine::Text::Align::MiddleLeft);
    GameObject* right = box("right", nullptr, {100, 1400, 880, 120});
    right->addComponent<engine::Text>("Right", 64, kWhite, engine::Text::Align::MiddleRight);

    panel("under", nullptr, {100, 700, 300, 200}, kWhite);
    GameObject* group = box("group", nullptr, {0, 0, 1080, 1920});
    group->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = box("inner", group, {0, 0, 1080, 1920});
    panel("blue", inner, {100, 700, 300, 200}, kBlue);

    // Left out of the picture: inactive objects and disabled graphics.
    panel("hidden", nullptr, {600, 100, 200, 200}, kRed)->setActive(false);
    panel("disabled", nullptr, {600, 100, 200, 200}, kRed)
        ->getComponent<Image>()
        ->setEnabled(false);

    std::string path = (dir / "scene.png").string(), error;
    ASSERT_TRUE(sdl::saveScenePng(scene, art.lookup(), path, &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    Picture pic(loaded);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(pic.w, 1080);
    ASSERT_EQ(pic.h, 1920);

    Px bg = toPx(canvas()->renderer().clearColor());
    EXPECT_TRUE(near(pic.at(1000, 1800), bg)) << str(pic.at(1000, 1800));
    EXPECT_TRUE(near(pic.at(700, 200), bg)) << "inactive or disabled image drawn";
    EXPECT_EQ(pic.at(1000, 1800).a, 255);

    EXPECT_TRUE(near(pic.at(120, 120), {255, 0, 0, 255})) << str(pic.at(120, 120));
    // Inside the turned square's diamond but outside an upright square, and the reverse.
    EXPECT_TRUE(near(pic.at(310, 200), {0, 255, 0, 255})) << str(pic.at(310, 200));
    EXPECT_TRUE(near(pic.at(295, 245), {255, 0, 0, 255})) << str(pic.at(295, 245));

    // Half-transparent blue over white.
    EXPECT_TRUE(near(pic.at(250, 800), {127, 127, 255, 255}, 4)) << str(pic.at(250, 800));

    double meanLeft = 0, meanRight = 0;
    EXPECT_GT(pic.inkCount(100, 400, 700, 550, bg), 800) << "no text drawn";
    EXPECT_EQ(pic.inkCount(100, 560, 700, 690, bg), 0) << "text outside its rectangle";
    EXPECT_GT(pic.inkCount(100, 1200, 980, 1320, bg, &meanLeft), 300);
    EXPECT_GT(pic.inkCount(100, 1400, 980, 1520, bg, &meanRight), 300);
    EXPECT_LT(meanLeft, 400);
    EXPECT_GT(meanRight, 680);
}

// Each case fills a 200x200 panel; `shown` must be drawn and `hidden` must not.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vec2 shown, hidden;  // relative to the panel's top-left
};

TEST_F(RendererScene, FilledImagesShowOnlyTheirFilledPart) {
    using M = Image::FillMethod;
    const FillCase cases[] = {
        {"horizontal from left", M::Horizontal, 0, true, 0.5f, {50, 100}, {150, 100}},
        {"horizontal from right", M::Horizontal, 1, true, 0.5f, {150, 100}, {50, 100}},
        {"vertical from bottom", M::Vertical, 0, true, 0.25f, {100, 180}, {100, 120}},
        {"vertical from top", M::Vertical, 1, true, 0.25f, {100, 20}, {100, 80}},
        {"radial clockwise quarter", M::Radial360, 0, true, 0.25f, {150, 50}, {50, 50}},
        {"radial counter-clockwise", M::Radial360, 0, false, 0.25f, {50, 50}, {150, 50}},
        {"radial three quarters", M::Radial360, 0, true, 0.75f, {50, 150}, {50, 50}},
        {"radial past the corner", M::Radial360, 0, true, 0.2f, {190, 30}, {190, 100}},
        {"empty", M::Horizontal, 0, true, 0.0f, {-1, -1}, {5, 100}},
    };
    std::vector<Vec2> origins;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Vec2 o{40 + 250.0f * (i % 4), 40 + 250.0f * (i / 4)};
        origins.push_back(o);
        GameObject* g = panel(cases[i].name, nullptr, {o.x, o.y, 200, 200}, kYellow);
        auto* img = g->getComponent<Image>();
        img->type = Image::Type::Filled;
        img->fillMethod = cases[i].method;
        img->fillOrigin = cases[i].origin;
        img->fillClockwise = cases[i].clockwise;
        img->fillAmount = cases[i].amount;
    }
    auto c = canvas();
    ASSERT_TRUE(c);
    c->draw(scene);
    Picture pic(c->surface());
    Px bg = toPx(c->renderer().clearColor());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].shown.x >= 0) {
            EXPECT_TRUE(near(pic.at(origins[i] + cases[i].shown), {255, 255, 0, 255}))
                << str(pic.at(origins[i] + cases[i].shown));
        }
        EXPECT_TRUE(near(pic.at(origins[i] + cases[i].hidden), bg))
            << str(pic.at(origins[i] + cases[i].hidden));
    }
}

TEST_F(RendererScene, SpritesMapUprightMasksClipAndMissingArtShows) {
    panel("white", nullptr, {0, 0, 1080, 1920}, kWhite);
    box("sprite", nullptr, {100, 100, 200, 200})->addComponent<Image>("test/quad");
    // A mask over the left half of a wider child: its right half is cut off.
    GameObject* mask = box("mask", nullptr, {100, 400, 200, 200});
    mask->addComponent<engine::RectMask>();
    panel("masked", mask, {0, 0, 400, 200}, kBlue);
    // Nested masks clip to their intersection; an empty one hides its children.
    GameObject* outer = box("outer", nullptr, {500, 400, 200, 200});
    outer->addComponent<engine::RectMask>();
    GameObject* innerMask = box("innerMask", outer, {100, 100, 300, 300});
    innerMask->addComponent<engine::RectMask>();
    panel("nested", innerMask, {-200, -200, 600, 600}, kBlue);
    GameObject* empty = box("emptyMask", nullptr, {100, 700, 0, 0});
    empty->addComponent<engine::RectMask>();
    panel("inEmpty", empty, {0, 0, 300, 300}, kRed);
    box("missing", nullptr, {500, 100, 100, 100})->addComponent<Image>("no/such/sprite");
    // A sprite kept square inside a wide rectangle, and a shine over a dark sprite.
    auto* fit = box("fit", nullptr, {100, 1100, 400, 200})->addComponent<Image>("test/quad");
    fit->preserveAspect = true;
    auto* shiny = box("shiny", nullptr, {600, 1100, 400, 200})->addComponent<Image>("test/dark");
    shiny->material = std::make_shared<engine::Material>("shine");
    shiny->material->setFloat("_ShineLocation", 0.5f);

    auto c = canvas();
    ASSERT_TRUE(c);
    c->draw(scene);
    Picture pic(c->surface());
    const Px white{255, 255, 255, 255}, blue{0, 0, 255, 255};

    EXPECT_TRUE(near(pic.at(150, 150), {255, 0, 0, 255})) << str(pic.at(150, 150));
    EXPECT_TRUE(near(pic.at(250, 150), {0, 255, 0, 255})) << str(pic.at(250, 150));
    EXPECT_TRUE(near(pic.at(150, 250), blue)) << str(pic.at(150, 250));
    EXPECT_TRUE(near(pic.at(250, 250), {255, 255, 0, 255})) << str(pic.at(250, 250));

    EXPECT_TRUE(near(pic.at(290, 500), blue));
    EXPECT_TRUE(near(pic.at(310, 500), white)) << "drawn outside its mask";
    EXPECT_TRUE(near(pic.at(650, 550), blue));
    EXPECT_TRUE(near(pic.at(550, 450), white)) << "outside the inner mask";
    EXPECT_TRUE(near(pic.at(750, 550), white)) << "outside the outer mask";
    EXPECT_TRUE(near(pic.at(200, 800), white)) << "an empty mask let its child draw";

    EXPECT_TRUE(near(pic.at(550, 150), {255, 0, 255, 255})) << str(pic.at(550, 150));
    EXPECT_EQ(c->renderer().missingSprites().count("no/such/sprite"), 1u);

    EXPECT_TRUE(near(pic.at(150, 1200), white)) << "preserveAspect stretched the sprite";
    EXPECT_TRUE(near(pic.at(220, 1150), {255, 0, 0, 255})) << str(pic.at(220, 1150));
    EXPECT_TRUE(near(pic.at(380, 1250), {255, 255, 0, 255})) << str(pic.at(380, 1250));

    // The band is lighter than the sprite in the middle and absent at the far edges.
    const Px dark{40, 40, 40, 255};
    EXPECT_GT(pic.at(800, 1200).r, 120) << str(pic.at(800, 1200));
    EXPECT_TRUE(near(pic.at(605, 1200), dark)) << str(pic.at(605, 1200));
    EXPECT_TRUE(near(pic.at(995, 1200), dark)) << str(pic.at(995, 1200));
}

// At a fractional scale, pieces of a 9-slice meet at fractional pixels and texture coordinates
// pick up rounding errors: neither may leave seams nor drop a text.
TEST_F(RendererScene, FractionalScaleLeavesNoSeamsAndKeepsEveryText) {
    const Color kGreen{0, 0.5f, 0, 1};
    auto* card = panel("card", nullptr, {100, 300, 600, 300}, kWhite)->getComponent<Image>();
    card->cornerRadius = 40;
    auto* sliced = box("sliced", nullptr, {100, 700, 600, 300})->addComponent<Image>("test/dark");
    sliced->type = Image::Type::Sliced;
    sliced->sliceBorder = 3;
    for (int i = 0; i < 6; ++i) {
        auto* t = box("label", nullptr, {100.0f + i * 150, 100, 140, 100})
                      ->addComponent<engine::Text>(std::to_string(i * 3 + 1), 40, kGreen);
        t->outline = Color::black();
    }
    auto fonts = sdl::findFonts();
    ASSERT_TRUE(fonts);
    for (int width : {506, 631, 777}) {
        SCOPED_TRACE(width);
        sdl::OffscreenCanvas c(art.lookup(), *fonts, width, width * 16 / 9);
        c.draw(scene);
        Picture pic(c.surface());
        const sdl::CanvasFit& f = c.renderer().fit();
        Px bg = toPx(c.renderer().clearColor());
        auto row = [&](float cy, float cx0, float cx1, Px want) {
            int y = static_cast<int>(f.y + cy * f.scale);
            int bad = 0;
            for (int x = static_cast<int>(f.x + cx0 * f.scale); x < f.x + cx1 * f.scale; ++x)
                if (!near(pic.at(x, y), want, 8)) ++bad;
            return bad;
        };
        EXPECT_EQ(row(450, 110, 690, {255, 255, 255, 255}), 0) << "seam in a rounded panel";
        EXPECT_EQ(row(305, 150, 650, {255, 255, 255, 255}), 0) << "seam in a rounded panel";
        EXPECT_EQ(row(850, 101, 699, {40, 40, 40, 255}), 0) << "seam in a sliced sprite";
        for (int i = 0; i < 6; ++i) {
            int x0 = static_cast<int>(f.x + (100 + i * 150) * f.scale);
            int y0 = static_cast<int>(f.y + 100 * f.scale);
            int n = static_cast<int>(100 * f.scale);
            EXPECT_GT(pic.inkCount(x0, y0, x0 + n, y0 + n, bg), 10) << "label " << i << " lost";
        }
    }
}

// The window lays out and draws the first screen's texts on a worker while it opens: the first
// frame then shows those pictures (a picture changed on the way shows), and they are the very
// pixels the renderer draws on the spot: plain, bold, outlined, shrunk and wrapped texts alike.
TEST_F(RendererScene, TextsPreparedOnAWorkerAreTheFramesOwn) {
    box("plain", nullptr, {60, 100, 960, 140})
        ->addComponent<engine::Text>("Coins 1,250", 72, kWhite);
    auto* bold =
        box("bold", nullptr, {60, 300, 960, 140})->addComponent<engine::Text>("STORE", 80, kYellow);
    bold->bold = true;
    bold->outline = Color::black();
    box("wrapped", nullptr, {60, 500, 420, 400})
        ->addComponent<engine::Text>("Your kites keep earning for up to three hours", 60, kWhite);
    box("shrunk", nullptr, {60, 1000, 300, 90})
        ->addComponent<engine::Text>("a label far too long for its box", 70, kWhite);
    auto fonts = sdl::findFonts();
    ASSERT_TRUE(fonts);
    const int w = 540, h = 960;
    auto pixels = [](SDL_Surface* s) {
        const auto* p = static_cast<const std::uint8_t*>(s->pixels);
        return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(s->pitch) * s->h);
    };

    sdl::OffscreenCanvas onTheSpot(art.lookup(), *fonts, w, h);
    onTheSpot.draw(scene);

    sdl::TextLibrary library;
    ASSERT_TRUE(library.ok());
    auto prepare = [&] {
        sdl::Renderer::PreparedText text;
        std::thread worker([&] { text = sdl::Renderer::prepareText(scene, w, h, *fonts); });
        worker.join();
        return text;
    };
    sdl::Renderer::PreparedText text = prepare();
    ASSERT_FALSE(text.lines.empty());
    EXPECT_EQ(text.layouts.size(), 4u);
    sdl::OffscreenCanvas ahead(art.lookup(), *fonts, w, h);
    ahead.renderer().adoptText(std::move(text));
    ahead.draw(scene);
    EXPECT_EQ(pixels(ahead.surface()), pixels(onTheSpot.surface()));

    // A prepared picture painted red shows red: the frame drew it, not one of its own.
    text = prepare();
    for (auto& [key, pic] : text.lines)
        SDL_FillRect(pic.pixels.get(), nullptr, SDL_MapRGBA(pic.pixels->format, 255, 0, 0, 255));
    sdl::OffscreenCanvas painted(art.lookup(), *fonts, w, h);
    painted.renderer().adoptText(std::move(text));
    painted.draw(scene);
    Picture pic(painted.surface());
    const sdl::CanvasFit& f = painted.renderer().fit();
    const std::pair<const char*, engine::Rect> boxes[] = {{"plain", {60, 100, 960, 140}},
                                                          {"bold", {60, 300, 960, 140}},
                                                          {"wrapped", {60, 500, 420, 400}},
                                                          {"shrunk", {60, 1000, 300, 90}}};
    for (const auto& [name, r] : boxes) {
        int red = 0;
        for (int y = static_cast<int>(f.y + r.y * f.scale); y < f.y + (r.y + r.h) * f.scale; ++y)
            for (int x = static_cast<int>(f.x + r.x * f.scale); x < f.x + (r.x + r.w) * f.scale;
                 ++x)
                red += near(pic.at(x, y), {255, 0, 0, 255}, 8) ? 1 : 0;
        EXPECT_GT(red, 100) << name << " was drawn on the spot";
    }
}

// A window resized to another shape than 9:16: the layout keeps its place, fitted, and the
// pictures on the canvas's edges (a sky over all of it, a bar along its bottom) reach the
// window's edges; one inside the canvas stays where it is.
TEST_F(RendererScene, AWindowOfAnotherShapeIsFilledByThePicturesOnTheCanvasEdges) {
    const Color kSky{0.2f, 0.5f, 0.9f, 1};
    const Color kBar{0.9f, 0.6f, 0.1f, 1};
    panel("sky", nullptr, {0, 0, 1080, 1920}, kSky);
    panel("bottom bar", nullptr, {0, 1720, 1080, 200}, kBar);
    panel("card", nullptr, {300, 800, 480, 300}, kRed);
    auto fonts = sdl::findFonts();
    ASSERT_TRUE(fonts);
    for (auto [w, h] : {std::pair{900, 800}, std::pair{400, 1000}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        sdl::OffscreenCanvas c(art.lookup(), *fonts, w, h);
        c.draw(scene);
        Picture pic(c.surface());
        const sdl::CanvasFit& f = c.renderer().fit();
        ASSERT_GT(f.scale, 0);
        EXPECT_NEAR(f.w / f.h, 1080.0 / 1920.0, 0.01) << "the layout keeps its shape";
        // Every corner and edge middle of the window, outside the fitted canvas too.
        for (auto [x, y] : {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h / 2},
                            std::pair{w - 2, h / 2}})
            EXPECT_TRUE(near(pic.at(x, y), toPx(kSky), 4)) << x << "," << y << " " << str(pic.at(x, y));
        for (auto [x, y] : {std::pair{1, h - 2}, std::pair{w / 2, h - 2}, std::pair{w - 2, h - 2}})
            EXPECT_TRUE(near(pic.at(x, y), toPx(kBar), 4)) << x << "," << y << " " << str(pic.at(x, y));
        // The card, inside the canvas, is not stretched: sky just beside it.
        int cy = static_cast<int>(f.y + 950 * f.scale);
        EXPECT_TRUE(near(pic.at(static_cast<int>(f.x + 540 * f.scale), cy), toPx(kRed), 4));
        EXPECT_TRUE(near(pic.at(static_cast<int>(f.x + 290 * f.scale), cy), toPx(kSky), 4));
        EXPECT_TRUE(near(pic.at(static_cast<int>(f.x + 790 * f.scale), cy), toPx(kSky), 4));
    }
}

TEST_F(RendererScene, BadPathsFailWithAReasonAndKeepTheOldFile) {
    panel("red", nullptr, {0, 0, 100, 100}, kRed);
    std::string error;
    std::string bad = (dir / "no-such-folder" / "shot.png").string();
    EXPECT_FALSE(sdl::saveScenePng(scene, art.lookup(), bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(bad));

    // A write that cannot complete leaves the earlier picture in place.
    fs::path good = dir / "shot.png";
    ASSERT_TRUE(sdl::saveScenePng(scene, art.lookup(), good.string(), &error)) << error;
    auto before = fs::file_size(good);
    fs::create_directory(good.string() + ".part");  // the temporary name is taken
    EXPECT_FALSE(sdl::saveScenePng(scene, art.lookup(), good.string(), &error));
    EXPECT_EQ(fs::file_size(good), before);
}

TEST(RendererFonts, MissingFontFolderIsNamedInTheError) {
    const char* old = std::getenv("ZEPHYRA_FONT_DIR");
    std::string saved = old ? old : "";
    setenv("ZEPHYRA_FONT_DIR", "/nonexistent/zephyra-fonts", 1);
    std::string error;
    auto fonts = sdl::findFonts(&error);
    if (old) {
        setenv("ZEPHYRA_FONT_DIR", saved.c_str(), 1);
    } else {
        unsetenv("ZEPHYRA_FONT_DIR");
    }
    // The system copy is still found, or the error lists the folder that was tried first.
    if (fonts) {
        EXPECT_NE(fonts->regular.find("DejaVuSans.ttf"), std::string::npos);
    } else {
        EXPECT_NE(error.find("/nonexistent/zephyra-fonts/DejaVuSans.ttf"), std::string::npos);
    }

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    try {
        sdl::Renderer r(sdl, nullptr, sdl::FontPaths{"/nonexistent/font.ttf", ""});
        ADD_FAILURE() << "a renderer without its font";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

// ---- Audio mixing ------------------------------------------------------------------------------

std::vector<int16_t> mixFrames(sdl::VoiceMixer& m, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    m.mix(out.data(), frames, 2);
    return out;
}

TEST(VoiceMixer, MixesVolumeLoopMuteAndRate) {
    sdl::VoiceMixer m(44100);
    auto ramp = sdl::makeClip("ramp", 44100, {1000, 2000, 3000, 4000});

    m.start(1, ramp, false, 0.5f, false);
    auto out = mixFrames(m, 6);
    EXPECT_EQ(out,
              (std::vector<int16_t>{500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 0, 0, 0, 0}));
    EXPECT_EQ(m.voiceCount(), 0u) << "a finished voice stays";

    m.start(2, ramp, true, 1, false);
    out = mixFrames(m, 6);
    EXPECT_EQ(out[8], 1000) << "a loop starts again";
    EXPECT_EQ(out[10], 2000);
    m.setMuted(2, true);
    out = mixFrames(m, 2);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
    m.setMuted(2, false);
    out = mixFrames(m, 1);
    EXPECT_EQ(out[0], 1000) << "a muted voice keeps its place in time";
    m.stop(2);
    EXPECT_EQ(m.voiceCount(), 0u);

    // A clip at half the output rate plays each sample over two frames, interpolated.
    m.start(3, sdl::makeClip("half", 22050, {0, 2000}), false, 1, false);
    out = mixFrames(m, 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 1000);
    EXPECT_EQ(out[4], 2000);

    // Loud voices add up and clip instead of wrapping round.
    auto loud = sdl::makeClip("loud", 44100, std::vector<int16_t>(8, 30000));
    m.start(4, loud, false, 1, false);
    m.start(5, loud, false, 1, false);
    out = mixFrames(m, 1);
    EXPECT_EQ(out[0], 32767);

    // Clips without samples are ignored rather than crashing the audio thread.
    m.start(6, engine::AudioClip{"none", 1, nullptr}, true, 1, false);
    EXPECT_EQ(m.voiceCount(), 2u);
}

// A long clip is made on a worker when it first plays: silence until then, then the clip from
// its start; a clip dropped while being made stops its worker instead of holding up the exit.
TEST(VoiceMixer, DeferredClipsPlayFromTheirStartOnceMade) {
    std::atomic<bool> release{false};
    std::atomic<int> made{0};
    auto clip = sdl::makeDeferredClip("later", 44100, 4.0f / 44100, [&] {
        while (!release) std::this_thread::yield();
        ++made;
        return std::vector<int16_t>{1000, 2000, 3000, 4000};
    });
    sdl::VoiceMixer m(44100);
    m.start(1, clip, false, 1, false);
    EXPECT_EQ(mixFrames(m, 2), (std::vector<int16_t>{0, 0, 0, 0})) << "silent while being made";
    EXPECT_EQ(m.voiceCount(), 1u) << "and waiting, not finished";
    release = true;
    while (!sdl::clipSamples(clip)) std::this_thread::yield();
    EXPECT_EQ(mixFrames(m, 2), (std::vector<int16_t>{1000, 1000, 2000, 2000}));
    m.start(2, clip, false, 1, false);
    EXPECT_EQ(made, 1) << "made once, however often it plays";

    // Dropped before it is made: the synthesis is told to stop and the worker ends.
    auto music = sdl::makeDeferredClip("music", 44100, 16, [] {
        auto c = art::buildSound("music", 44100);
        return c ? std::move(c->samples) : std::vector<int16_t>{};
    });
    {
        sdl::VoiceMixer n(44100);
        n.start(1, music, true, 1, false);
    }
    music = {};  // the last owner goes: the destructor cancels and joins
    SUCCEED();
}

// Without a sound card the device stays silent and every call is harmless.
TEST(SdlAudioDevice, WithoutAnOutputPlaysNothingAndSaysWhy) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "zephyra-no-such-driver", 1);
    {
        sdl::SdlAudioDevice dev;
        EXPECT_TRUE(dev.error().empty()) << "nothing is opened before the first sound";
        auto clip = sdl::makeClip("beep", 44100, std::vector<int16_t>(100, 1000));
        dev.startVoice(1, clip, true, 1, false);
        EXPECT_FALSE(dev.isOpen());
        EXPECT_FALSE(dev.error().empty());
        dev.setVoiceMuted(1, true);
        dev.setPaused(true);
        dev.stopVoice(1);
    }
    if (old) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
