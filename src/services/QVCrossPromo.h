#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Picture.h"

namespace Quorvane {

// Where a promotion shows: one of nine banner places, or the video.
enum class CrossPromoAdType : int32_t {
    BannerTopLeft = 0,
    BannerTop = 1,
    BannerTopRight = 2,
    BannerLeft = 3,
    BannerCenter = 4,
    BannerRight = 5,
    BannerBottomLeft = 6,
    BannerBottom = 7,
    BannerBottomRight = 8,
    Video = 9,
};
inline constexpr int kCrossPromoAdTypeCount = 10;

// The value's own name ("BannerBottom"), also the name of its place on the banner canvas.
std::string_view crossPromoAdTypeText(CrossPromoAdType t);
// The ad-control answer's placement text; exact and case-sensitive, anything else BannerBottom.
CrossPromoAdType crossPromoAdTypeFromText(std::string_view text);

// One promoted game.
struct CrossPromoGame {
    std::string Name;
    std::string Bundle;    // store package; the banner tap opens its store page
    std::string ImageURL;  // banner picture's file name on the server
    std::shared_ptr<engine::Picture> Image;
    int index = 0;
    std::string appID;
    std::string videoName;  // promotion video's file name on the server and in the cache
};

// One download request.
struct Param {
    Param(std::shared_ptr<CrossPromoGame> g, int i, CrossPromoAdType t, bool cons)
        : game(std::move(g)), index(i), crossPromoAdType(t), isConsistent(cons) {}
    std::shared_ptr<CrossPromoGame> game;
    int index;
    CrossPromoAdType crossPromoAdType;
    bool isConsistent;
};

// A file name from the server is used only when it is plain: [A-Za-z0-9._-], no leading dot, at
// most 100 characters, so nothing it names can lie outside the cache folder.
bool isPlainFileName(std::string_view name);

inline constexpr std::size_t kMaxPictureBytes = 4u << 20;
inline constexpr std::size_t kMaxVideoBytes = 64u << 20;

}  // namespace Quorvane
