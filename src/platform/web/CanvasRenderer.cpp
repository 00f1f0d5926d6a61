#include "platform/web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "art/ArtLibrary.h"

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
enum Code : int {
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

}  // namespace

const CanvasRenderer::Sprite& CanvasRenderer::sprite(std::string_view name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    Sprite s;
    std::string key(name);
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
    return sprites_.emplace(key, s).first->second;
}

void CanvasRenderer::draw(engine::Scene& scene) {
    int out[6] = {0, 0, 0, 0, 0, 0};
    zr_size(out);
    const int ow = out[0], oh = out[1];
    // The layout fits inside the safe area; the pictures on the canvas's edges reach the
    // page canvas's edges.
    const int sx = std::clamp(out[2], 0, ow), sy = std::clamp(out[3], 0, oh);
    const int sw = std::max(0, ow - sx - std::clamp(out[4], 0, ow));
    const int sh = std::max(0, oh - sy - std::clamp(out[5], 0, oh));
    const render::CanvasFit fit = render::fitCanvas(scene.canvasSize(), sx, sy, sw, sh);
    fit_ = {fit.scale, fit.x, fit.y, fit.w, fit.h};
    render::buildDrawList(
        scene, fit,
        [this](std::string_view name) {
            const Sprite& s = sprite(name);
            return render::SpriteRef{s.id, s.w, s.h};
        },
        list_, render::outputInCanvas(fit, 0, 0, ow, oh));
    play(list_, ow, oh);
}

void CanvasRenderer::play(const render::DrawList& list, int ow, int oh) {
    cmds_.clear();
    const render::CanvasFit& fit = list.fit;
    // No bars: what lies around the canvas is the clear colour under the stretched pictures.
    put({kBegin, float(ow), float(oh), fit.x, fit.y, fit.w, fit.h, kClear.r, kClear.g, kClear.b,
         kClear.r, kClear.g, kClear.b});
    if (fit.w > 0 && fit.h > 0)
        for (const render::Cmd& c : list.cmds) play(list, c);
    for (auto it = raw_.begin(); it != raw_.end();) {
        if (it->second.picture.expired()) {
            zr_forget_raw(it->second.id);
            it = raw_.erase(it);
        } else {
            ++it;
        }
    }
    zr_play(cmds_.data(), static_cast<int>(cmds_.size()), list.text.data(),
            static_cast<int>(list.text.size()));
}

void CanvasRenderer::play(const render::DrawList& list, const render::Cmd& c) {
    const engine::Color& k = c.color;
    auto fillClip = [&] {
        if (!c.filled) return;
        put({kFillClip});
        putAffine(c.m);
        put({float(c.regionCount)});
        const render::Region* regions = list.regionsOf(c);
        for (std::uint32_t i = 0; i < c.regionCount; ++i) {
            put({float(regions[i].count)});
            for (std::uint32_t j = 0; j < regions[i].count; ++j) {
                const engine::Vec2& p = list.points[regions[i].first + j];
                put({p.x, p.y});
            }
        }
    };
    switch (c.op) {
        case render::Op::Sprite: {
            fillClip();
            const render::Quad* quads = list.quadsOf(c);
            for (std::uint32_t i = 0; i < c.count; ++i) {
                const render::Quad& q = quads[i];
                put({kImage, float(c.sprite.id)});
                putAffine(c.m);
                put({q.local.x, q.local.y, q.local.w, q.local.h, q.u0, q.v0, q.u1, q.v1, k.r, k.g,
                     k.b, k.a});
            }
            if (c.filled) put({kFillEnd});
            break;
        }
        case render::Op::Rect: {
            fillClip();
            const engine::Rect& r = c.rect;
            put({kRect});
            putAffine(c.m);
            put({r.x, r.y, r.w, r.h, c.radius, k.r, k.g, k.b, k.a});
            if (c.filled) put({kFillEnd});
            break;
        }
        case render::Op::Shine: {
            const engine::Rect& a = c.rect;
            put({kShine, float(c.sprite.id)});
            putAffine(c.m);
            put({a.x, a.y, a.w, a.h, c.shineAt, c.halfWidth, c.strength, k.a});
            break;
        }
        case render::Op::Raw: {
            const engine::Picture* pic = c.picture.get();
            if (!pic) break;
            Raw& e = raw_[pic];
            if (e.picture.expired()) e = Raw{c.picture, nextRaw_++, 0};
            if (e.serial != pic->serial || e.serial == 0) {
                zr_raw(e.id, pic->rgba.data(), pic->w, pic->h);
                e.serial = pic->serial == 0 ? 1 : pic->serial;
            }
            const engine::Rect& a = c.rect;
            put({kRaw, float(e.id)});
            putAffine(c.m);
            put({a.x, a.y, a.w, a.h, k.a});
            break;
        }
        case render::Op::Text: {
            const engine::Rect& r = c.rect;
            const engine::Color& o = c.outline;
            put({kText});
            putAffine(c.m);
            put({r.x, r.y, r.w, r.h, c.fontSize, float(c.bold), float(static_cast<int>(c.align)),
                 float(c.wrap), k.r, k.g, k.b, k.a, o.r, o.g, o.b, o.a, float(c.textAt),
                 float(c.textLen), c.fitFloor});
            break;
        }
        case render::Op::Particles:
            for (std::uint32_t i = 0; i < c.count; ++i) {
                const render::Particle& p = list.particles[c.first + i];
                const engine::Color& pc = p.color;
                engine::Affine pm = c.m * engine::Affine::trs(p.pos, p.rotation, {1, 1});
                engine::Rect d{-p.size * 0.5f, -p.size * 0.5f, p.size, p.size};
                if (c.sprite.id) {
                    put({kImage, float(c.sprite.id)});
                    putAffine(pm);
                    put({d.x, d.y, d.w, d.h, 0, 0, 1, 1, pc.r, pc.g, pc.b, pc.a});
                } else {
                    put({kRect});
                    putAffine(pm);
                    put({d.x, d.y, d.w, d.h, 0, pc.r, pc.g, pc.b, pc.a});
                }
            }
            break;
        case render::Op::PushClip:
            put({kClip, c.lo.x, c.lo.y, c.hi.x - c.lo.x, c.hi.y - c.lo.y});
            break;
        case render::Op::PopClip:
            put({kUnclip});
            break;
    }
}

}  // namespace web
