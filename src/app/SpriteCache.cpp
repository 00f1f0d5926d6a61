#include "app/SpriteCache.h"

#include <stdexcept>

#include "app/ArtLibrary.h"

namespace app {

const Bitmap* SpriteCache::find(std::string_view name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second.get();
    std::unique_ptr<Bitmap> bmp;
    try {
        bmp = std::make_unique<Bitmap>(drawSprite(name));
    } catch (const std::exception&) {
        // Unknown name: remembered as missing; the renderer shows and logs it.
    }
    const Bitmap* raw = bmp.get();
    sprites_.emplace(std::string(name), std::move(bmp));
    return raw;
}

}  // namespace app
