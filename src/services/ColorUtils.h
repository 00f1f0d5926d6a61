#pragma once
#include <optional>
#include <string_view>

#include "engine/Math.h"

namespace Quorvane {

// Hexadecimal colour texts ("#FF8000", "0x00FF00", "#0xFF8000") as opaque colours; nothing when
// six hexadecimal digits do not follow the prefixes.
struct ColorUtils {
    static std::optional<engine::Color> ParseColor(std::string_view hexstring);
    static std::optional<engine::Color> GetColorFromHex(std::string_view hexColor) {
        return ParseColor(hexColor);
    }
};

}  // namespace Quorvane
