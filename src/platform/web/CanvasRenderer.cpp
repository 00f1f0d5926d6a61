/*
 * Turns a scene into a flat list of numbers plus one string of text, and hands both to the page's
 * JavaScript in a single call per frame. draw() works out where the canvas sits on the output,
 * then drawObject() walks the tree, passing opacity down and sending each visible component to its
 * own draw method, which appends commands. Pixels travel separately and ahead of the commands,
 * which refer to them by id: sprites once by name, raw pictures when their serial changes. Order
 * in the list is order on screen, and clip commands must be closed in pairs.
 */
#include "platform/web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "art/ArtLibrary.h"
#include "engine/GameObject.h"
#include "engine/ScreenFill.h"

// In library_zephyra.js.
extern "C" {
// The page canvas's size in device pixels, then its safe area's insets (left, top, right,
// bottom: a phone's notch and rounded corners), also in device pixels.
void zr_size(int* out);
void zr_upload(int id, const char* name, const void* rgba, int w, int h);
// 1 when the page holds a copy of the sprite kept from an earlier visit, now under `id`.
int zr_cached(int id, const char* name, int* w, int* h);
void zr_raw(int id, const void* rgba, int w, int h);
void zr_forget_raw(int id);
void zr_play(const float* cmds, int count, const char* text, int textBytes);
}

namespace web {

namespace {

// Command codes, read by zr_play.
enum Cmd : int {
    // The codes and the order of the numbers after them are an agreement with zr_play: change both
    // sides together. Everything travels as a float, ids and counts included.
    kBegin = 0,  // outW outH fitX fitY fitW fitH barRGB clearRGB
    kImage,      // sprite m[6] dx dy dw dh u0 v0 u1 v1 r g b a
    kRect,       // m[6] x y w h radius r g b a
    kText,       // m[6] x y w h size bold align wrap r g b a or og ob oa textAt textLen minSize
    kClip,       // x y w h (device pixels)
    kUnclip,
    kFillClip,  // m[6] polygons, then per polygon: n, n points
    kFillEnd,
    kRaw,    // id m[6] x y w h a
    kShine,  // sprite m[6] x y w h where halfWidth strength a
};

constexpr engine::Color kClear = engine::Color::rgb(0x1b2a44);
constexpr float kShineSlant = 0.5f;  // as on the desktop: a "/" band

// The largest rectangle of the given width to height ratio inside `r`, centred: a 200 by 100 box
// with aspect 1 gives 100 by 100, moved 50 to the right. Sizes or ratios that are not positive
// return `r` unchanged.
engine::Rect fitAspect(const engine::Rect& r, float aspect) {
    if (aspect <= 0 || r.w <= 0 || r.h <= 0) return r;
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

// The point where a ray from the centre meets the border, with 0 degrees up and angles growing
// clockwise, as y points down. Dividing by the larger component puts it on a square's edge, which
// is then stretched to the box. So 90 gives the middle of the right side, and 45 the top right
// corner whatever the box's shape.
engine::Vec2 radialBorderPoint(const engine::Rect& a, float phiDeg) {
    float r = phiDeg * 3.14159265358979f / 180.0f;
    float dx = std::sin(r), dy = -std::cos(r);
    float k = std::max(std::fabs(dx), std::fabs(dy));
    engine::Vec2 c = a.center();
    return {c.x + dx / k * a.w * 0.5f, c.y + dy / k * a.h * 0.5f};
}

using Poly = std::vector<engine::Vec2>;
Poly rectPoly(const engine::Rect& r) {
    return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
}

// The part of `a` a Filled image shows, as the desktop draws it; nothing when it shows all.
std::optional<std::vector<Poly>> fillRegions(const engine::Rect& a, const engine::Image& img) {
    using Method = engine::Image::FillMethod;
    float f = engine::clamp01(img.fillAmount);
    if (f >= 1) return std::nullopt;
    std::vector<Poly> out;
    // An empty list means that nothing shows and drawImage() stops, while nullopt above means no
    // clipping is needed.
    if (f <= 0) return out;
    switch (img.fillMethod) {
        case Method::Horizontal:
            // Origin 1 keeps the right end, others the left: a quarter of a 200 wide box is 150 to
            // 200 or 0 to 50.
            out.push_back(rectPoly(img.fillOrigin == 1
                                       ? engine::Rect{a.x + a.w * (1 - f), a.y, a.w * f, a.h}
                                       : engine::Rect{a.x, a.y, a.w * f, a.h}));
            break;
        case Method::Vertical:
            // Origin 1 keeps the top, others the bottom, since y grows downwards.
            out.push_back(rectPoly(img.fillOrigin == 1
                                       ? engine::Rect{a.x, a.y, a.w, a.h * f}
                                       : engine::Rect{a.x, a.y + a.h * (1 - f), a.w, a.h * f}));
            break;
        case Method::Radial360: {
            // Origins 0 to 3 start at the top, right, bottom and left. The double remainder brings
            // negative ones into range: -1 becomes 3, so 270 degrees.
            float start = 90.0f * (((img.fillOrigin % 4) + 4) % 4);
            float sweep = f * 360.0f;
            float dir = img.fillClockwise ? 1.0f : -1.0f;
            std::vector<float> steps{0};
            for (int k = 0; k < 4; ++k) {
                // Finds the box corners that the sweep passes, as angles from its start; adding
                // 720 keeps fmod's input positive. Without them the outline would cut straight
                // across a corner. Half a turn clockwise from the top sweeps 180 and passes 45 and
                // 135, so the fan is the centre, then the border at 0, 45, 135 and 180.
                float t = std::fmod(dir * (45.0f + 90.0f * k - start) + 720.0f, 360.0f);
                if (t > 0 && t < sweep) steps.push_back(t);
            }
            std::sort(steps.begin(), steps.end());
            steps.push_back(sweep);
            Poly fan{a.center()};
            for (float s : steps) fan.push_back(radialBorderPoint(a, start + dir * s));
            out.push_back(fan);
            break;
        }
    }
    return out;
}

}  // namespace

// Looks first among the sprites met before, then asks the page for its kept copy, and only then
// draws the art, the slowest way.
const CanvasRenderer::Sprite& CanvasRenderer::sprite(std::string_view name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    Sprite s;
    std::string key(name);
    // The id is only offered here; nextSprite_ moves on when the page takes it, otherwise the
    // upload below uses the same one.
    if (int w = 0, h = 0; zr_cached(nextSprite_, key.c_str(), &w, &h)) {
        s = {nextSprite_++, w, h};
        return sprites_.emplace(key, s).first->second;
    }
    try {
        art::Bitmap bmp = art::drawSprite(name);
        s.id = nextSprite_++;
        s.w = bmp.w;
        s.h = bmp.h;
        zr_upload(s.id, key.c_str(), bmp.px.data(), bmp.w, bmp.h);  // copied: the bitmap goes now
    } catch (const std::invalid_argument&) {
        std::fprintf(stderr, "zephyra: no sprite named %.*s\n", static_cast<int>(name.size()),
                     name.data());
    }
    // An unknown name is stored too, so its message is printed once and not every frame.
    return sprites_.emplace(key, s).first->second;
}

void CanvasRenderer::draw(engine::Scene& scene) {
    int out[6] = {0, 0, 0, 0, 0, 0};
    zr_size(out);
    int ow = out[0], oh = out[1];
    // The layout fits inside the safe area; the pictures on the canvas's edges reach the
    // screen's (engine/ScreenFill.h).
    float sx = float(std::clamp(out[2], 0, ow)), sy = float(std::clamp(out[3], 0, oh));
    float sw = std::max(0.0f, ow - sx - std::clamp(out[4], 0, ow));
    float sh = std::max(0.0f, oh - sy - std::clamp(out[5], 0, oh));
    engine::Vec2 size = scene.canvasSize();
    canvasSize_ = size;
    fit_ = {};
    // With a 1000 by 600 output, insets of 50 left and right and an 800 by 600 canvas, the safe
    // width is 900 and the scale is min(1.125, 1) = 1. The canvas starts at 50 + (900 - 800) / 2 =
    // 100, and screen_, the whole output in canvas units, is x -100, width 1000.
    if (sw > 0 && sh > 0 && size.x > 0 && size.y > 0) {
        fit_.scale = std::min(sw / size.x, sh / size.y);
        fit_.w = size.x * fit_.scale;
        fit_.h = size.y * fit_.scale;
        fit_.x = sx + (sw - fit_.w) * 0.5f;
        fit_.y = sy + (sh - fit_.h) * 0.5f;
        screen_ = {-fit_.x / fit_.scale, -fit_.y / fit_.scale, ow / fit_.scale, oh / fit_.scale};
    }
    canvasToOutput_ = {fit_.scale, 0, 0, fit_.scale, fit_.x, fit_.y};
    cmds_.clear();
    text_.clear();
    put({kBegin, float(ow), float(oh), fit_.x, fit_.y, fit_.w, fit_.h, kClear.r, kClear.g, kClear.b,
         kClear.r, kClear.g, kClear.b});
    // Without room for the canvas the list holds kBegin alone, so the page still gets a frame.
    if (fit_.w > 0 && fit_.h > 0)
        for (engine::GameObject* obj : scene.roots()) drawObject(*obj, 1);
    // Entries hold pictures weakly. One that has gone is dropped here, and the page is told to
    // release its copy.
    for (auto it = raw_.begin(); it != raw_.end();) {
        if (it->second.picture.expired()) {
            zr_forget_raw(it->second.id);
            it = raw_.erase(it);
        } else {
            ++it;
        }
    }
    zr_play(cmds_.data(), static_cast<int>(cmds_.size()), text_.data(),
            static_cast<int>(text_.size()));
}

void CanvasRenderer::drawObject(engine::GameObject& obj, float alpha) {
    if (!obj.activeInHierarchy()) return;
    bool masks = false;
    // A first pass over the components, before any is drawn: a group's opacity must apply to the
    // whole object even when the group comes after an image in the list.
    for (const auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<const engine::CanvasGroup*>(c.get()))
            alpha *= engine::clamp01(g->alpha);
        else if (dynamic_cast<const engine::RectMask*>(c.get()))
            masks = true;
    }
    // Ends the children as well, since their opacity is a product that includes this one.
    if (alpha <= 0) return;
    // Kept apart from the output transform because drawImage() compares the picture with the
    // screen in canvas units.
    engine::Affine toCanvas = obj.rect().localToCanvas();
    engine::Affine m = canvasToOutput_ * toCanvas;
    for (const auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const engine::Image*>(c.get()))
            drawImage(*img, m, alpha, &toCanvas);
        else if (auto* raw = dynamic_cast<const engine::RawImage*>(c.get()))
            drawRawImage(*raw, m, alpha);
        else if (auto* txt = dynamic_cast<const engine::Text*>(c.get()))
            drawText(*txt, m, alpha);
        else if (auto* fx = dynamic_cast<const engine::ParticleEffect*>(c.get()))
            drawParticles(*fx, m, alpha);
    }
    if (masks) {
        // The mask's bounds on the output, as the desktop clips them.
        engine::Rect r = obj.rect().localRect();
        // All four corners are needed because the object may be rotated; the clip is the upright
        // box around them.
        engine::Vec2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}),
                             m.apply({r.x, r.y + r.h}), m.apply({r.x + r.w, r.y + r.h})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        // An empty mask hides all its children. Returning before kClip is put keeps the clips
        // paired.
        if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
        put({kClip, x0, y0, x1 - x0, y1 - y0});
    }
    // The mask was opened after this object's own components were put, so it clips the children
    // only.
    for (std::size_t i = 0; i < obj.childCount(); ++i) drawObject(*obj.child(i), alpha);
    if (masks) put({kUnclip});
}

void CanvasRenderer::drawImage(const engine::Image& img, const engine::Affine& m, float alpha,
                               const engine::Affine* toCanvas) {
    engine::Rect r = img.rect().localRect();
    // Filled and aspect-keeping pictures are left out: a larger rectangle would move their fill
    // edge or change their size.
    if (toCanvas && img.type != engine::Image::Type::Filled && !img.preserveAspect)
        r = engine::extendToScreen(r, *toCanvas, canvasSize_, screen_);
    // Written as a negation so that a NaN size is refused too.
    if (!(r.w > 0 && r.h > 0)) return;
    float a = alpha * engine::clamp01(img.color.a);
    if (a <= 0) return;
    const engine::Color& c = img.color;
    engine::Rect area = r;
    const Sprite* sp = img.sprite.empty() ? nullptr : &sprite(img.sprite);
    if (sp && sp->id && img.preserveAspect && img.type != engine::Image::Type::Sliced)
        area = fitAspect(r, float(sp->w) / float(sp->h));

    std::optional<std::vector<Poly>> regions;
    if (img.type == engine::Image::Type::Filled) {
        // Measured on the fitted area, so half a fill is half of the visible picture and not of
        // the box around it.
        regions = fillRegions(area, img);
        if (regions && regions->empty()) return;
    }
    // Everything put from here to kFillEnd is drawn through these polygons, so no path between the
    // two may return early.
    if (regions) {
        put({kFillClip});
        putAffine(m);
        put({float(regions->size())});
        for (const Poly& poly : *regions) {
            put({float(poly.size())});
            for (const auto& p : poly) put({p.x, p.y});
        }
    }
    // Reads sp without a check: call it only in the branches where the sprite exists and has an
    // id.
    auto quad = [&](const engine::Rect& d, float u0, float v0, float u1, float v1) {
        put({kImage, float(sp->id)});
        putAffine(m);
        put({d.x, d.y, d.w, d.h, u0, v0, u1, v1, c.r, c.g, c.b, a});
    };
    if (!sp) {
        put({kRect});
        putAffine(m);
        // At most half the shorter side, so that corners cannot overlap: radius 30 on a 100 by 40
        // box becomes 20.
        float rad = std::min({img.cornerRadius, r.w * 0.5f, r.h * 0.5f});
        put({r.x, r.y, r.w, r.h, std::max(0.0f, rad), c.r, c.g, c.b, a});
    } else if (!sp->id) {
        put({kRect});
        putAffine(m);
        put({r.x, r.y, r.w, r.h, 0, 1, 0, 1, a});  // missing art shows up on screen
    } else if (img.type == engine::Image::Type::Sliced && img.sliceBorder > 0) {
        // Border pixels of the sprite are drawn one per canvas unit, as the art is made.
        float bx = std::min(img.sliceBorder, r.w * 0.5f),
              by = std::min(img.sliceBorder, r.h * 0.5f);
        // The border as a share of the sprite. A border of 12 on a 48 pixel sprite gives 0.25, so
        // on a 100 wide box the columns run 0, 12, 88, 100 and take 0, 0.25, 0.75, 1 of the
        // sprite: the corners keep their size and the middle stretches.
        float su = std::min(img.sliceBorder, sp->w * 0.5f) / sp->w;
        float sv = std::min(img.sliceBorder, sp->h * 0.5f) / sp->h;
        float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
        float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
        float us[4] = {0, su, 1 - su, 1}, vs[4] = {0, sv, 1 - sv, 1};
        // Empty cells are skipped: a 20 wide box with that border has columns of 10 and 10 and no
        // middle.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                    quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, us[i], vs[j],
                         us[i + 1], vs[j + 1]);
    } else {
        quad(area, 0, 0, 1, 1);
    }
    if (regions) put({kFillEnd});

    if (sp && sp->id && img.material && img.material->hasFloat(kShineLocation)) {
        const engine::Material& mat = *img.material;
        float halfWidth = std::max(1.0f, mat.getFloat("_ShineWidth", 0.22f) * area.w * 0.5f);
        float strength = engine::clamp01(mat.getFloat("_ShineStrength", 0.55f));
        // The slant makes the band's path longer than the picture is wide: 100 by 40 gives 120.
        // With the default width halfWidth is 11, so the centre runs from -11 to 131 and is at 60
        // halfway. At both ends the band is just outside, and no command is put.
        float span = area.w + kShineSlant * area.h;
        float at = engine::lerp(-halfWidth, span + halfWidth, mat.getFloat(kShineLocation));
        if (at + halfWidth > 0 && at - halfWidth < span && strength > 0) {
            put({kShine, float(sp->id)});
            putAffine(m);
            put({area.x, area.y, area.w, area.h, at, halfWidth, strength, a});
        }
    }
}

void CanvasRenderer::drawRawImage(const engine::RawImage& img, const engine::Affine& m,
                                  float alpha) {
    const engine::Picture* pic = img.picture.get();
    // The page gets a bare pointer and two sides, so a pixel buffer too short for them must be
    // turned away here.
    if (!pic || pic->w <= 0 || pic->h <= 0 ||
        pic->rgba.size() < static_cast<std::size_t>(pic->w) * pic->h * 4)
        return;
    engine::Rect r = img.rect().localRect();
    float a = alpha * engine::clamp01(img.color.a);
    if (!(r.w > 0 && r.h > 0) || a <= 0) return;
    Raw& e = raw_[pic];
    // A new entry's empty reference counts as expired, and so does one left by a picture whose
    // address is now used by another; both get a fresh id.
    if (e.picture.expired()) e = Raw{img.picture, nextRaw_++, 0};
    // Pixels are sent again when the serial differs from the last one sent, so code that changes a
    // picture must change its serial as well.
    if (e.serial != pic->serial || e.serial == 0) {
        zr_raw(e.id, pic->rgba.data(), pic->w, pic->h);
        e.serial = pic->serial == 0 ? 1 : pic->serial;
    }
    engine::Rect area = img.preserveAspect ? fitAspect(r, float(pic->w) / float(pic->h)) : r;
    put({kRaw, float(e.id)});
    putAffine(m);
    put({area.x, area.y, area.w, area.h, a});
}

void CanvasRenderer::drawText(const engine::Text& txt, const engine::Affine& m, float alpha) {
    if (txt.text.empty() || !(txt.fontSize > 0)) return;
    float a = alpha * engine::clamp01(txt.color.a);
    float oa = alpha * engine::clamp01(txt.outline.a);
    // An outline alone is enough to draw: clear letters with a visible outline still show.
    if (a <= 0 && oa <= 0) return;
    engine::Rect r = txt.rect().localRect();
    put({kText});
    putAffine(m);
    // The text's place is a byte offset into the shared string and its length is in bytes, so the
    // append must come after this: for "Hi" and then "Go" the offsets are 0 and 2.
    put({r.x, r.y, r.w, r.h, txt.fontSize, float(txt.bold), float(static_cast<int>(txt.alignment)),
         float(txt.wrap), txt.color.r, txt.color.g, txt.color.b, a, txt.outline.r, txt.outline.g,
         txt.outline.b, oa, float(text_.size()), float(txt.text.size()), txt.fitFloor()});
    text_ += txt.text;
}

void CanvasRenderer::drawParticles(const engine::ParticleEffect& fx, const engine::Affine& m,
                                   float alpha) {
    const auto& parts = fx.particles();
    if (parts.empty()) return;
    const Sprite& sp = sprite(fx.sprite);
    for (const auto& p : parts) {
        // An age of 0.5 in a life of 2 gives 0.25, so a size going from 40 to 20 is 35. A life of
        // zero shows the end state.
        float t = p.life > 0 ? engine::clamp01(p.age / p.life) : 1;
        float size = engine::lerp(fx.startSize, fx.endSize, t);
        engine::Color c =
            sp.id ? engine::lerp(fx.startColor, fx.endColor, t) : engine::Color{1, 0, 1, 1};
        // Worked out apart from the colour, so the magenta squares of a missing sprite fade like
        // the real particles.
        float a = alpha * engine::clamp01(engine::lerp(fx.startColor.a, fx.endColor.a, t));
        if (size <= 0 || a <= 0) continue;
        // The particle's position and turn are relative to the effect's object; its size is in the
        // rectangle, centred so that it turns about its middle.
        engine::Affine pm = m * engine::Affine::trs(p.pos, p.rotation, {1, 1});
        engine::Rect d{-size * 0.5f, -size * 0.5f, size, size};
        if (sp.id) {
            put({kImage, float(sp.id)});
            putAffine(pm);
            put({d.x, d.y, d.w, d.h, 0, 0, 1, 1, c.r, c.g, c.b, a});
        } else {
            put({kRect});
            putAffine(pm);
            put({d.x, d.y, d.w, d.h, 0, c.r, c.g, c.b, a});
        }
    }
}

}  // namespace web
