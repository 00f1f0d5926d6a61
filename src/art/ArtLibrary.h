#pragma once
// Zephyra's sprites, all drawn by our own code at start-up with the software rasteriser in
// Raster.h: the sky and clouds, UI pieces (9-slice panels and buttons, icons), the 45 kites and
// the crates. No files are loaded, so the art is there headless and in tests too.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "art/Raster.h"

namespace art {

inline constexpr int kKiteLevels = 45;
inline constexpr int kCrateLevels = 5;

// "kite/<level>" and "crate/normal/<level>". Throw std::out_of_range for a level outside
// [0, kKiteLevels) or [0, kCrateLevels).
std::string kiteSpriteName(int level);
std::string crateSpriteName(int level);

// Draws every sprite, in a fixed order. Names and sizes (pixels):
//   ui/sky 64x256            vertical gradient, stretched by the renderer
//   ui/cloud/0..2 256x128    soft clouds on transparent
//   ui/round 128x128         white rounded rect, corner radius 32 (9-slice, tint)
//   ui/circle 128x128        white disc
//   ui/panel 256x256         card with border and shadow, 9-slice corner 48
//   ui/button, ui/button/blue, ui/button/orange, ui/button/indigo, ui/button/sky,
//   ui/button/pink 256x128   glossy buttons, 9-slice corner 48
//   ui/coin, ui/star 128x128;  ui/logo 512x512 emblem;  ui/badge 64x64;  ui/particle 32x32
//   ui/hand, ui/lock, ui/bin, ui/gear, ui/trophy, ui/shop, ui/shine, ui/video, ui/speaker,
//   ui/note, ui/bell, ui/vibrate 128x128;  ui/rays 512x512
//   kite/0..44 256x256;  crate/normal/0..4, crate/mystery, crate/gift, crate/video 256x256
std::vector<std::pair<std::string, Bitmap>> buildArt();

// The sprite names buildArt() produces, in the same order, without drawing anything.
std::vector<std::string> artNames();

// Draws one sprite by name. Throws std::invalid_argument for a name artNames() doesn't list.
Bitmap drawSprite(std::string_view name);

// The application icon for desktop menus: the emblem on a rounded sky tile, `size` x `size`
// pixels. Drawn at 512 and halved down (so small icons are averaged, not aliased); `size` is 512,
// 256, 128, 64, 32 or 16, anything else throws std::invalid_argument. Not a sprite: the game
// never shows it, so it is drawn only when asked for (at package build time).
Bitmap drawAppIcon(int size);

// The page's icons for a phone's home screen, 192 or 512 px (anything else throws
// std::invalid_argument): the application icon, or with `maskable` a full-bleed square whose
// emblem stays inside the middle 80 % (the part any shape the phone cuts keeps).
Bitmap drawHomeScreenIcon(int size, bool maskable);

// All sprites, looked up by name.
class ArtLibrary {
  public:
    ArtLibrary();  // draws everything (buildArt)
    explicit ArtLibrary(std::vector<std::pair<std::string, Bitmap>> sprites);

    // nullptr for a name that isn't there.
    const Bitmap* find(std::string_view name) const;
    const std::vector<std::pair<std::string, Bitmap>>& sprites() const { return sprites_; }
    std::size_t size() const { return sprites_.size(); }

  private:
    std::vector<std::pair<std::string, Bitmap>> sprites_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

}  // namespace art
