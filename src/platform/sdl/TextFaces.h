#pragma once
// The game's text through SDL_ttf: DejaVu Sans's faces, a text laid out to fit its box, and a
// line drawn into a picture. A renderer has one; a worker may have one of its own to lay out and
// draw a first frame's texts while the window opens (see Renderer::prepareText). FreeType lets
// each face be used by one thread at a time, but faces must not be opened or closed on two at
// once: here they are opened and closed under one lock, and each TextFaces is used by one
// thread at a time. SDL_ttf must have been started (TTF_Init) before any of them opens a face.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/Math.h"
#include "engine/TextFit.h"

namespace sdl {

// The font files used. `bold` may be empty: bold text is then emboldened from the regular face.
struct FontPaths {
    std::string regular;
    std::string bold;
};

// SDL_ttf started for as long as this lives (it counts its starts and stops).
class TextLibrary {
  public:
    TextLibrary() : ok_(TTF_Init() == 0) {}
    ~TextLibrary() {
        if (ok_) TTF_Quit();
    }
    TextLibrary(const TextLibrary&) = delete;
    TextLibrary& operator=(const TextLibrary&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

class TextFaces {
  public:
    explicit TextFaces(FontPaths fonts) : fonts_(std::move(fonts)) {}
    ~TextFaces() { clear(); }
    TextFaces(const TextFaces&) = delete;
    TextFaces& operator=(const TextFaces&) = delete;

    // Opens the plain face of each file, so that a missing or damaged one is told at once: the
    // first text then sizes these instead of opening more. False, with *problem naming the
    // file, when one cannot be opened.
    bool openPlainFaces(std::string* problem);
    // Closes every face.
    void clear();

    // The face for (bold, outline) set to `pixelSize`: one open face each, whatever the size,
    // since every open face holds its own copy of the font's tables. Valid until the next call
    // for another size of the same face; null when it cannot be opened.
    TTF_Font* font(int pixelSize, bool bold, int outline);
    struct LineMetrics {
        float skip = 0, height = 0;
    };
    // A size's line skip and height, kept: a frame asks them for every text it draws.
    LineMetrics metrics(int pixelSize, bool bold);

    // What a text's layout depends on at `scale` output pixels per canvas unit: its pixel size,
    // the smallest it may shrink to, and its box in pixels.
    struct LayoutAsk {
        int px = 1, minPx = 1, boxW = 1, boxH = 1;
    };
    static LayoutAsk ask(float fontSize, float fitFloor, const engine::Rect& box, float scale);
    static std::string layoutKey(const std::string& text, const LayoutAsk& a, bool bold, bool wrap);
    // The text shrunk to fit its box (down to its floor) and wrapped in even lines.
    engine::FittedText layout(const std::string& text, const LayoutAsk& a, bool bold, bool wrap);

    // The outline's width in pixels of a text of `px` pixels whose outline has alpha
    // `outlineAlpha` (none when it is clear).
    static int outlineWidth(int px, float outlineAlpha);
    static std::string lineKey(const std::string& line, int px, bool bold, int outline);

    // The smallest power of two at least n: a texture's side (see LinePicture).
    static int powerOfTwo(int n) {
        int p = 1;
        while (p < n) p *= 2;
        return p;
    }

    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
    // A line drawn in white. Its picture is a power of two on each side, in the sprites' pixel
    // format, the line in its top left corner and the rest clear white as the line's own clear
    // pixels are: a software GL driver prepares a pipeline of its own for textures of every
    // other format and shape, and on the first frame each one costs milliseconds. `w` and `h`
    // are the line's own size, `u` and `v` how much of the picture it covers.
    struct LinePicture {
        SurfacePtr pixels;
        int w = 0, h = 0;
        float u = 1, v = 1;
    };
    // Room for pictures' pixels that goes back to the system in one piece when the pool goes
    // (a worker's own heap would keep what its pictures used once they are freed). The
    // pictures drawn into it must go first.
    class PixelPool {
      public:
        explicit PixelPool(std::size_t bytes);
        ~PixelPool();
        PixelPool(const PixelPool&) = delete;
        PixelPool& operator=(const PixelPool&) = delete;
        // `bytes` of it, or null when it is full.
        void* take(std::size_t bytes);

      private:
        void* base_ = nullptr;
        std::size_t size_ = 0, used_ = 0;
    };
    // An empty picture when nothing is visible (only spaces, say) or the face cannot be had.
    // Its pixels come from `pool` while it has room.
    LinePicture draw(const std::string& line, int px, bool bold, int outline,
                     PixelPool* pool = nullptr);

  private:
    struct FontDeleter {
        void operator()(TTF_Font* f) const;  // under the lock
    };
    using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
    struct Face {
        FontPtr font;
        int size = 0;
    };
    TTF_Font* open(bool boldFile, int pixelSize);

    FontPaths fonts_;
    std::map<std::pair<bool, int>, Face> faces_;           // by (bold, outline)
    std::map<std::pair<int, bool>, LineMetrics> metrics_;  // by (size, bold)
};

}  // namespace sdl
