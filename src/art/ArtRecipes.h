#pragma once
// The sprite recipes behind ArtLibrary's lookup, one file per family: SkyArt.cpp (sky, clouds),
// InterfaceArt.cpp (panels, buttons, badges, rays, the emblem, the loading ring), IconArt.cpp
// (icons), KiteArt.cpp (the kites), CrateArt.cpp (the crates). ArtLibrary.cpp names each
// recipe and keeps their order; the helpers all families share are here too.

#include <numbers>
#include <utility>
#include <vector>

#include "art/ArtLibrary.h"
#include "art/Raster.h"

namespace art::sprites {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline const Color kInk = rgb(0x2B2F3A);
inline const Color kWhite{1, 1, 1, 1};
inline const Color kBlack{0, 0, 0, 1};

// ---- Helpers (ArtRecipes.cpp)

Paint vertical(float y0, float y1, Color top, Color bottom);
Paint gold(float y0, float y1);
// Soft shadow or glow of a shape: its coverage blurred and composited at an offset.
void softShadow(Canvas& cv, const Path& p, Vec2 offset, float blur, float opacity,
                Color c = kBlack);
Path mirrored(const Path& p, float axisX);
Path withMirror(const Path& half, float axisX = 128);
// One closed contour from a right half (points left to right of the axis, top to bottom) and
// its mirror image, for symmetric silhouettes.
Path symmetricOutline(const std::vector<Vec2>& rightHalf, float axisX = 128);
// 4-point sparkle.
Path sparklePath(Vec2 c, float r);
// Cartoon outline: every piece stroked in the ink colour first, then all pieces filled.
void inked(Canvas& cv, const std::vector<std::pair<Path, Paint>>& pieces, float width,
           Color ink = kInk);
// A kite's diamond silhouette (the icons' kite and the loading ring's).
Path kiteDiamond(Vec2 c, float w, float h, float topFrac = 0.38f);
// A bow on a kite's tail (and on the emblem's kite), pointing along `dir`.
Path bowPath(Vec2 at, Vec2 dir, float size);

// ---- Sky (SkyArt.cpp)

// One round puff of a cloud (the clouds, and the ones on the application icon).
struct Puff {
    float x, y, r;
};

Bitmap drawSky();
Bitmap drawCloud(int variant);

// ---- Interface (InterfaceArt.cpp)

Bitmap drawRound();
Bitmap drawCircle();
Bitmap drawPanel();
Bitmap drawButton(Color base);
Bitmap drawBadge();
Bitmap drawParticle();
Bitmap drawShine();
Bitmap drawRays();
Bitmap drawLogo();
inline constexpr int kLoadingFrames = 15;
Bitmap drawLoading(int frame);

// ---- Icons (IconArt.cpp)

Bitmap drawCoin();
Bitmap drawStar();
Bitmap drawHand();
Bitmap drawLock();
Bitmap drawBin();
Bitmap drawGear();
Bitmap drawTrophy();
Bitmap drawGreyStar();
Bitmap drawAchievementRibbon(int tier);
Bitmap drawAchievementComplete();
Bitmap drawShop();
Bitmap drawVideo();
Bitmap drawPlay();
Bitmap drawLockedKite();
Bitmap drawSpeaker();
Bitmap drawNote();
Bitmap drawBell();
Bitmap drawVibrate();

// ---- Kites (KiteArt.cpp)

Bitmap drawKite(int level);

// ---- Crates (CrateArt.cpp)

Bitmap drawNormalCrate(int level);
Bitmap drawMysteryCrate();
Bitmap drawGiftCrate();
Bitmap drawVideoCrate();

}  // namespace art::sprites
