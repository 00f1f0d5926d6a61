/*
 * Draws a scene into memory without a window, or reads back a window's frame, and writes either as
 * a PNG. The headless path goes from font lookup through an OffscreenCanvas, whose surface,
 * software renderer and Renderer are built in that order and torn down in reverse, since each
 * draws through the one before. Both paths end in saveSurfacePng, which writes a temporary file
 * and renames it. Outside the constructor, failures detected here come back as false or nullptr
 * with a reason in the optional error string.
 */
#include "platform/sdl/Screenshot.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/sdl/SdlImageLibrary.h"

namespace sdl {
namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Removes our half-written temporary file, and nothing else that may carry its name.
void removeTemp(const std::string& temp) {
    // The error_code overloads report failure instead of throwing, and the result is ignored:
    // cleanup must not hide the write error already reported.
    std::error_code ec;
    if (std::filesystem::is_regular_file(temp, ec)) std::filesystem::remove(temp, ec);
}

}  // namespace

OffscreenCanvas::OffscreenCanvas(SpriteLookup sprites, FontPaths fonts, int width, int height) {
    // At the upper bound the pixels take 16384 x 16384 x 4 bytes, which is 1 GiB. A zero or
    // negative side is refused here, before SDL is asked for anything.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw std::invalid_argument("OffscreenCanvas: bad size " + std::to_string(width) + "x" +
                                    std::to_string(height));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_)
        throw std::runtime_error(std::string("OffscreenCanvas: no surface: ") + SDL_GetError());
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        // The message is copied before the surface is freed, because later SDL calls may overwrite
        // SDL's error text.
        std::string why = SDL_GetError();
        SDL_FreeSurface(surface_);
        throw std::runtime_error("OffscreenCanvas: no software renderer: " + why);
    }
    // A constructor that throws never gets its destructor run, so the two raw SDL handles must be
    // released here before the exception goes on.
    try {
        renderer_ = std::make_unique<Renderer>(sdl_, std::move(sprites), std::move(fonts));
    } catch (...) {
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
        throw;
    }
}

OffscreenCanvas::~OffscreenCanvas() {
    renderer_.reset();  // its textures belong to sdl_
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
}

void OffscreenCanvas::draw(engine::Scene& scene) {
    renderer_->draw(scene, SDL_Rect{0, 0, surface_->w, surface_->h});
    SDL_RenderFlush(sdl_);  // the software renderer batches; make the pixels land now
}

bool OffscreenCanvas::savePng(const std::string& path, std::string* error) const {
    return saveSurfacePng(surface_, path, error);
}

bool OffscreenCanvas::savePng(engine::Scene& scene, const std::string& path, std::string* error) {
    draw(scene);
    return savePng(path, error);
}

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(engine::Vec2 size, SpriteLookup sprites,
                                                         std::string* error) {
    std::string why;
    std::optional<FontPaths> fonts = findFonts(&why);
    if (!fonts) {
        setError(error, "cannot draw text: " + why);
        return nullptr;
    }
    // Adding 0.5 before the truncating cast rounds to the nearest pixel: 1079.6 becomes 1080. The
    // constructor's exceptions, a bad size included, end here as nullptr plus a reason.
    try {
        return std::make_unique<OffscreenCanvas>(std::move(sprites), std::move(*fonts),
                                                 static_cast<int>(size.x + 0.5f),
                                                 static_cast<int>(size.y + 0.5f));
    } catch (const std::exception& e) {
        setError(error, e.what());
        return nullptr;
    }
}

bool saveSurfacePng(SDL_Surface* surface, const std::string& path, std::string* error) {
    if (!surface) {
        setError(error, "no picture to save");
        return false;
    }
    if (path.empty()) {
        setError(error, "no file name given for the PNG");
        return false;
    }
    std::string why;
    const SdlImage* img = sdlImage(&why);
    if (!img) {
        setError(error, "cannot write '" + path + "': " + why);
        return false;
    }
    // "shot.png" is written as "shot.png.part" in the same directory, so the rename below stays
    // within one file system and can replace the old file in one step.
    std::string temp = path + ".part";
    if (img->savePng(surface, temp.c_str()) != 0) {
        setError(error, "cannot write '" + path + "': " + SDL_GetError());
        removeTemp(temp);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        setError(error, "cannot write '" + path + "': " + ec.message());
        removeTemp(temp);
        return false;
    }
    return true;
}

bool saveScenePng(engine::Scene& scene, const SpriteLookup& sprites, const std::string& path,
                  std::string* error) {
    // A canvas is built and dropped for each call. If create fails it has already filled *error,
    // and the && below skips the save, so that reason is kept.
    std::unique_ptr<OffscreenCanvas> canvas =
        OffscreenCanvas::create(scene.canvasSize(), sprites, error);
    return canvas && canvas->savePng(scene, path, error);
}

bool saveRendererPng(SDL_Renderer* renderer, int w, int h, const std::string& path,
                     std::string* error) {
    if (!renderer || w <= 0 || h <= 0) {
        setError(error, "no frame to save (renderer missing or size " + std::to_string(w) + "x" +
                            std::to_string(h) + ")");
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        setError(error, std::string("no surface for the frame: ") + SDL_GetError());
        return false;
    }
    bool ok = false;
    // A null rectangle reads the whole render target, so w and h must match the output size the
    // surface was made for.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        setError(error, std::string("cannot read the frame: ") + SDL_GetError());
    } else {
        // Window back buffers may carry any alpha; a picture of the screen is opaque.
        auto* p = static_cast<Uint8*>(s->pixels);
        // RGBA32 keeps bytes in the order R, G, B, A, so alpha is byte 3 of each pixel: for x = 2
        // that is byte 11 of the row. Rows are stepped by pitch, which may be wider than w * 4.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p[y * s->pitch + x * 4 + 3] = 255;
        ok = saveSurfacePng(s, path, error);
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace sdl
