#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/Raster.h"

namespace app {

// Draws each sprite the first time it is asked for and keeps it, so start-up pays only for
// what the first screen shows. Bitmaps stay at the same address for the cache's lifetime.
class SpriteCache {
public:
    const Bitmap* find(std::string_view name);

private:
    std::map<std::string, std::unique_ptr<Bitmap>, std::less<>> sprites_;
};

}  // namespace app
