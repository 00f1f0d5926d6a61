#pragma once
// PNG pictures of the game: headless (a software renderer drawing into a memory surface, no
// window or video driver needed) and of the window's current frame.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/Scene.h"
#include "platform/sdl/Renderer.h"

namespace sdl {

// An off-screen picture of the canvas, drawn by the software renderer. Keep one to take many
// shots: the surface, the renderer and the texture caches are made once.
class OffscreenCanvas {
  public:
    // Throws std::runtime_error when SDL cannot make the surface or the renderer, or a font
    // cannot be opened (see Renderer).
    OffscreenCanvas(SpriteLookup sprites, FontPaths fonts, int width = 1080, int height = 1920);
    // The same with fonts found by findFonts() and a canvas-sized picture; nullptr (and the
    // reason in *error) when something is missing.
    static std::unique_ptr<OffscreenCanvas> create(engine::Vec2 size, SpriteLookup sprites,
                                                   std::string* error = nullptr);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Draws the scene's canvas over the whole picture (letterboxed if the shapes differ).
    void draw(engine::Scene& scene);
    // Writes the picture as PNG. An existing file is replaced only once the new one is complete.
    bool savePng(const std::string& path, std::string* error = nullptr) const;
    // draw(scene), then savePng(path).
    bool savePng(engine::Scene& scene, const std::string& path, std::string* error = nullptr);

    SDL_Surface* surface() const { return surface_; }  // SDL_PIXELFORMAT_RGBA32
    Renderer& renderer() { return *renderer_; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

// Writes a surface as PNG through a temporary file next to `path`, so a failed write leaves any
// earlier file as it was.
bool saveSurfacePng(SDL_Surface* surface, const std::string& path, std::string* error = nullptr);

// One headless shot of the scene at its canvas size (1080 x 1920), fonts found by findFonts().
bool saveScenePng(engine::Scene& scene, const SpriteLookup& sprites, const std::string& path,
                  std::string* error = nullptr);

// The window's frame as PNG (the F12 key). Call after drawing and before SDL_RenderPresent:
// the back buffer is undefined after presenting. w, h: the renderer's output size in pixels.
bool saveRendererPng(SDL_Renderer* renderer, int w, int h, const std::string& path,
                     std::string* error = nullptr);

}  // namespace sdl
