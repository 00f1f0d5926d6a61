#pragma once
#include <string>

#include <SDL_image.h>

namespace sdl {

// SDL_image (and the picture-format libraries it brings: AVIF, JPEG XL, TIFF, WebP, ...) is
// opened the first time a picture is read or a PNG written, not at start: a first frame does
// neither. Null, with the reason, when the library cannot be opened; the same answer for the run.
struct SdlImage {
    decltype(&::IMG_LoadPNG_RW) loadPng = nullptr;
    decltype(&::IMG_LoadJPG_RW) loadJpeg = nullptr;
    decltype(&::IMG_SavePNG) savePng = nullptr;
};
const SdlImage* sdlImage(std::string* error);

}  // namespace sdl
