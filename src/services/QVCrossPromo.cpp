/*
 * Turns a promotion's placement into text and back through one table, and decides whether a file
 * name is plain enough to use.
 */
#include "services/QVCrossPromo.h"

namespace Quorvane {

namespace {
// Indexed by the enum's value, so the order must follow CrossPromoAdType: entry 7 is BannerBottom,
// entry 9 Video. A type added without its name here would leave an empty view at the end.
constexpr std::string_view kNames[kCrossPromoAdTypeCount] = {
    "BannerTopLeft", "BannerTop",        "BannerTopRight", "BannerLeft",        "BannerCenter",
    "BannerRight",   "BannerBottomLeft", "BannerBottom",   "BannerBottomRight", "Video"};
}

std::string_view crossPromoAdTypeText(CrossPromoAdType t) {
    int i = static_cast<int>(t);
    // The enum can hold any 32-bit value, so both ends are checked before indexing; a value such
    // as 10 gives an empty view.
    return i >= 0 && i < kCrossPromoAdTypeCount ? kNames[i] : std::string_view{};
}

CrossPromoAdType crossPromoAdTypeFromText(std::string_view text) {
    for (int i = 0; i < kCrossPromoAdTypeCount; ++i)
        if (kNames[i] == text) return static_cast<CrossPromoAdType>(i);
    return CrossPromoAdType::BannerBottom;
}

bool isPlainFileName(std::string_view name) {
    // Refusing a leading dot also refuses "." and "..", which name folders.
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        // One bad character refuses the whole name: "promo-1.mp4" passes, "a/b.png" stops at the
        // slash.
        if (!ok) return false;
    }
    return true;
}

}  // namespace Quorvane
