// Build-time helper of the package: writes Zephyra's application icon, drawn by the game's own
// art code, as a PNG. Usage: zephyra_icon SIZE FILE
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <string>

#include "art/ArtLibrary.h"
#include "platform/sdl/Screenshot.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zephyra_icon SIZE FILE\n", stderr);
        return 2;
    }
    try {
        art::Bitmap icon = art::drawAppIcon(std::stoi(argv[1]));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.px.data(), icon.w, icon.h, 32,
                                                            icon.w * 4, SDL_PIXELFORMAT_RGBA32);
        if (!s) {
            std::fprintf(stderr, "zephyra_icon: %s\n", SDL_GetError());
            return 1;
        }
        std::string error;
        const bool ok = sdl::saveSurfacePng(s, argv[2], &error);
        SDL_FreeSurface(s);
        if (!ok) {
            std::fprintf(stderr, "zephyra_icon: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zephyra_icon: %s\n", e.what());
        return 2;
    }
    return 0;
}
