#include "platform/sdl/SdlPictureDecoder.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl/SdlImageLibrary.h"

namespace sdl {

std::shared_ptr<engine::Picture> SdlPictureDecoder::decode(const std::string& bytes,
                                                           std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<engine::Picture> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.empty()) return fail("no bytes");
    std::string why;
    const SdlImage* img = sdlImage(&why);
    if (!img) return fail(why);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    SDL_Surface* loaded = img->load(rw, 1);
    if (!loaded) return fail(std::string("not a picture: ") + SDL_GetError());
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxSide || loaded->h > kMaxSide) {
        SDL_FreeSurface(loaded);
        return fail("the picture is larger than " + std::to_string(kMaxSide) + " pixels a side");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    auto pic = std::make_shared<engine::Picture>();
    pic->w = rgba->w;
    pic->h = rgba->h;
    pic->rgba.resize(static_cast<std::size_t>(pic->w) * pic->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < pic->h; ++y)
        std::memcpy(pic->rgba.data() + static_cast<std::size_t>(y) * pic->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(pic->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    pic->serial = 1;
    return pic;
}

}  // namespace sdl
