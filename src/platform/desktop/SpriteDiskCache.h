#pragma once
// The first screen's sprites, each as its whole mip chain ready to upload (see MipChain.h), kept
// on disk between runs of the same program, so that a later start reads them instead of drawing
// them again. The file belongs to one build of the game: a
// file written by another build, or one that is damaged, is ignored (and written anew); nothing
// else depends on it, so losing it only costs the drawing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "art/Raster.h"

namespace desktop {

// Where the cache lives: $XDG_CACHE_HOME/zephyra/first-screen.sprites, else
// $HOME/.cache/zephyra/first-screen.sprites; empty when neither is set.
std::string spriteCacheFile();

// Identifies this build of the program (its executable's size and modification time, and the
// art's own version), so that a cache of other pictures is never used.
std::uint64_t spriteCacheStamp();

// A sprite's mip chain: level 0 first, each next level half as big.
using MipLevels = std::vector<art::Bitmap>;

// Reads the chains of `file` written with `stamp`. Nothing (an empty map) for a missing,
// foreign or damaged file.
std::map<std::string, MipLevels> loadSpriteCache(const std::string& file, std::uint64_t stamp);

// Writes `sprites` (name, chain) to `file` with `stamp`, through a temporary file renamed over
// it, so that a crash mid-write leaves the old file or none. False (with *why) on failure.
bool saveSpriteCache(const std::string& file, std::uint64_t stamp,
                     const std::vector<std::pair<std::string, const MipLevels*>>& sprites,
                     std::string* why);

}  // namespace desktop
