#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "services/QVCrossPromo.h"

namespace Quorvane {

// The ad-control server's XML answer, read by path in the order the hub acts on it. Reading
// stops at the first element that is missing or not a number where one is needed: what was read
// before stays, the rest stays empty, and `stoppedAt` says why.
struct QVAdControlAnswer {
    std::optional<int32_t> interstitialRate;  // "interstitialRateGameOver"
    std::optional<bool> showCrossPromo;       // "showCrossPromo" is exactly "1"
    // Cross promotion: "isConsistent" read (placement, name, bundle and iOS id came before it)...
    std::optional<bool> consistent;
    // ... and the whole promoted game with its placement, once the two file names are read too.
    std::optional<CrossPromoGame> promo;
    std::optional<CrossPromoAdType> promoType;
    std::optional<std::string> customVariable;
    std::string stoppedAt;  // empty when the whole answer was read

    static QVAdControlAnswer parse(std::string_view xml);
};

// A 32-bit integer written in decimal, with an optional sign and spaces around it.
std::optional<int32_t> parseInt32(std::string_view text);

}  // namespace Quorvane
