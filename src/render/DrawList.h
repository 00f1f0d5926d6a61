#pragma once
// What a frame draws, as data: the scene's UI tree turned once into a list of commands that each
// platform's renderer only plays (the SDL renderer on the desktop, the canvas renderer in the
// page). Everything a picture needs that does not depend on how a platform draws is worked out
// here: canvas groups' alpha, masks as clips, nine-slices, fills, aspect fits, the shine band's
// place, particles' colours. What does depend on it stays with the player: glyphs and their
// placement (each platform has its own font engine), textures and their mip levels.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Math.h"

namespace engine {
class Scene;
}

namespace render {

// How the canvas sits in an output viewport: scaled uniformly to fit, centred (letterboxed).
struct CanvasFit {
    float scale = 1;     // output pixels per canvas unit
    float x = 0, y = 0;  // output position of the canvas's top-left corner
    float w = 0, h = 0;  // the canvas's size on the output

    engine::Vec2 toOutput(engine::Vec2 canvasPoint) const {
        return {x + canvasPoint.x * scale, y + canvasPoint.y * scale};
    }
    engine::Vec2 toCanvas(engine::Vec2 outputPoint) const {
        return {(outputPoint.x - x) / scale, (outputPoint.y - y) / scale};
    }
};
// `vx, vy, vw, vh`: the viewport in output pixels.
CanvasFit fitCanvas(engine::Vec2 canvasSize, int vx, int vy, int vw, int vh);
// The output rectangle `ox, oy, ow, oh` (pixels) in canvas units through `fit`: the screen the
// pictures on the canvas's edges stretch out to.
engine::Rect outputInCanvas(const CanvasFit& fit, int ox, int oy, int ow, int oh);

// A sprite as the player knows it: its own id (0: there is no such sprite) and its size in
// pixels, which nine-slices and aspect fits need.
struct SpriteRef {
    int id = 0;
    int w = 0, h = 0;
};
// Asked once per sprite drawn in a frame; the player makes the sprite ready when asked.
using SpriteSource = std::function<SpriteRef(std::string_view name)>;

// A piece of a picture: a local-space rectangle and the texture coordinates at its corners.
struct Quad {
    engine::Rect local;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// One polygon of a fill cut, in local space: points [first, first + count) of DrawList::points.
struct Region {
    std::uint32_t first = 0, count = 0;
};

struct Particle {
    engine::Vec2 pos;  // local space of the effect
    float size = 0;
    float rotation = 0;   // degrees
    engine::Color color;  // alpha included
};

enum class Op : std::uint8_t {
    Sprite,     // quads of a sprite, tinted, cut to the fill regions when there are any
    Rect,       // a plain or round-cornered rectangle (no sprite, or a sprite that is missing)
    Raw,        // a picture made at run time, over `rect` (its aspect already fitted)
    Shine,      // a soft "/" band of added light over the sprite drawn just before
    Text,       // a block of text in `rect`, placed and wrapped by the player
    Particles,  // particles [first, first + count) of DrawList::particles
    PushClip,   // clip what follows to output pixels [lo, hi] (within the clip already on)
    PopClip,
};

struct Cmd {
    Op op = Op::Sprite;
    engine::Affine m;     // local units -> output pixels
    engine::Rect rect;    // Rect, Raw, Text: the local rectangle; Shine: the area the sprite covers
    engine::Color color;  // the tint; its alpha is what the draw shows (groups included)
    SpriteRef sprite;     // Sprite, Shine, Particles (id 0 on Particles: draw them as squares)
    std::string spriteName;
    // Sprite, Shine: quads [first, first + count); Particles: particles.
    std::uint32_t first = 0, count = 0;
    // Sprite, Rect, Shine: the fill's regions [firstRegion, firstRegion + regionCount) when
    // `filled`; `fan` when the one region is a fan from its first point (a radial fill, which
    // may be concave).
    bool filled = false, fan = false;
    std::uint32_t firstRegion = 0, regionCount = 0;
    float radius = 0;  // Rect: corner radius in local units (0: square corners)
    // Text
    std::uint32_t textAt = 0, textLen = 0;  // in DrawList::text
    float fontSize = 0;
    float fitFloor = 0;  // the size it may shrink to, to fit its rectangle
    bool bold = false, wrap = false;
    engine::Text::Align align = engine::Text::Align::UpperLeft;
    engine::Color outline;  // alpha included; 0: no outline
    // Shine: the band's centre along the area (from its left edge, slanted), its half width
    // and its strength (0..1).
    float shineAt = 0, halfWidth = 0, strength = 0;
    // Particles: the largest size one reaches (which picture detail they need).
    float extent = 0;
    // Raw
    std::shared_ptr<const engine::Picture> picture;
    // PushClip, output pixels
    engine::Vec2 lo, hi;

    std::string_view textOf(const struct DrawList& list) const;
};

// The shine band leans this far left per unit down: a "/" stroke.
constexpr float kShineSlant = 0.5f;
// A shine band is drawn over an image whose material has this float (0..1: the band's position
// from the left edge to past the right edge). "_ShineWidth" (fraction of the width, default
// 0.22) and "_ShineStrength" (default 0.55) tune it.
constexpr const char* kShineLocation = "_ShineLocation";

struct DrawList {
    engine::Vec2 canvasSize;
    CanvasFit fit;
    engine::Rect screen;  // the whole output in canvas units (it holds the canvas)
    std::vector<Cmd> cmds;
    std::vector<Quad> quads;
    std::vector<Region> regions;
    std::vector<engine::Vec2> points;
    std::vector<Particle> particles;
    std::string text;  // every text of the frame, one after the other

    void clear();
    // The quads and regions of a command.
    const Quad* quadsOf(const Cmd& c) const { return quads.data() + c.first; }
    const Region* regionsOf(const Cmd& c) const { return regions.data() + c.firstRegion; }
};

inline std::string_view Cmd::textOf(const DrawList& list) const {
    return std::string_view(list.text).substr(textAt, textLen);
}

// Turns the scene's canvas, fitted by `fit`, into `out` (cleared first; its storage is reused).
// Nothing is drawn when the fit is empty. Only active objects and enabled components draw; an
// object whose groups make it invisible draws nothing below it either. `screen` is the whole
// output in canvas units: an output of another shape than the canvas shows the pictures on the
// canvas's edges stretched out to its own (engine/ScreenFill.h); none is the canvas itself.
void buildDrawList(engine::Scene& scene, const CanvasFit& fit, const SpriteSource& sprites,
                   DrawList& out, std::optional<engine::Rect> screen = std::nullopt);

}  // namespace render
