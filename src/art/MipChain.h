#pragma once
// The mip chain of a picture: level 0 is the picture, each next level half as big (premultiplied
// averages, so transparent pixels do not darken the edges), down to 4 x 4 or kMaxMipLevels
// levels. Levels to be uploaded have their clear pixels bled (given the colour of their visible
// neighbours), so linear filtering draws no dark fringes. Pure CPU work: worker threads make
// chains while the main thread opens the window.

#include <vector>

#include "art/Raster.h"

namespace art {

inline constexpr int kMaxMipLevels = 8;

// How many levels a w x h picture's chain has.
int mipLevelCount(int w, int h);
// Half size, rounded up.
Bitmap halve(const Bitmap& src);
// Gives fully transparent pixels the colour of their visible neighbours (nothing for an opaque
// picture).
void bleedEdges(Bitmap& b);
// Every level of `b`'s chain, bled, ready to upload.
std::vector<Bitmap> bledMipChain(const Bitmap& b);

}  // namespace art
