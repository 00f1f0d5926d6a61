/*
 * Flattens a scene's object tree into a list of draw commands without drawing anything itself.
 * buildDrawList walks the active objects depth first from the roots, so an object's own graphics
 * come before its children's, and a builder carries the inherited opacity and the transform down
 * to each graphic. Commands stay small because their pieces, cut shapes, particles and text sit in
 * shared arrays of the list, which commands refer to by start and count. Those arrays are
 * therefore filled and cleared together with the commands. The fit computed by fitCanvas supplies
 * the canvas-to-output transform, and outputInCanvas goes the other way to tell how much canvas an
 * output area covers.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "engine/ScreenFill.h"

namespace render {

// Takes the smaller of the two ratios so the whole canvas fits, then centres it. A 100x100 canvas
// in a 400x200 viewport at 0,0 gets scale 2, size 200x200 and x = 100. With an empty canvas or
// viewport only x and y are set, and the other members keep their defaults.
CanvasFit fitCanvas(engine::Vec2 canvasSize, int vx, int vy, int vw, int vh) {
    CanvasFit f;
    f.x = float(vx);
    f.y = float(vy);
    if (canvasSize.x <= 0 || canvasSize.y <= 0 || vw <= 0 || vh <= 0) return f;
    f.scale = std::min(vw / canvasSize.x, vh / canvasSize.y);
    f.w = canvasSize.x * f.scale;
    f.h = canvasSize.y * f.scale;
    f.x = vx + (vw - f.w) * 0.5f;
    f.y = vy + (vh - f.h) * 0.5f;
    return f;
}

// Undoes the offset first and the scale second. With the fit x = 100, y = 0, scale 2, the output
// 0,0,400,200 becomes -50,0,200,100 in canvas units, so it reaches 50 units past either side. The
// negated test also turns away a NaN scale before the divisions.
engine::Rect outputInCanvas(const CanvasFit& fit, int ox, int oy, int ow, int oh) {
    if (!(fit.scale > 0)) return {};
    return {(ox - fit.x) / fit.scale, (oy - fit.y) / fit.scale, ow / fit.scale, oh / fit.scale};
}

// All of these go together: a command left behind would index into emptied arrays. The canvas
// size, fit and screen are not reset here; buildDrawList assigns them right after.
void DrawList::clear() {
    cmds.clear();
    quads.clear();
    regions.clear();
    points.clear();
    particles.clear();
    text.clear();
}

namespace {

using engine::Rect;
using engine::Vec2;

// The largest rectangle of the given aspect inside r, centred along the side that has room to
// spare: 200x100 with aspect 1 gives 100x100 moved right by 50. An aspect or size that is not
// positive returns r unchanged, which avoids dividing by zero.
Rect fitAspect(const Rect& r, float aspect) {  // aspect = width / height
    if (aspect <= 0 || r.w <= 0 || r.h <= 0) return r;
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

// Point on the border of rectangle a in the direction of clockwise screen angle phi (degrees,
// 0 = up), measured in the rectangle's own proportions like a radial fill expects.
Vec2 radialBorderPoint(const Rect& a, float phiDeg) {
    float r = phiDeg * 3.14159265358979f / 180.0f;
    float dx = std::sin(r), dy = -std::cos(r);
    // Dividing by the larger component pushes the direction out to the border of a square, which
    // is then scaled to the rectangle's half sizes. So 45 degrees always hits the top right
    // corner, whatever the proportions. Sine and cosine are never both zero, so k is not zero
    // either.
    float k = std::max(std::fabs(dx), std::fabs(dy));
    Vec2 c = a.center();
    return {c.x + dx / k * a.w * 0.5f, c.y + dy / k * a.h * 0.5f};
}

// Keeps references to the list and the sprite source, so both must outlive it. It appends to the
// list and never clears it.
class Builder {
  public:
    Builder(DrawList& out, const SpriteSource& sprites, const engine::Affine& canvasToOutput)
        : out_(out), sprites_(sprites), canvasToOutput_(canvasToOutput) {}
    // The screen reaches past the canvas: the pictures on its edges stretch out to it.
    bool stretch = false;

    // Alpha is passed by value, so what a group does to it reaches this object and its subtree but
    // not its siblings.
    void object(engine::GameObject& obj, float alpha) {
        if (!obj.activeInHierarchy()) return;
        bool masks = false;
        // Groups are gathered in a pass of their own because a group's alpha must apply to the
        // object's graphics even when it comes after them in the component list.
        for (const auto& c : obj.components()) {
            if (!c->enabled()) continue;
            if (auto* g = dynamic_cast<const engine::CanvasGroup*>(c.get()))
                alpha *= engine::clamp01(g->alpha);
            else if (dynamic_cast<const engine::RectMask*>(c.get()))
                masks = true;
        }
        if (alpha <= 0) return;  // the whole subtree is invisible

        // Kept apart from m because stretching an image to the screen edges is worked out in
        // canvas units, before the output scale.
        const engine::Affine toCanvas = obj.rect().localToCanvas();
        engine::Affine m = canvasToOutput_ * toCanvas;
        for (const auto& c : obj.components()) {
            if (!c->enabled()) continue;
            if (auto* img = dynamic_cast<const engine::Image*>(c.get()))
                image(*img, m, alpha, toCanvas);
            else if (auto* raw = dynamic_cast<const engine::RawImage*>(c.get()))
                rawImage(*raw, m, alpha);
            else if (auto* txt = dynamic_cast<const engine::Text*>(c.get()))
                text(*txt, m, alpha);
            else if (auto* fx = dynamic_cast<const engine::ParticleEffect*>(c.get()))
                particles(*fx, m, alpha);
        }

        // The clip starts after the object's own graphics, so a mask cuts its children only.
        if (masks) {
            // The mask's bounds on the output; an empty one shows none of its children.
            Rect r = obj.rect().localRect();
            // All four corners are transformed because m may rotate: the clip is the upright box
            // around them, so a 100x100 mask turned by 45 degrees clips to about 141x141.
            Vec2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                         m.apply({r.x + r.w, r.y + r.h})};
            Vec2 lo = p[0], hi = p[0];
            for (const Vec2& q : p) {
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
            }
            // Leaving before the push keeps pushes and pops paired.
            if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0) return;
            Cmd& push = add(Op::PushClip, m);
            push.lo = lo;
            push.hi = hi;
        }
        for (std::size_t i = 0; i < obj.childCount(); ++i) object(*obj.child(i), alpha);
        if (masks) add(Op::PopClip, m);
    }

  private:
    // Fill in the returned command before adding another one, since growth of the list may move
    // its elements.
    Cmd& add(Op op, const engine::Affine& m) {
        Cmd& c = out_.cmds.emplace_back();
        c.op = op;
        c.m = m;
        return c;
    }

    void quad(const Rect& r, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        out_.quads.push_back(Quad{r, u0, v0, u1, v1});
    }

    // 9-slice pieces of rectangle r: destination borders (bx, by) in local units, source
    // borders (su, sv) as fractions of the texture.
    void nineSlice(const Rect& r, float bx, float by, float su, float sv) {
        // Three columns and three rows from four cuts each: a width of 100 with bx = 20 cuts at 0,
        // 20, 80 and 100. Callers keep borders within half the size, so the cuts never cross. At
        // exactly half, the middle column has no width and the test below drops it.
        float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
        float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
        float us[4] = {0, su, 1 - su, 1};
        float vs[4] = {0, sv, 1 - sv, 1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                    quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, us[i], vs[j],
                         us[i + 1], vs[j + 1]);
    }

    void region(std::initializer_list<Vec2> pts) {
        // The start index is read before the points go in, so it names the first of them.
        out_.regions.push_back(Region{static_cast<std::uint32_t>(out_.points.size()),
                                      static_cast<std::uint32_t>(pts.size())});
        out_.points.insert(out_.points.end(), pts);
    }
    void rectRegion(const Rect& r) {
        region({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}});
    }

    // The part of area `a` a Filled image shows, added to the regions; false when it shows all
    // of it. `*fan` tells a radial fill's one region (a fan from the centre) from rectangles.
    bool fillRegions(const Rect& a, const engine::Image& img, bool* fan) {
        using Method = engine::Image::FillMethod;
        *fan = false;
        // Full and empty are told apart by the result: full returns false, so no cut is made,
        // while empty returns true with no region added, which makes image() drop the picture.
        float f = engine::clamp01(img.fillAmount);
        if (f >= 1) return false;
        if (f <= 0) return true;  // no region: nothing shows
        switch (img.fillMethod) {
            case Method::Horizontal:
                // Origin 1 keeps the right end, anything else the left: at f = 0.25 a 200 wide
                // area shows its last 50 units or its first 50.
                rectRegion(img.fillOrigin == 1 ? Rect{a.x + a.w * (1 - f), a.y, a.w * f, a.h}
                                               : Rect{a.x, a.y, a.w * f, a.h});
                break;
            case Method::Vertical:
                // With y growing downwards, origin 1 keeps the top part and anything else the
                // bottom.
                rectRegion(img.fillOrigin == 1 ? Rect{a.x, a.y, a.w, a.h * f}
                                               : Rect{a.x, a.y + a.h * (1 - f), a.w, a.h * f});
                break;
            case Method::Radial360: {
                // A fan from the centre; its rim follows the border and turns at the corners.
                float start = 90.0f * (((img.fillOrigin % 4) + 4) % 4);  // 0 top, 1 right, ...
                float sweep = f * 360.0f;
                float dir = img.fillClockwise ? 1.0f : -1.0f;
                // Angles in steps are measured from start in the direction of the fill, so both
                // directions share the same code.
                std::vector<float> steps{0};
                for (int k = 0; k < 4; ++k) {
                    float corner = 45.0f + 90.0f * k;
                    // Adding 720 keeps the argument positive, as fmod would otherwise return a
                    // negative remainder. For origin 1, clockwise, half full: start is 90 and
                    // sweep 180, the corners give 315, 45, 135 and 225, and only 45 and 135 lie
                    // inside the sweep.
                    float t = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
                    if (t > 0 && t < sweep) steps.push_back(t);
                }
                // Counterclockwise fills find their corners in falling order, and the rim must be
                // walked in order. The sweep's end is larger than any corner kept, so it can go
                // last unsorted.
                std::sort(steps.begin(), steps.end());
                steps.push_back(sweep);
                // One point more than steps, for the centre: the half-full example has steps 0,
                // 45, 135, 180 and so five points.
                out_.regions.push_back(Region{static_cast<std::uint32_t>(out_.points.size()),
                                              static_cast<std::uint32_t>(steps.size() + 1)});
                out_.points.push_back(a.center());
                for (float s : steps) out_.points.push_back(radialBorderPoint(a, start + dir * s));
                *fan = true;
                break;
            }
        }
        return true;
    }

    // Adds the picture's pieces and cut first, then the command that points at them, then perhaps
    // a shine over the same pieces. An image without a sprite becomes a plain rectangle with no
    // pieces.
    void image(const engine::Image& img, const engine::Affine& m, float alpha,
               const engine::Affine& toCanvas) {
        Rect r = img.rect().localRect();
        // A fill or an aspect fit would show another part of the picture stretched; those keep
        // their rectangle.
        if (stretch && img.type != engine::Image::Type::Filled && !img.preserveAspect)
            r = engine::extendToScreen(r, toCanvas, out_.canvasSize, out_.screen);
        // Written as a negation so that a NaN size is turned away too.
        if (!(r.w > 0 && r.h > 0)) return;
        float a = alpha * engine::clamp01(img.color.a);
        if (a <= 0) return;
        engine::Color color{img.color.r, img.color.g, img.color.b, a};

        SpriteRef sp;
        if (!img.sprite.empty()) {
            sp = sprites_ ? sprites_(img.sprite) : SpriteRef{};
            if (!sp.id || sp.w <= 0 || sp.h <= 0) {
                sp = {};
                color = {1, 0, 1, a};  // missing art shows up on screen
            }
        }
        const auto firstQuad = static_cast<std::uint32_t>(out_.quads.size());
        Rect area = r;  // what the picture covers (fills and the shine are relative to it)
        float radius = 0;
        if (!sp.id) {
            if (img.sprite.empty() && img.cornerRadius > 0)
                radius = std::min({img.cornerRadius, r.w * 0.5f, r.h * 0.5f});
        } else if (img.type == engine::Image::Type::Sliced && img.sliceBorder > 0) {
            // Border pixels of the sprite are drawn one per canvas unit, as the art is made.
            float bx = std::min(img.sliceBorder, r.w * 0.5f);
            float by = std::min(img.sliceBorder, r.h * 0.5f);
            float su = std::min(img.sliceBorder, sp.w * 0.5f) / sp.w;
            float sv = std::min(img.sliceBorder, sp.h * 0.5f) / sp.h;
            nineSlice(r, bx, by, su, sv);
        } else {
            if (img.preserveAspect) area = fitAspect(r, float(sp.w) / float(sp.h));
            quad(area);
        }

        const auto firstRegion = static_cast<std::uint32_t>(out_.regions.size());
        bool fan = false;
        const bool filled = img.type == engine::Image::Type::Filled && fillRegions(area, img, &fan);
        const auto regionCount = static_cast<std::uint32_t>(out_.regions.size()) - firstRegion;
        // Nothing of the picture shows, so the pieces added above are taken back; no command would
        // refer to them.
        if (filled && regionCount == 0) {
            out_.quads.resize(firstQuad);
            return;
        }

        Cmd& c = add(sp.id ? Op::Sprite : Op::Rect, m);
        c.rect = r;
        c.color = color;
        c.sprite = sp;
        if (sp.id) c.spriteName = img.sprite;
        c.first = firstQuad;
        c.count = static_cast<std::uint32_t>(out_.quads.size()) - firstQuad;
        c.filled = filled;
        c.fan = fan;
        c.firstRegion = firstRegion;
        c.regionCount = regionCount;
        c.radius = radius;

        if (sp.id && img.material && img.material->hasFloat(kShineLocation)) {
            const engine::Material& mat = *img.material;
            // Half the band's width, at least one unit: with the default 0.22, a 200 wide picture
            // gets 22.
            float halfWidth = std::max(1.0f, mat.getFloat("_ShineWidth", 0.22f) * area.w * 0.5f);
            float strength = engine::clamp01(mat.getFloat("_ShineStrength", 0.55f));
            float span = area.w + kShineSlant * area.h;
            // The centre travels from half a band before the picture to half a band past its
            // slanted span, so at locations 0 and 1 the band is just out of sight and the test
            // below skips the command.
            float at = engine::lerp(-halfWidth, span + halfWidth, mat.getFloat(kShineLocation));
            if (at + halfWidth <= 0 || at - halfWidth >= span || strength <= 0) return;
            Cmd shine = out_.cmds.back();  // the same pieces and cut
            shine.op = Op::Shine;
            shine.rect = area;
            shine.color = {1, 1, 1, a};
            shine.shineAt = at;
            shine.halfWidth = halfWidth;
            shine.strength = strength;
            out_.cmds.push_back(std::move(shine));
        }
    }

    void rawImage(const engine::RawImage& img, const engine::Affine& m, float alpha) {
        const engine::Picture* pic = img.picture.get();
        // The pixel buffer must hold four bytes for each pixel of the stated size. The cast comes
        // first so the product is computed in size_t rather than int.
        if (!pic || pic->w <= 0 || pic->h <= 0 ||
            pic->rgba.size() < static_cast<std::size_t>(pic->w) * pic->h * 4)
            return;
        Rect r = img.rect().localRect();
        if (!(r.w > 0 && r.h > 0)) return;
        float a = alpha * engine::clamp01(img.color.a);
        if (a <= 0) return;
        Cmd& c = add(Op::Raw, m);
        c.rect = img.preserveAspect ? fitAspect(r, float(pic->w) / float(pic->h)) : r;
        c.color = {img.color.r, img.color.g, img.color.b, a};
        c.picture = img.picture;
    }

    void text(const engine::Text& txt, const engine::Affine& m, float alpha) {
        if (txt.text.empty() || !(txt.fontSize > 0)) return;
        float a = alpha * engine::clamp01(txt.color.a);
        float oa = alpha * engine::clamp01(txt.outline.a);
        // Text with a transparent fill is still added while its outline shows.
        if (a <= 0 && oa <= 0) return;
        Cmd& c = add(Op::Text, m);
        c.rect = txt.rect().localRect();
        c.color = {txt.color.r, txt.color.g, txt.color.b, a};
        c.outline = {txt.outline.r, txt.outline.g, txt.outline.b, oa};
        c.fontSize = txt.fontSize;
        c.fitFloor = txt.fitFloor();
        c.bold = txt.bold;
        c.wrap = txt.wrap;
        c.align = txt.alignment;
        // The offset is taken before the characters are appended. Commands refer to this copy, not
        // to the component's own string.
        c.textAt = static_cast<std::uint32_t>(out_.text.size());
        c.textLen = static_cast<std::uint32_t>(txt.text.size());
        out_.text += txt.text;
    }

    void particles(const engine::ParticleEffect& fx, const engine::Affine& m, float alpha) {
        const auto& parts = fx.particles();
        if (parts.empty()) return;
        SpriteRef sp = sprites_ ? sprites_(fx.sprite) : SpriteRef{};
        if (sp.w <= 0 || sp.h <= 0) sp = {};
        const auto first = static_cast<std::uint32_t>(out_.particles.size());
        for (const auto& p : parts) {
            // A particle with no lifetime counts as finished and takes the end size and colour.
            // Otherwise age 1 of life 4 gives t = 0.25, so a size going from 8 to 0 is 6.
            float t = p.life > 0 ? engine::clamp01(p.age / p.life) : 1;
            float size = engine::lerp(fx.startSize, fx.endSize, t);
            engine::Color c =
                sp.id ? engine::lerp(fx.startColor, fx.endColor, t) : engine::Color{1, 0, 1, 1};
            // Taken from the effect's colours even when the sprite is missing, so magenta
            // particles fade like the real ones.
            float a = alpha * engine::clamp01(engine::lerp(fx.startColor.a, fx.endColor.a, t));
            if (size <= 0 || a <= 0) continue;
            out_.particles.push_back(Particle{p.pos, size, p.rotation, {c.r, c.g, c.b, a}});
        }
        const auto count = static_cast<std::uint32_t>(out_.particles.size()) - first;
        // When every particle was skipped, no command is added.
        if (count == 0) return;
        Cmd& c = add(Op::Particles, m);
        c.sprite = sp;
        if (sp.id) c.spriteName = fx.sprite;
        c.first = first;
        c.count = count;
        // Since t stays within 0 and 1, no particle is larger than the bigger of the two sizes.
        c.extent = std::max({fx.startSize, fx.endSize, 1.0f});
    }

    DrawList& out_;
    const SpriteSource& sprites_;
    engine::Affine canvasToOutput_;
};

}  // namespace

// Replaces whatever the list held. Without a screen, the canvas itself counts as the screen and
// nothing is stretched.
void buildDrawList(engine::Scene& scene, const CanvasFit& fit, const SpriteSource& sprites,
                   DrawList& out, std::optional<engine::Rect> screen) {
    out.clear();
    out.canvasSize = scene.canvasSize();
    out.fit = fit;
    const Rect canvas{0, 0, out.canvasSize.x, out.canvasSize.y};
    out.screen = screen.value_or(canvas);
    // The list then has no commands, but its canvas size, fit and screen are already set.
    if (fit.w <= 0 || fit.h <= 0) return;
    Builder b(out, sprites, engine::Affine{fit.scale, 0, 0, fit.scale, fit.x, fit.y});
    // True as soon as the screen passes the canvas on one side: -50,0,200,100 over a 100x100
    // canvas does so on the left.
    b.stretch = out.screen.x < canvas.x || out.screen.y < canvas.y ||
                out.screen.x + out.screen.w > canvas.w || out.screen.y + out.screen.h > canvas.h;
    for (engine::GameObject* obj : scene.roots()) b.object(*obj, 1);
}

}  // namespace render
