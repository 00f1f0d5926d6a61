/*
 * Loads SDL_image with dlopen on the first call and hands out a table of three of its functions;
 * later calls return the same table or the same failure reason.
 */
#include "platform/sdl/SdlImageLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace sdl {

const SdlImage* sdlImage(std::string* error) {
    static std::once_flag once;
    static SdlImage api;
    static const SdlImage* loaded = nullptr;
    static std::string why;
    // Decoder threads may arrive here together; call_once makes the others wait until api and why
    // are final. The library is never closed, so the pointers stay valid.
    std::call_once(once, [] {
        const char* name = "libSDL2_image-2.0.so.0";
        void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = std::string("pictures need ") + name + ": " + (e ? e : "not found");
            return;
        }
        api.loadPng = reinterpret_cast<decltype(&::IMG_LoadPNG_RW)>(dlsym(lib, "IMG_LoadPNG_RW"));
        api.loadJpeg = reinterpret_cast<decltype(&::IMG_LoadJPG_RW)>(dlsym(lib, "IMG_LoadJPG_RW"));
        api.savePng = reinterpret_cast<decltype(&::IMG_SavePNG)>(dlsym(lib, "IMG_SavePNG"));
        if (!api.loadPng || !api.loadJpeg || !api.savePng) {
            why = std::string(name) + " lacks IMG_LoadPNG_RW, IMG_LoadJPG_RW or IMG_SavePNG";
            return;
        }
        // Set only after all three symbols are found, so callers need not test the single
        // pointers.
        loaded = &api;
    });
    if (!loaded && error) *error = why;
    return loaded;
}

}  // namespace sdl
