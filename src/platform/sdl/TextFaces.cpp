/*
 * Opens SDL_ttf faces, measures and fits texts with them, and draws single lines into white
 * pictures ready to become textures. A text goes through ask(), which turns canvas units into
 * pixels, then layout(), which breaks it into lines, then draw(), which renders one of them;
 * layoutKey() and lineKey() name those results. The steps share the open faces, which font() opens
 * when first needed and resizes in place, so a face pointer must not be kept across calls that may
 * ask for another size. A process-wide lock covers just the opening and closing of faces.
 */
#include "platform/sdl/TextFaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <sys/mman.h>

namespace sdl {

namespace {

// One mutex for every TextFaces, created on first use. It is not recursive, so a FontPtr must not
// be reset or destroyed while it is held: the deleter takes it too.
std::mutex& facesLock() {
    static std::mutex m;
    return m;
}

}  // namespace

void TextFaces::FontDeleter::operator()(TTF_Font* f) const {
    std::lock_guard<std::mutex> hold(facesLock());
    TTF_CloseFont(f);
}

TTF_Font* TextFaces::open(bool boldFile, int pixelSize) {
    std::lock_guard<std::mutex> hold(facesLock());
    return TTF_OpenFont((boldFile ? fonts_.bold : fonts_.regular).c_str(), pixelSize);
}

bool TextFaces::openPlainFaces(std::string* problem) {
    for (const std::string* path : {&fonts_.regular, &fonts_.bold}) {
        // An empty bold path is allowed, an empty regular one is not: that one goes on to open()
        // and is reported.
        if (path == &fonts_.bold && path->empty()) continue;
        TTF_Font* f = open(path == &fonts_.bold, 16);
        if (!f) {
            if (problem)
                *problem = "Renderer: cannot open the font file '" + *path + "': " + TTF_GetError();
            clear();
            return false;
        }
        // Stored with outline 0, where font() looks for plain text; 16 is only a starting size
        // that font() changes on demand.
        faces_[{path == &fonts_.bold, 0}] = Face{FontPtr(f), 16};
    }
    return true;
}

void TextFaces::clear() {
    faces_.clear();
    metrics_.clear();
}

TTF_Font* TextFaces::font(int pixelSize, bool bold, int outline) {
    // This makes an empty entry for a new pair. If opening fails the entry stays empty, so the
    // next call tries again.
    Face& face = faces_[{bold, outline}];
    if (!face.font) {
        bool boldFile = bold && !fonts_.bold.empty();
        TTF_Font* f = open(boldFile, pixelSize);
        if (!f) {
            std::fprintf(stderr, "zephyra: cannot open the font at %d px: %s\n", pixelSize,
                         TTF_GetError());
            return nullptr;
        }
        if (bold && !boldFile) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(f, outline);
        face.font.reset(f);
        face.size = pixelSize;
    }
    // The recorded size changes only after SDL_ttf accepts the new one, so a failed resize is
    // tried again on the next call.
    if (face.size != pixelSize) {
        if (TTF_SetFontSize(face.font.get(), pixelSize) != 0) {
            std::fprintf(stderr, "zephyra: cannot size the font at %d px: %s\n", pixelSize,
                         TTF_GetError());
            return nullptr;
        }
        face.size = pixelSize;
    }
    return face.font.get();
}

TextFaces::LineMetrics TextFaces::metrics(int pixelSize, bool bold) {
    if (auto it = metrics_.find({pixelSize, bold}); it != metrics_.end()) return it->second;
    TTF_Font* f = font(pixelSize, bold, 0);
    if (!f) return {static_cast<float>(pixelSize), static_cast<float>(pixelSize)};
    LineMetrics m{static_cast<float>(TTF_FontLineSkip(f)), static_cast<float>(TTF_FontHeight(f))};
    return metrics_[{pixelSize, bold}] = m;
}

TextFaces::LayoutAsk TextFaces::ask(float fontSize, float fitFloor, const engine::Rect& box,
                                    float scale) {
    LayoutAsk a;
    // A font size of 30 at scale 1.5 asks for 45 px. The floor is clamped to the size found here,
    // so minPx never exceeds px.
    a.px = std::clamp(static_cast<int>(std::lround(fontSize * scale)), 1, 1024);
    a.minPx = std::clamp(static_cast<int>(std::lround(fitFloor * scale)), 1, a.px);
    // Rounded down so that the pixel box is not larger than the real one, but kept at 1 or more:
    // 100.7 becomes 100.
    a.boxW = std::max(1, static_cast<int>(std::floor(box.w * scale)));
    a.boxH = std::max(1, static_cast<int>(std::floor(box.h * scale)));
    return a;
}

std::string TextFaces::layoutKey(const std::string& text, const LayoutAsk& a, bool bold,
                                 bool wrap) {
    // Each input of layout() is in the key, so a new one must be added here as well. "Hi" at 45
    // px, floor 30, regular, wrapped, in 300 by 60 gives "Hi", the separator, then
    // "45/30rw300x60".
    return text + '\x1f' + std::to_string(a.px) + '/' + std::to_string(a.minPx) +
           (bold ? "b" : "r") + (wrap ? "w" : "n") + std::to_string(a.boxW) + 'x' +
           std::to_string(a.boxH);
}

engine::FittedText TextFaces::layout(const std::string& text, const LayoutAsk& a, bool bold,
                                     bool wrap) {
    // Lets the engine's fitting measure with these very faces, without an outline. A face that
    // cannot be had measures as width 0.
    struct Measure final : engine::TextMeasure {
        TextFaces& t;
        explicit Measure(TextFaces& tt) : t(tt) {}
        float width(const std::string& s, int size, bool bold) override {
            int w = 0, h = 0;
            TTF_Font* f = t.font(size, bold, 0);
            if (f && !s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
            return static_cast<float>(w);
        }
        float lineSkip(int size, bool bold) override { return t.metrics(size, bold).skip; }
        float lineHeight(int size, bool bold) override { return t.metrics(size, bold).height; }
    } measure(*this);
    return engine::fitText(text, a.px, a.minPx, static_cast<float>(a.boxW),
                           static_cast<float>(a.boxH), wrap, bold, measure);
}

int TextFaces::outlineWidth(int px, float outlineAlpha) {
    // A sixteenth of the text size, at least one pixel: 40 px gives 2.5, rounded to 3, while 4 px
    // gives 0, raised to 1.
    return outlineAlpha > 0 ? std::max(1, static_cast<int>(std::lround(px / 16.0f))) : 0;
}

std::string TextFaces::lineKey(const std::string& line, int px, bool bold, int outline) {
    return line + '\x1f' + std::to_string(px) + (bold ? "b" : "r") + std::to_string(outline);
}

TextFaces::PixelPool::PixelPool(std::size_t bytes) {
    // Only the pages drawn into are ever made.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // base_ stays null, so take() returns null and draw() lets SDL allocate the pixels instead.
    if (p == MAP_FAILED) return;
    base_ = p;
    size_ = bytes;
}

TextFaces::PixelPool::~PixelPool() {
    if (base_) munmap(base_, size_);
}

void* TextFaces::PixelPool::take(std::size_t bytes) {
    // Rounded up to a multiple of 64, so each piece starts on a 64-byte boundary: 100 bytes use
    // 128.
    bytes = (bytes + 63) & ~std::size_t{63};
    // used_ never passes size_, so this subtraction cannot wrap, as adding a huge `bytes` to used_
    // could.
    if (!base_ || size_ - used_ < bytes) return nullptr;
    void* p = static_cast<char*>(base_) + used_;
    used_ += bytes;
    return p;
}

TextFaces::LinePicture TextFaces::draw(const std::string& line, int px, bool bold, int outline,
                                       PixelPool* pool) {
    LinePicture out;
    TTF_Font* f = font(px, bold, outline);
    if (!f) return out;
    SurfacePtr s(TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!s) return out;  // nothing visible
    // A 100 by 30 line gets a 128 by 32 picture, 16384 bytes, with u = 0.78125 and v = 0.9375.
    const int w = powerOfTwo(s->w), h = powerOfTwo(s->h);
    void* room = pool ? pool->take(static_cast<std::size_t>(w) * h * 4) : nullptr;
    SurfacePtr pot(
        room ? SDL_CreateRGBSurfaceWithFormatFrom(room, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)
             : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!pot) return out;
    SDL_FillRect(pot.get(), nullptr, SDL_MapRGBA(pot->format, 255, 255, 255, 0));
    // Copies colour and alpha as they are; blending would mix the line's soft edges with the
    // background.
    SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(s.get(), nullptr, pot.get(), nullptr) != 0) return out;
    // Filled in only after the copy has succeeded, so each failure above returns an empty picture.
    out.w = s->w;
    out.h = s->h;
    out.u = static_cast<float>(s->w) / static_cast<float>(pot->w);
    out.v = static_cast<float>(s->h) / static_cast<float>(pot->h);
    out.pixels = std::move(pot);
    return out;
}

}  // namespace sdl
