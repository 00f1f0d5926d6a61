#include "platform/sdl/Renderer.h"

#include "art/MipChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/GameObject.h"

namespace sdl {
namespace {

// Both namespaces have a Vec2, a Color and an Affine; these names keep the engine's apart.
using EVec = engine::Vec2;
using EColor = engine::Color;
using ERect = engine::Rect;
using EAffine = engine::Affine;

constexpr float kShineSlant = render::kShineSlant;

// Values outside 0 to 1 are clamped first, so the cast cannot wrap; 0.5 becomes 127.5 and rounds
// to 128.
Uint8 toByte(float v) {
    return static_cast<Uint8>(std::lround(engine::clamp01(v) * 255.0f));
}

// The colour's own alpha is ignored: callers pass the finished opacity, in which the component's
// alpha is already multiplied with that of its parents.
SDL_Color toSdl(const EColor& c, float alpha) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(alpha)};
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The intersection, or an empty rectangle (w or h 0) when they do not overlap.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    // Rectangles that merely touch count as not overlapping: x from 0 to 10 against x from 10 to
    // 20 gives x0 = x1 = 10 and a width of 0.
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Output-pixel bounds from lo to hi, rounded to the pixel grid the rasteriser uses (pixel centres
// inside the shape are drawn).
SDL_Rect roundBounds(EVec lo, EVec hi) {
    int ix0 = static_cast<int>(std::lround(lo.x)), iy0 = static_cast<int>(std::lround(lo.y));
    int ix1 = static_cast<int>(std::lround(hi.x)), iy1 = static_cast<int>(std::lround(hi.y));
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

// Output-pixel bounds of a local rectangle under m.
SDL_Rect outputBounds(const ERect& r, const EAffine& m) {
    EVec pts[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                   m.apply({r.x + r.w, r.y + r.h})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const EVec& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return roundBounds({x0, y0}, {x1, y1});
}

// ---- Bitmaps for textures ----------------------------------------------------------------------

std::uint8_t* bytes(art::Bitmap& b) {
    // Seen as bytes, a pixel is red, green, blue, alpha in memory order, which is what
    // SDL_PIXELFORMAT_RGBA32 means on either byte order.
    return reinterpret_cast<std::uint8_t*>(b.px.data());
}

bool validBitmap(const art::Bitmap& b) {
    // The width is widened before multiplying, so the product is not computed in int. A size that
    // disagrees with the pixel count would make the upload read past the buffer.
    return b.w > 0 && b.h > 0 && b.px.size() == static_cast<std::size_t>(b.w) * b.h;
}

art::Bitmap solidBitmap(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t a) {
    art::Bitmap out;
    out.w = w;
    out.h = h;
    out.px.resize(static_cast<std::size_t>(w) * h);
    std::uint8_t* d = bytes(out);
    for (std::size_t i = 0; i < out.px.size(); ++i) {
        d[i * 4 + 0] = r;
        d[i * 4 + 1] = g;
        d[i * 4 + 2] = b;
        d[i * 4 + 3] = a;
    }
    return out;
}

// The sprite's coverage as white: what the shine band lights up.
art::Bitmap alphaAsWhite(const art::Bitmap& src) {
    art::Bitmap out = src;
    std::uint8_t* d = bytes(out);
    // The alpha byte, i * 4 + 3, is left as copied; it alone carries the sprite's shape.
    for (std::size_t i = 0; i < out.px.size(); ++i) d[i * 4] = d[i * 4 + 1] = d[i * 4 + 2] = 255;
    return out;
}

// A white rounded square, 2r+2 pixels wide with corner radius r, anti-aliased by 4x4
// supersampling. The renderer 9-slices it with border r, so any panel keeps round corners. It
// sits in the top left of a texture a power of two wide (see TextFaces::powerOfTwo): drawRect
// samples only that corner.
art::Bitmap roundedSquare(int r) {
    int size = 2 * r + 2;
    const int side = TextFaces::powerOfTwo(size);
    art::Bitmap out = solidBitmap(side, side, 255, 255, 255, 0);
    std::uint8_t* d = bytes(out);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    // Distance from the nearest corner circle's centre, per axis.
                    float cx = std::clamp(px, float(r), float(size - r));
                    float cy = std::clamp(py, float(r), float(size - r));
                    float dx = px - cx, dy = py - cy;
                    if (dx * dx + dy * dy <= float(r) * r) ++hits;
                }
            }
            d[(static_cast<std::size_t>(y) * out.w + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(hits * 255.0f / 16));
        }
    }
    return out;
}

// ---- Polygons ----------------------------------------------------------------------------------

template <class P>
void clipHalfPlane(P& poly, float nx, float ny, float d) {  // keeps nx*x + ny*y <= d
    // Walks the edges of a convex polygon once, keeping the points inside and adding one where an
    // edge crosses the line. A polygon wholly outside ends with n = 0, and later clips return at
    // once.
    if (poly.n == 0) return;
    P out;
    // The point array has a fixed size, so a point beyond it is dropped and not written out of
    // bounds.
    constexpr int cap = static_cast<int>(sizeof(poly.p) / sizeof(poly.p[0]));
    for (int i = 0; i < poly.n; ++i) {
        EVec a = poly.p[i], b = poly.p[(i + 1) % poly.n];
        float da = nx * a.x + ny * a.y - d, db = nx * b.x + ny * b.y - d;
        if (da <= 0 && out.n < cap) out.p[out.n++] = a;
        // Both tests are strict: a corner exactly on the line was already kept above and must not
        // be added a second time. With da = -1 and db = 3 the crossing lies at t = 0.25 from a to
        // b.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            float t = da / (da - db);
            if (out.n < cap) out.p[out.n++] = engine::lerp(a, b, t);
        }
    }
    poly = out;
}

// Four half-plane cuts, one for each side. The lower bounds are written with flipped signs, as x
// >= r.x is the same as -x <= -r.x.
template <class P>
void clipToRect(P& poly, const ERect& r) {
    clipHalfPlane(poly, -1, 0, -r.x);
    clipHalfPlane(poly, 1, 0, r.x + r.w);
    clipHalfPlane(poly, 0, -1, -r.y);
    clipHalfPlane(poly, 0, 1, r.y + r.h);
}

// The corners follow the outline in order, as clipHalfPlane() and the triangle fan in emit() both
// expect. P needs room for at least four points.
template <class P>
P rectPoly(const ERect& r) {
    P p;
    p.p[0] = {r.x, r.y};
    p.p[1] = {r.x + r.w, r.y};
    p.p[2] = {r.x + r.w, r.y + r.h};
    p.p[3] = {r.x, r.y + r.h};
    p.n = 4;
    return p;
}

}  // namespace

// ---- Fonts -------------------------------------------------------------------------------------

std::optional<FontPaths> findFonts(std::string* error) {
    // The folder from the environment comes first, so it wins over an installed copy.
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("ZEPHYRA_FONT_DIR"); env && *env) dirs.emplace_back(env);
    for (const char* d :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
          "/usr/share/fonts/dejavu-sans-fonts", "/usr/share/fonts/truetype",
          "/usr/local/share/fonts", "/usr/local/share/fonts/dejavu", "/usr/X11R6/lib/X11/fonts/TTF",
          "/opt/homebrew/share/fonts", "/Library/Fonts"})
        dirs.emplace_back(d);

    std::string tried;
    for (const std::string& dir : dirs) {
        // With an error_code, a folder that is absent or unreadable counts as not having the font;
        // the other overload would throw.
        std::error_code ec;
        std::filesystem::path regular = std::filesystem::path(dir) / "DejaVuSans.ttf";
        if (std::filesystem::is_regular_file(regular, ec)) {
            FontPaths out;
            out.regular = regular.string();
            // The bold file may be absent: its path then stays empty and font() makes bold from
            // the regular face.
            std::filesystem::path bold = std::filesystem::path(dir) / "DejaVuSans-Bold.ttf";
            if (std::filesystem::is_regular_file(bold, ec)) out.bold = bold.string();
            return out;
        }
        tried += "\n  " + regular.string();
    }
    if (error)
        *error =
            "the DejaVu Sans font (DejaVuSans.ttf) was not found; install it (Debian: "
            "fonts-dejavu-core) or set ZEPHYRA_FONT_DIR to the folder that holds it. Tried:" +
            tried;
    return std::nullopt;
}

CanvasFit fitCanvas(engine::Vec2 canvasSize, SDL_Rect viewport) {
    return render::fitCanvas(canvasSize, viewport.x, viewport.y, viewport.w, viewport.h);
}

// ---- Caches ------------------------------------------------------------------------------------

template <class V>
V* Renderer::Lru<V>::get(const std::string& key) {
    // A hit moves the entry to the front, since the back is what put() evicts. splice() relinks
    // the node without moving the value, so stored iterators and pointers to it stay valid.
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, it->second);
    return &it->second->second;
}

template <class V>
V& Renderer::Lru<V>::put(const std::string& key, V value) {
    // The old entry goes first, otherwise the list would hold two nodes for a key that the index
    // can map to just one.
    if (auto it = index_.find(key); it != index_.end()) {
        items_.erase(it->second);
        index_.erase(it);
    }
    items_.emplace_front(key, std::move(value));
    index_[key] = items_.begin();
    // The index entry must go before the node, because its key is read from that node. A pointer
    // handed out earlier for an evicted entry is dead from here on.
    while (items_.size() > limit_) {
        index_.erase(items_.back().first);
        items_.pop_back();
    }
    return items_.front().second;
}

int Renderer::MipTexture::levelFor(float texelsPerPixel) const {
    int level = 0;
    if (texelsPerPixel > 1) level = static_cast<int>(std::floor(std::log2(texelsPerPixel) + 0.3f));
    return std::clamp(level, 0, std::max(0, count - 1));
}

// ---- Renderer ----------------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* sdl, SpriteLookup sprites, FontPaths fonts)
    : sdl_(sdl), lookup_(std::move(sprites)), text_(std::move(fonts)) {
    if (!sdl_) throw std::invalid_argument("Renderer: no SDL_Renderer given");
    if (TTF_Init() != 0)
        throw std::runtime_error(std::string("Renderer: SDL_ttf did not start: ") + TTF_GetError());
    ttfInit_ = true;
    std::string problem;
    if (text_.openPlainFaces(&problem)) {
        MipTexture w =
            makeMipTexture(solidBitmap(4, 4, 255, 255, 255, 255), false, SDL_BLENDMODE_BLEND, true);
        if (!mipLevel(w, 0))
            problem = std::string("Renderer: cannot create a texture: ") + SDL_GetError();
        else
            white_ = std::move(w.levels[0]);
    }
    if (!problem.empty()) {
        text_.clear();
        TTF_Quit();
        throw std::runtime_error(problem);
    }
    source_ = [this](std::string_view name) {
        SpriteEntry* e = sprite(name);
        return e ? render::SpriteRef{e->id, e->color.w, e->color.h} : render::SpriteRef{};
    };
}

// The cached fonts have to be closed while SDL_ttf is still running, so the caches are emptied
// before TTF_Quit().
Renderer::~Renderer() {
    clearCaches();
    white_.reset();
    if (ttfInit_) TTF_Quit();
}

void Renderer::clearCaches() {
    sprites_.clear();
    spriteIds_.clear();
    list_.clear();
    raw_.clear();
    round_.clear();
    textLru_.clear();
    layoutLru_.clear();
    preparedLines_.clear();
    preparedPixels_.reset();
    text_.clear();
}

// Sets up the chain without creating a texture; mipLevel() does that level by level. Without
// alphaOnly or copy the bitmap is borrowed, and it must then outlive the result.
Renderer::MipTexture Renderer::makeMipTexture(const art::Bitmap& bmp, bool alphaOnly,
                                              SDL_BlendMode mode, bool copy) {
    MipTexture out;
    out.w = bmp.w;
    out.h = bmp.h;
    out.alphaOnly = alphaOnly;
    out.mode = mode;
    if (alphaOnly)
        out.ownBase = std::make_shared<const art::Bitmap>(alphaAsWhite(bmp));
    else if (copy)
        out.ownBase = std::make_shared<const art::Bitmap>(bmp);
    else
        out.base = &bmp;
    out.count = art::mipLevelCount(bmp.w, bmp.h);
    out.levels.resize(static_cast<std::size_t>(out.count));
    return out;
}

SDL_Texture* Renderer::mipLevel(MipTexture& t, int i) {
    // A chain that failed once stays failed, so a texture that cannot be made is not tried again
    // on each frame.
    if (t.count == 0 || t.failed) return nullptr;
    i = std::clamp(i, 0, t.count - 1);
    if (SDL_Texture* made = t.levels[static_cast<std::size_t>(i)].get()) return made;
    // A prepared level goes up unchanged: neither halving nor edge bleeding is applied to it here.
    if (t.prepared) return upload(t, i, (*t.prepared)[static_cast<std::size_t>(i)]);
    // The CPU chain down to level i, each level halved from the one above.
    while (static_cast<int>(t.cpu.size()) < i) {
        // cpu[k] holds level k + 1, as level 0 is the base itself. For level 3 the loop runs until
        // cpu has three entries, and the result is cpu[2]; levels halved earlier are reused.
        const art::Bitmap& above =
            t.cpu.empty() ? (t.ownBase ? *t.ownBase : *t.base) : t.cpu.back();
        art::Bitmap next = halve(above);
        // The mask must be white at each level, also where the halving has mixed or cleared the
        // colour of transparent pixels.
        if (t.alphaOnly) next = alphaAsWhite(next);
        t.cpu.push_back(std::move(next));
    }
    const art::Bitmap& level =
        i == 0 ? (t.ownBase ? *t.ownBase : *t.base) : t.cpu[static_cast<std::size_t>(i - 1)];
    if (t.alphaOnly) return upload(t, i, level);
    // The bleeding works on a copy, so the next level is still halved from the untouched pixels in
    // cpu.
    art::Bitmap bled = level;
    art::bleedEdges(bled);
    return upload(t, i, bled);
}

SDL_Texture* Renderer::upload(MipTexture& t, int i, const art::Bitmap& upload) {
    SDL_Texture* tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         upload.w, upload.h);
    if (!tex) {
        // Marks the whole chain, not just this level: mipLevel() returns null from now on and the
        // message appears once.
        t.failed = true;
        std::fprintf(stderr, "zephyra: cannot create a texture of %dx%d: %s\n", upload.w, upload.h,
                     SDL_GetError());
        return nullptr;
    }
    // The row length is given in bytes, four for each pixel, with no padding between rows.
    SDL_UpdateTexture(tex, nullptr, upload.px.data(), upload.w * 4);
    SDL_SetTextureBlendMode(tex, t.mode);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    t.levels[static_cast<std::size_t>(i)].reset(tex);
    return tex;
}

Renderer::SpriteEntry* Renderer::sprite(std::string_view name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
    if (missing_.count(name)) return nullptr;
    const art::Bitmap* bmp = lookup_ ? lookup_(name) : nullptr;
    if (!bmp || !validBitmap(*bmp)) {
        missing_.emplace(name);
        std::fprintf(stderr, "zephyra: sprite '%.*s' %s; drawing it magenta\n",
                     static_cast<int>(name.size()), name.data(),
                     bmp ? "has no valid pixels" : "is not in the art library");
        return nullptr;
    }
    SpriteEntry e;
    e.bitmap = bmp;
    e.color = makeMipTexture(*bmp, false, SDL_BLENDMODE_BLEND);
    // A chain made beforehand (on a worker, for the first screen) is uploaded as it is.
    if (const std::vector<art::Bitmap>* chain = preparedMips_ ? preparedMips_(name) : nullptr;
        chain && static_cast<int>(chain->size()) == e.color.count && chain->front().w == bmp->w &&
        chain->front().h == bmp->h)
        e.color.prepared = chain;
    // The smallest level proves that the sprite can be a texture at all.
    if (!mipLevel(e.color, e.color.count - 1)) {
        missing_.emplace(name);
        std::fprintf(stderr, "zephyra: sprite '%.*s': no texture (%s); drawing it magenta\n",
                     static_cast<int>(name.size()), name.data(), SDL_GetError());
        return nullptr;
    }
    SpriteEntry* made = &sprites_.emplace(std::string(name), std::move(e)).first->second;
    spriteIds_.push_back(made);
    made->id = static_cast<int>(spriteIds_.size());
    return made;
}

Renderer::MipTexture& Renderer::shineMask(SpriteEntry& e) {
    // A count of 0 means that the mask was not made yet. Sprites that are drawn without a shine
    // therefore cost no second chain.
    if (e.shineMask.count == 0) e.shineMask = makeMipTexture(*e.bitmap, true, SDL_BLENDMODE_ADD);
    return e.shineMask;
}

// The radius doubles from 8 up to 128, so few different textures exist: a corner of 20 pixels uses
// the texture of radius 32. The radius chosen goes back to the caller, who needs it for the slice
// borders.
SDL_Texture* Renderer::roundTexture(float pixelRadius, int* textureRadius) {
    // Corners are drawn from the smallest texture at least as big as they appear, so they are
    // never magnified (blocky) nor shrunk a lot (jagged without mipmaps).
    int r = 8;
    while (r < 128 && r < pixelRadius) r *= 2;
    *textureRadius = r;
    // A failed texture is stored as null too, so it is not attempted again; emit() draws nothing
    // for it.
    auto it = round_.find(r);
    if (it == round_.end()) {
        MipTexture t = makeMipTexture(roundedSquare(r), false, SDL_BLENDMODE_BLEND, true);
        SDL_Texture* made = mipLevel(t, 0);
        it = round_.emplace(r, made ? std::move(t.levels[0]) : nullptr).first;
    }
    return it->second.get();
}

// Neighbouring objects mostly share a clip, so SDL is told just when it changes. Code that sets
// SDL's clip directly must also reset currentClip_, as draw() does.
void Renderer::setClip(const SDL_Rect& r) {
    if (sameRect(r, currentClip_)) return;
    currentClip_ = r;
    SDL_RenderSetClipRect(sdl_, &r);
}

void Renderer::draw(engine::Scene& scene, SDL_Rect viewport) {
    build(scene, viewport, list_);
    play(list_, viewport);
}

void Renderer::build(engine::Scene& scene, SDL_Rect viewport, render::DrawList& out) {
    // The whole viewport is the screen: a window of another shape shows the pictures on the
    // canvas's edges stretched out to its own.
    const CanvasFit fit = fitCanvas(scene.canvasSize(), viewport);
    render::buildDrawList(
        scene, fit, source_, out,
        render::outputInCanvas(fit, viewport.x, viewport.y, viewport.w, viewport.h));
}

void Renderer::play(const render::DrawList& list, SDL_Rect viewport) {
    fit_ = list.fit;
    canvasToOutput_ = {fit_.scale, 0, 0, fit_.scale, fit_.x, fit_.y};

    SDL_RenderSetClipRect(sdl_, nullptr);
    currentClip_ = {0, 0, -1, -1};
    // The bars, then the canvas's own ground. Where a rectangle is the whole output, a clear
    // draws the same pixels for far less: a software GL driver prepares nothing for it, where
    // a filled rectangle costs it a pipeline of its own on the first frame.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(sdl_, &outW, &outH);
    auto whole = [&](const SDL_Rect& r) {
        return r.x <= 0 && r.y <= 0 && r.x + r.w >= outW && r.y + r.h >= outH;
    };
    auto fill = [&](const SDL_Rect& r, engine::Color c) {
        SDL_SetRenderDrawColor(sdl_, toByte(c.r), toByte(c.g), toByte(c.b), 255);
        if (whole(r)) {
            SDL_RenderClear(sdl_);
        } else {
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(sdl_, &r);
        }
    };
    const bool canvasShown = fit_.w > 0 && fit_.h > 0;
    const SDL_Rect canvasArea =
        canvasShown ? outputBounds({0, 0, list.canvasSize.x, list.canvasSize.y}, canvasToOutput_)
                    : SDL_Rect{};
    if (!canvasShown || !whole(canvasArea)) fill(viewport, barColor_);
    if (!canvasShown) return;
    fill(canvasArea, clearColor_);
    // What is drawn may reach the viewport's edges (the pictures on the canvas's edges,
    // stretched), not only the canvas's.
    std::vector<SDL_Rect> clips{viewport};

    // Inside a clip that shows nothing, everything up to its pop is skipped: SDL treats an empty
    // clip rectangle as "no clipping".
    int hidden = 0;
    for (const render::Cmd& c : list.cmds) {
        if (c.op == render::Op::PushClip) {
            if (hidden > 0) {
                ++hidden;
                continue;
            }
            SDL_Rect r = intersect(clips.back(), roundBounds(c.lo, c.hi));
            if (r.w <= 0 || r.h <= 0)
                hidden = 1;
            else
                clips.push_back(r);
            continue;
        }
        if (c.op == render::Op::PopClip) {
            if (hidden > 0)
                --hidden;
            else if (clips.size() > 1)
                clips.pop_back();
            continue;
        }
        if (hidden > 0) continue;
        setClip(clips.back());
        switch (c.op) {
            case render::Op::Sprite:
                drawSprite(list, c);
                break;
            case render::Op::Rect:
                drawRect(list, c);
                break;
            case render::Op::Raw:
                drawRawImage(c);
                break;
            case render::Op::Shine:
                drawShine(list, c);
                break;
            case render::Op::Text:
                drawText(list, c);
                break;
            case render::Op::Particles:
                drawParticles(list, c);
                break;
            default:
                break;
        }
    }

    SDL_RenderSetClipRect(sdl_, nullptr);
    currentClip_ = {0, 0, -1, -1};
    preparedLines_.clear();  // what this frame did not draw, no later one will
    preparedPixels_.reset();
}

namespace {

// Texels per output pixel of the least minified quad axis: which mip level keeps detail.
template <class Q>
float texelsPerPixel(const std::vector<Q>& quads, const EAffine& m, int texW, int texH) {
    // The floor of 1e-6 avoids a division by zero for an object scaled to nothing. A 256-pixel
    // sprite over 64 units at scale 2 covers 128 pixels and gives 2 texels per pixel.
    float sx = std::max(1e-6f, m.scaleX()), sy = std::max(1e-6f, m.scaleY());
    float best = 1e30f;
    // The smallest ratio decides. In a 9-slice the corners may be drawn one to one while the
    // middle is squeezed, and a level picked for the middle would blur the corners.
    for (const Q& q : quads) {
        if (q.local.w > 0) best = std::min(best, std::fabs(q.u1 - q.u0) * texW / (q.local.w * sx));
        if (q.local.h > 0) best = std::min(best, std::fabs(q.v1 - q.v0) * texH / (q.local.h * sy));
    }
    return best == 1e30f ? 1 : best;
}

// 9-slice pieces of rectangle r: destination borders (bx, by) in local units, source borders
// (su, sv) as fractions of the texture.
template <class Q>
std::vector<Q> nineSlice(const ERect& r, float bx, float by, float su, float sv) {
    // The four cut lines per axis bound three columns and three rows. With r.x = 0, a width of 100
    // and bx = 20 they are 0, 20, 80 and 100.
    float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
    float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
    float us[4] = {0, su, 1 - su, 1};
    float vs[4] = {0, sv, 1 - sv, 1};
    std::vector<Q> out;
    // Pieces without area are left out. When bx is half the width, for instance, the middle column
    // vanishes and the two sides meet.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                out.push_back(Q{{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                                us[i],
                                vs[j],
                                us[i + 1],
                                vs[j + 1]});
    return out;
}

}  // namespace

void Renderer::emit(SDL_Texture* tex, const std::vector<Quad>& quads,
                    const std::vector<Poly>* regions, const engine::Affine& m, SDL_Color color,
                    const std::function<float(engine::Vec2)>* alphaAt) {
    // Draws the quads with one texture in a single SDL call. Regions and alphaAt work in local
    // units, before m is applied, and alphaAt scales the alpha of color at each vertex.
    if (!tex) return;
    verts_.clear();
    // Unrotated pieces get whole-pixel corners: neighbouring pieces (9-slices, fills) then meet
    // without a seam, which SDL's software rasteriser otherwise leaves at fractional edges.
    const bool snap = std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f;
    // Texture coordinates come from a point's place within the whole quad q, not within the piece,
    // so a cut shows its own part of the picture. Halfway along a quad with u from 0 to 0.5 the
    // result is 0.25.
    auto put = [&](const Quad& q, const Poly& poly) {
        if (poly.n < 3) return;
        auto vertex = [&](EVec p) {
            SDL_Vertex v;
            EVec o = m.apply(p);
            if (snap) o = {std::round(o.x), std::round(o.y)};
            v.position = {o.x, o.y};
            v.color = color;
            if (alphaAt)
                v.color.a =
                    static_cast<Uint8>(std::lround(engine::clamp01((*alphaAt)(p)) * color.a));
            // Zero-width or zero-height quads would divide by zero here, so they take the start of
            // the texture range.
            float tx = q.local.w > 0 ? (p.x - q.local.x) / q.local.w : 0;
            float ty = q.local.h > 0 ? (p.y - q.local.y) / q.local.h : 0;
            // SDL refuses the whole call for a coordinate a rounding error outside [0, 1].
            v.tex_coord = {engine::clamp01(q.u0 + (q.u1 - q.u0) * tx),
                           engine::clamp01(q.v0 + (q.v1 - q.v0) * ty)};
            return v;
        };
        // A fan around the first point, which is correct for convex polygons: five points give the
        // triangles 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < poly.n; ++i) {
            verts_.push_back(vertex(poly.p[0]));
            verts_.push_back(vertex(poly.p[i]));
            verts_.push_back(vertex(poly.p[i + 1]));
        }
    };
    // SDL's software rasteriser can read outside the texture for large turned triangles that
    // reach past the screen's edges (the rays behind a dialog came out as stripes of other
    // sprites' pixels), so a turned quad goes out in pieces of at most kMaxTurnedPiece pixels.
    constexpr float kMaxTurnedPiece = 512;
    auto pieces = [&](const ERect& r) {
        int nx = 1, ny = 1;
        if (!snap) {
            // The size is measured in output pixels. A turned quad 1200 pixels wide gives 2.34,
            // rounded up to 3 columns of 400.
            nx = std::max(1, static_cast<int>(std::ceil(r.w * m.scaleX() / kMaxTurnedPiece)));
            ny = std::max(1, static_cast<int>(std::ceil(r.h * m.scaleY() / kMaxTurnedPiece)));
        }
        // Cut k of n along a side of length len from start, the last cut exactly at the end.
        auto cut = [](float start, float len, int k, int n) {
            return k == n ? start + len
                          : start + len * static_cast<float>(k) / static_cast<float>(n);
        };
        std::vector<ERect> out;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Neighbouring cells compute their common edge with the same call and the same k,
                // so both get the identical value and no gap opens between them.
                float x0 = cut(r.x, r.w, i, nx), x1 = cut(r.x, r.w, i + 1, nx);
                float y0 = cut(r.y, r.h, j, ny), y1 = cut(r.y, r.h, j + 1, ny);
                out.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        return out;
    };
    for (const Quad& q : quads) {
        for (const ERect& cell : pieces(q.local)) {
            if (!regions) {
                put(q, rectPoly<Poly>(cell));
                continue;
            }
            for (const Poly& region : *regions) {
                // The region is copied because clipping changes it and the next cell needs it
                // whole. A region that misses the cell ends with fewer than three points, and
                // put() drops it.
                Poly piece = region;
                clipToRect(piece, cell);
                put(q, piece);
            }
        }
    }
    if (!verts_.empty())
        SDL_RenderGeometry(sdl_, tex, verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
}

void Renderer::drawRawImage(const render::Cmd& c) {
    const engine::Picture* pic = c.picture.get();
    if (!pic) return;
    for (auto it = raw_.begin(); it != raw_.end();)
        it = it->second.picture.expired() ? raw_.erase(it) : std::next(it);
    RawEntry& e = raw_[pic];
    if (e.picture.expired() || e.w != pic->w || e.h != pic->h) {
        e = RawEntry{};
        e.picture = c.picture;
        e.w = pic->w;
        e.h = pic->h;
        e.tex.reset(SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                      pic->w, pic->h));
        if (e.tex) {
            SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
        }
    }
    if (!e.tex) return;
    if (e.serial != pic->serial || e.serial == 0) {
        SDL_UpdateTexture(e.tex.get(), nullptr, pic->rgba.data(), pic->w * 4);
        e.serial = pic->serial == 0 ? 1 : pic->serial;
    }
    std::vector<Quad> quads{{c.rect, 0, 0, 1, 1}};
    emit(e.tex.get(), quads, nullptr, c.m, toSdl(c.color, c.color.a));
}

bool Renderer::regionsOf(const render::DrawList& list, const render::Cmd& c,
                         std::vector<Poly>& out) {
    out.clear();
    if (!c.filled) return false;
    const render::Region* regions = list.regionsOf(c);
    for (std::uint32_t k = 0; k < c.regionCount; ++k) {
        const EVec* p = list.points.data() + regions[k].first;
        const int n = static_cast<int>(regions[k].count);
        if (c.fan) {
            // A radial fill may be concave: its fan goes out as triangles, which clip as convex
            // pieces.
            for (int i = 1; i + 1 < n; ++i) {
                Poly tri;
                tri.p[0] = p[0];
                tri.p[1] = p[i];
                tri.p[2] = p[i + 1];
                tri.n = 3;
                out.push_back(tri);
            }
        } else {
            Poly poly;
            poly.n = std::min(n, static_cast<int>(sizeof(poly.p) / sizeof(poly.p[0])));
            std::copy(p, p + poly.n, poly.p);
            out.push_back(poly);
        }
    }
    return true;
}

void Renderer::drawSprite(const render::DrawList& list, const render::Cmd& c) {
    if (c.sprite.id <= 0 || c.sprite.id > static_cast<int>(spriteIds_.size())) return;
    SpriteEntry& sp = *spriteIds_[c.sprite.id - 1];
    std::vector<Quad> quads(list.quadsOf(c), list.quadsOf(c) + c.count);
    SDL_Texture* tex = pick(sp.color, texelsPerPixel(quads, c.m, sp.color.w, sp.color.h));
    std::vector<Poly> regions;
    const bool cut = regionsOf(list, c, regions);
    emit(tex, quads, cut ? &regions : nullptr, c.m, toSdl(c.color, c.color.a));
}

void Renderer::drawRect(const render::DrawList& list, const render::Cmd& c) {
    const ERect& r = c.rect;
    std::vector<Quad> quads;
    SDL_Texture* tex = white_.get();
    if (c.radius > 0) {
        int texRadius = 0;
        tex = roundTexture(c.radius * std::min(c.m.scaleX(), c.m.scaleY()), &texRadius);
        const int side = 2 * texRadius + 2;
        float s = float(texRadius) / float(side);
        quads = nineSlice<Quad>(r, c.radius, c.radius, s, s);
        // The square covers only the texture's top left corner.
        const float cover = float(side) / float(TextFaces::powerOfTwo(side));
        for (Quad& q : quads) {
            q.u0 *= cover;
            q.u1 *= cover;
            q.v0 *= cover;
            q.v1 *= cover;
        }
    } else {
        quads.push_back({r, 0, 0, 1, 1});
    }
    std::vector<Poly> regions;
    const bool cut = regionsOf(list, c, regions);
    emit(tex, quads, cut ? &regions : nullptr, c.m, toSdl(c.color, c.color.a));
}

// The shine is a soft diagonal band of added white light. It is drawn with a mask texture that
// holds the sprite's alpha in white, over the same pieces as the sprite, so the light lands only
// on the sprite's opaque pixels and needs no shader or render target (the software renderer has
// neither). The band is cut out of the geometry as two strips, rising and falling, whose vertex
// alphas give it a tent-shaped profile.
void Renderer::drawShine(const render::DrawList& list, const render::Cmd& cmd) {
    if (cmd.sprite.id <= 0 || cmd.sprite.id > static_cast<int>(spriteIds_.size())) return;
    SpriteEntry& sp = *spriteIds_[cmd.sprite.id - 1];
    const ERect& area = cmd.rect;
    const float c = cmd.shineAt, halfWidth = cmd.halfWidth;
    std::vector<Quad> quads(list.quadsOf(cmd), list.quadsOf(cmd) + cmd.count);
    std::vector<Poly> regions;
    if (!regionsOf(list, cmd, regions)) regions.push_back(rectPoly<Poly>(area));

    // u(p) = p.x + slant * p.y - base: the coordinate across the band.
    float base = area.x + kShineSlant * area.y;
    std::vector<Poly> band;
    for (const Poly& reg : regions) {
        Poly rising = reg;  // u in [c - hw, c]
        clipHalfPlane(rising, -1, -kShineSlant, -(c - halfWidth + base));
        clipHalfPlane(rising, 1, kShineSlant, c + base);
        if (rising.n >= 3) band.push_back(rising);
        Poly falling = reg;  // u in [c, c + hw]
        clipHalfPlane(falling, -1, -kShineSlant, -(c + base));
        clipHalfPlane(falling, 1, kShineSlant, c + halfWidth + base);
        if (falling.n >= 3) band.push_back(falling);
    }
    if (band.empty()) return;
    std::function<float(engine::Vec2)> profile = [&](engine::Vec2 p) {
        float u = p.x + kShineSlant * p.y - base;
        return std::max(0.0f, 1 - std::fabs(u - c) / halfWidth);
    };
    MipTexture& mask = shineMask(sp);
    SDL_Texture* tex = pick(mask, texelsPerPixel(quads, cmd.m, mask.w, mask.h));
    emit(tex, quads, &band, cmd.m, toSdl(EColor::white(), cmd.strength * cmd.color.a), &profile);
}

// ---- Text --------------------------------------------------------------------------------------

const engine::FittedText& Renderer::fit(const engine::Text& txt, float scale) {
    return fit(txt.text, txt.fontSize, txt.fitFloor(), txt.rect().localRect(), txt.bold, txt.wrap,
               scale);
}

const engine::FittedText& Renderer::fit(const std::string& text, float fontSize, float fitFloor,
                                        const ERect& r, bool bold, bool wrap, float scale) {
    const TextFaces::LayoutAsk ask = TextFaces::ask(fontSize, fitFloor, r, scale);
    std::string key = TextFaces::layoutKey(text, ask, bold, wrap);
    if (engine::FittedText* l = layoutLru_.get(key)) return *l;
    return layoutLru_.put(key, text_.layout(text, ask, bold, wrap));
}

Renderer::TextLine* Renderer::textLine(const std::string& line, int pixelSize, bool bold,
                                       int outline) {
    std::string key = TextFaces::lineKey(line, pixelSize, bold, outline);
    if (TextLine* t = textLru_.get(key)) return t;
    TextFaces::LinePicture pic;
    if (auto it = preparedLines_.find(key); it != preparedLines_.end()) {
        pic = std::move(it->second);
        preparedLines_.erase(it);
    } else {
        pic = text_.draw(line, pixelSize, bold, outline);
    }
    if (!pic.pixels) return nullptr;  // nothing visible (only spaces, say)
    TextLine out;
    out.w = pic.w;
    out.h = pic.h;
    out.u = pic.u;
    out.v = pic.v;
    out.tex.reset(SDL_CreateTextureFromSurface(sdl_, pic.pixels.get()));
    if (!out.tex) return nullptr;
    SDL_SetTextureBlendMode(out.tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.tex.get(), SDL_ScaleModeLinear);
    return &textLru_.put(key, std::move(out));
}

Renderer::PreparedText Renderer::prepareText(engine::Scene& scene, int outputW, int outputH,
                                             const FontPaths& fonts) {
    PreparedText out;
    const CanvasFit fit = fitCanvas(scene.canvasSize(), SDL_Rect{0, 0, outputW, outputH});
    if (fit.scale <= 0) return out;
    render::DrawList list;
    // Only the texts are wanted: no sprite is made ready.
    render::buildDrawList(
        scene, fit, [](std::string_view) { return render::SpriteRef{}; }, list,
        render::outputInCanvas(fit, 0, 0, outputW, outputH));
    TextFaces faces(fonts);
    if (!faces.openPlainFaces(nullptr)) return out;  // the renderer tells why
    // Far more than a screen's texts take (each picture is at most four times its line): only
    // what is drawn into is made, and it all goes back once the first frame has drawn them.
    out.pixels = std::make_shared<TextFaces::PixelPool>(std::size_t{64} << 20);
    std::set<std::string> laidOut, drawn;
    for (const render::Cmd& c : list.cmds) {
        if (c.op != render::Op::Text) continue;
        // As drawText asks for them.
        const std::string text(c.textOf(list));
        const TextFaces::LayoutAsk ask = TextFaces::ask(c.fontSize, c.fitFloor, c.rect, fit.scale);
        std::string key = TextFaces::layoutKey(text, ask, c.bold, c.wrap);
        if (!laidOut.insert(key).second) continue;
        engine::FittedText lay = faces.layout(text, ask, c.bold, c.wrap);
        const int outline = TextFaces::outlineWidth(lay.px, c.outline.a);
        for (const std::string& line : lay.lines) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            for (int o : {0, outline}) {
                std::string lineKey = TextFaces::lineKey(line, lay.px, c.bold, o);
                if (!drawn.insert(lineKey).second) continue;
                TextFaces::LinePicture pic = faces.draw(line, lay.px, c.bold, o, out.pixels.get());
                if (pic.pixels) out.lines.emplace_back(std::move(lineKey), std::move(pic));
            }
        }
        out.layouts.emplace_back(std::move(key), std::move(lay));
    }
    return out;
}

void Renderer::adoptText(PreparedText text) {
    for (auto& [key, lay] : text.layouts)
        if (!layoutLru_.get(key)) layoutLru_.put(key, std::move(lay));
    for (auto& [key, pic] : text.lines) preparedLines_[key] = std::move(pic);
    preparedPixels_ = std::move(text.pixels);
}

void Renderer::drawText(const render::DrawList& list, const render::Cmd& c) {
    if (fit_.scale <= 0) return;
    const std::string_view text = c.textOf(list);
    const engine::Affine& m = c.m;
    const float a = c.color.a, oa = c.outline.a;
    const ERect& r = c.rect;

    // Glyphs are rasterised at their size on the output so they stay crisp at any window size;
    // a texture pixel is then 1/scale local units.
    // The text shrinks to fit its rectangle (down to its floor) and wraps in even lines.
    const engine::FittedText& lay =
        fit(std::string(text), c.fontSize, c.fitFloor, r, c.bold, c.wrap, fit_.scale);
    const int px = lay.px;
    float unit = 1.0f / fit_.scale;
    const TextFaces::LineMetrics lm = text_.metrics(px, c.bold);
    float lineSkip = lm.skip * unit;
    float blockH = (lay.lines.size() - 1) * lineSkip + lm.height * unit;
    const int outlinePx = TextFaces::outlineWidth(px, oa);

    // Align lists the nine places row by row: upper, middle, lower; left, centre, right.
    int place9 = static_cast<int>(c.align);
    int col = place9 % 3, row = place9 / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = r.y + (r.h - blockH) * 0.5f * row;

    // Unrotated text at its natural size lands on whole pixels, so it is not resampled.
    bool snap = std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f &&
                std::fabs(m.a - fit_.scale) < 1e-3f * fit_.scale &&
                std::fabs(m.d - fit_.scale) < 1e-3f * fit_.scale;
    auto place = [&](float x, float y, const TextLine& t) {
        ERect q{x, y, t.w * unit, t.h * unit};
        if (snap) {
            EVec o = m.apply({q.x, q.y});
            q.x += (std::round(o.x) - o.x) / m.a;
            q.y += (std::round(o.y) - o.y) / m.d;
        }
        return std::vector<Quad>{Quad{q, 0, 0, t.u, t.v}};
    };

    // Outlines first, so no line's outline covers the letters of the line above.
    for (int pass = outlinePx > 0 ? 0 : 1; pass < 2; ++pass) {
        bool outlinePass = pass == 0;
        if (!outlinePass && a <= 0) break;
        for (std::size_t i = 0; i < lay.lines.size(); ++i) {
            const std::string& line = lay.lines[i];
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            TextLine* plain = textLine(line, px, c.bold, 0);
            if (!plain) continue;
            float x = r.x + (r.w - plain->w * unit) * 0.5f * col;
            float y = top + i * lineSkip;
            if (outlinePass) {
                TextLine* ol = textLine(line, px, c.bold, outlinePx);
                if (!ol) continue;
                emit(ol->tex.get(), place(x - outlinePx * unit, y - outlinePx * unit, *ol), nullptr,
                     m, toSdl(c.outline, oa));
            } else {
                emit(plain->tex.get(), place(x, y, *plain), nullptr, m, toSdl(c.color, a));
            }
        }
    }
}

// ---- Particles ---------------------------------------------------------------------------------

void Renderer::drawParticles(const render::DrawList& list, const render::Cmd& c) {
    const engine::Affine& m = c.m;
    SpriteEntry* sp = c.sprite.id > 0 && c.sprite.id <= static_cast<int>(spriteIds_.size())
                          ? spriteIds_[c.sprite.id - 1]
                          : nullptr;
    SDL_Texture* tex = white_.get();
    if (sp) {
        float tpp = sp->color.w / (c.extent * std::max(1e-6f, m.scaleX()));
        tex = pick(sp->color, tpp);
    }
    verts_.clear();
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const render::Particle& p = list.particles[c.first + i];
        float rad = p.rotation * 3.14159265358979f / 180.0f;
        float cs = std::cos(rad) * p.size * 0.5f, sn = std::sin(rad) * p.size * 0.5f;
        // Corners: centre + R * (+-1, +-1) * half size.
        EVec corner[4] = {
            {-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
        EVec uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            EVec o = m.apply(p.pos + corner[k]);
            v[k].position = {o.x, o.y};
            v[k].color = toSdl(p.color, p.color.a);
            v[k].tex_coord = {uv[k].x, uv[k].y};
        }
        for (int k : {0, 1, 2, 0, 2, 3}) verts_.push_back(v[k]);
    }
    if (!verts_.empty())
        SDL_RenderGeometry(sdl_, tex, verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
}

}  // namespace sdl
