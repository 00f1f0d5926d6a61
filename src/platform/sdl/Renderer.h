#pragma once
// Plays the frame's draw list (render/DrawList.h) with SDL_Renderer. This is the SDL backend: the
// one place (with the audio device and the screenshot code) that knows about SDL. What a frame
// draws is the list's; this only turns its commands into textures and triangles, and lays out
// texts with SDL_ttf.
//
// Everything goes through SDL_RenderGeometry as textured triangles, so rotation, scale, fills and
// clipping behave the same for panels, sprites, texts and particles, on the GPU renderers and on
// the software renderer used for headless screenshots.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "art/Raster.h"
#include "engine/Graphic.h"
#include "engine/Math.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "engine/TextFit.h"
#include "platform/sdl/TextFaces.h"
#include "render/DrawList.h"

namespace sdl {

// Finds a sprite's pixels by name ("ui/round", "kite/7"); nullptr when there is no such sprite.
// The bitmap must stay valid and unchanged while a Renderer that has drawn it is alive (the
// renderer keeps a texture made from it; see Renderer::clearCaches()).
using SpriteLookup = std::function<const art::Bitmap*(std::string_view)>;
// A sprite's whole mip chain, bled, when one was made beforehand (see MipChain.h); else null.
using MipLookup = std::function<const std::vector<art::Bitmap>*(std::string_view)>;

// Looks for DejaVu Sans: first in the folder named by the environment variable ZEPHYRA_FONT_DIR,
// then in the usual system font folders. Returns nothing when the regular face is not found, and
// says in *error (when given) every path it tried.
std::optional<FontPaths> findFonts(std::string* error = nullptr);

// How the canvas sits in an output viewport: scaled uniformly to fit, centred (letterboxed).
using CanvasFit = render::CanvasFit;
CanvasFit fitCanvas(engine::Vec2 canvasSize, SDL_Rect viewport);

class Renderer {
  public:
    static constexpr std::size_t kTextCacheLimit = 512;  // rendered text lines kept as textures

    // Opens the fonts once to check them; throws std::runtime_error naming the file when one
    // cannot be opened. The SDL_Renderer must outlive this object (it owns our textures).
    Renderer(SDL_Renderer* sdl, SpriteLookup sprites, FontPaths fonts);
    // Where to find chains made beforehand; sprites without one make their levels as drawn.
    void setPreparedMips(MipLookup mips) { preparedMips_ = std::move(mips); }

    // A frame's texts laid out and drawn ahead, under the keys a renderer looks them up by.
    struct PreparedText {
        std::shared_ptr<TextFaces::PixelPool> pixels;  // the lines' pixels: goes after them
        std::vector<std::pair<std::string, engine::FittedText>> layouts;
        std::vector<std::pair<std::string, TextFaces::LinePicture>> lines;
    };
    // The texts `scene` shows, as a renderer drawing it into an output of `outputW` x `outputH`
    // pixels would lay them out and draw them. Safe on any thread once SDL_ttf is started
    // (TextLibrary), with faces of its own: a worker does it while the window opens, and the
    // first frame has only to upload them. The scene must not change meanwhile.
    static PreparedText prepareText(engine::Scene& scene, int outputW, int outputH,
                                    const FontPaths& fonts);
    // Takes them for the next frame: what it does not draw is dropped after it (a frame of
    // another size, say, draws its texts at other sizes).
    void adoptText(PreparedText text);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene's canvas scaled to fit inside `viewport` (output pixels). The bars around
    // it get the bar colour, the canvas area the clear colour, then the tree is drawn over it,
    // the pictures on the canvas's edges stretched out to the viewport's.
    void draw(engine::Scene& scene, SDL_Rect viewport);
    // The same in two halves: the frame's list, built with this renderer's sprites ...
    void build(engine::Scene& scene, SDL_Rect viewport, render::DrawList& out);
    // ... and played into `viewport` (a list built for it by this renderer).
    void play(const render::DrawList& list, SDL_Rect viewport);
    // The list of the last draw().
    const render::DrawList& lastList() const { return list_; }

    // Canvas -> output mapping of the last draw (for pointer input too).
    float scale() const { return fit_.scale; }
    const CanvasFit& fit() const { return fit_; }

    void setClearColor(engine::Color c) { clearColor_ = c; }
    void setBarColor(engine::Color c) { barColor_ = c; }
    engine::Color clearColor() const { return clearColor_; }

    // Drops every cached texture and font (after the sprite bitmaps changed, say).
    void clearCaches();

    // Sprite names that were asked for and not found (each is logged once, drawn magenta).
    const std::set<std::string, std::less<>>& missingSprites() const { return missing_; }
    std::size_t textCacheSize() const { return textLru_.size(); }

    // A shine band is drawn over an image whose material has this float (0..1: the band's
    // position from the left edge to past the right edge). "_ShineWidth" (fraction of the
    // width, default 0.22) and "_ShineStrength" (default 0.55) tune it.
    static constexpr const char* kShineLocation = render::kShineLocation;

    // How `txt` is laid out when drawn at `scale` output pixels per canvas unit: its pixel size
    // (shrunk to fit its rectangle, down to its floor) and its lines (see engine/TextFit.h).
    const engine::FittedText& fit(const engine::Text& txt, float scale);

  private:
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

    // A texture with its mip chain (level 0 is full size; each next level is half as big), so
    // strongly minified sprites stay smooth even with nearest sampling (the software renderer).
    // A level is made and uploaded the first time something is drawn at its size: a small
    // window never uploads the full-size pictures it does not show.
    struct MipTexture {
        int w = 0, h = 0;  // level 0 size
        int count = 0;     // levels the chain can have
        bool alphaOnly = false;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        const art::Bitmap* base = nullptr;           // level 0, kept alive by its owner...
        std::shared_ptr<const art::Bitmap> ownBase;  // ... or by this texture
        std::vector<art::Bitmap> cpu;                // cpu[i - 1]: level i, made when first needed
        std::vector<TexturePtr> levels;              // count entries, null until uploaded
        const std::vector<art::Bitmap>* prepared = nullptr;  // every level, bled, made beforehand
        bool failed = false;                                 // a texture could not be created
        // The level that suits drawing at `texelsPerPixel` (level-0 texels per output pixel).
        int levelFor(float texelsPerPixel) const;
    };
    struct SpriteEntry {
        int id = 0;  // in the draw list
        const art::Bitmap* bitmap = nullptr;
        MipTexture color;
        MipTexture shineMask;  // made on first use: the sprite's alpha, white
    };
    // A line's texture is a power of two on each side, the line in its top left corner (see
    // textLine): w and h are the line's own size, u and v how much of the texture it covers.
    struct TextLine {
        TexturePtr tex;
        int w = 0, h = 0;
        float u = 1, v = 1;
    };

    // A small least-recently-used map with a size bound.
    template <class V>
    class Lru {
      public:
        explicit Lru(std::size_t limit) : limit_(limit) {}
        V* get(const std::string& key);
        V& put(const std::string& key, V value);
        std::size_t size() const { return items_.size(); }
        void clear() {
            index_.clear();
            items_.clear();
        }

      private:
        std::size_t limit_;
        std::list<std::pair<std::string, V>> items_;  // most recent first
        std::unordered_map<std::string, typename std::list<std::pair<std::string, V>>::iterator>
            index_;
    };

    using Quad = render::Quad;
    // A small convex polygon in local space (a fill region, a shine band).
    struct Poly {
        engine::Vec2 p[16];
        int n = 0;
    };
    // A command's fill cut as the convex pieces emit() takes; false when it has none.
    bool regionsOf(const render::DrawList& list, const render::Cmd& c, std::vector<Poly>& out);
    void drawSprite(const render::DrawList& list, const render::Cmd& c);
    void drawRect(const render::DrawList& list, const render::Cmd& c);
    void drawRawImage(const render::Cmd& c);
    void drawText(const render::DrawList& list, const render::Cmd& c);
    void drawParticles(const render::DrawList& list, const render::Cmd& c);
    void drawShine(const render::DrawList& list, const render::Cmd& c);
    // Draws the quads (each cut to the regions when given) as triangles. `alphaAt`, when given,
    // scales the colour's alpha per vertex from the vertex's local position.
    void emit(SDL_Texture* tex, const std::vector<Quad>& quads, const std::vector<Poly>* regions,
              const engine::Affine& m, SDL_Color color,
              const std::function<float(engine::Vec2)>* alphaAt = nullptr);
    void setClip(const SDL_Rect& r);

    SpriteEntry* sprite(std::string_view name);
    MipTexture& shineMask(SpriteEntry& e);
    // `bmp` must outlive the texture unless `copy` is set.
    MipTexture makeMipTexture(const art::Bitmap& bmp, bool alphaOnly, SDL_BlendMode mode,
                              bool copy = false);
    // Level `i` of `t`, made and uploaded on first use; null when no texture can be made.
    SDL_Texture* mipLevel(MipTexture& t, int i);
    SDL_Texture* upload(MipTexture& t, int i, const art::Bitmap& pixels);
    SDL_Texture* pick(MipTexture& t, float texelsPerPixel) {
        return mipLevel(t, t.levelFor(texelsPerPixel));
    }
    SDL_Texture* roundTexture(float pixelRadius, int* textureRadius);
    // `text` laid out at `scale` (see fit above).
    const engine::FittedText& fit(const std::string& text, float fontSize, float fitFloor,
                                  const engine::Rect& rect, bool bold, bool wrap, float scale);
    TextLine* textLine(const std::string& line, int pixelSize, bool bold, int outline);

    SDL_Renderer* sdl_;
    SpriteLookup lookup_;
    MipLookup preparedMips_;
    bool ttfInit_ = false;
    TextFaces text_;

    CanvasFit fit_;
    engine::Affine canvasToOutput_;
    engine::Color clearColor_ = engine::Color::rgb(0x1b2a44);
    engine::Color barColor_ = engine::Color::rgb(0x0b0f18);
    SDL_Rect currentClip_{};

    TexturePtr white_;
    std::map<int, TexturePtr> round_;  // white rounded squares by corner radius (pixels)
    std::map<std::string, SpriteEntry, std::less<>> sprites_;
    std::vector<SpriteEntry*> spriteIds_;  // a list's sprite id n is spriteIds_[n - 1]
    render::DrawList list_;                // reused from frame to frame
    render::SpriteSource source_;
    std::set<std::string, std::less<>> missing_;
    std::shared_ptr<TextFaces::PixelPool> preparedPixels_;  // the pixels of ...
    std::unordered_map<std::string, TextFaces::LinePicture> preparedLines_;  // ... these, by key
    Lru<TextLine> textLru_{kTextCacheLimit};
    Lru<engine::FittedText> layoutLru_{kTextCacheLimit};
    std::vector<SDL_Vertex> verts_;  // reused between draws
    // Pictures made at run time, uploaded again whenever their serial moves on; an entry goes
    // with its picture.
    struct RawEntry {
        std::weak_ptr<const engine::Picture> picture;
        TexturePtr tex;
        std::uint64_t serial = 0;
        int w = 0, h = 0;
    };
    std::map<const engine::Picture*, RawEntry> raw_;
};

}  // namespace sdl
