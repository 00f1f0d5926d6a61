#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace Zephyra {

// The counters achievements are measured on. The values are the sets' list positions and are
// what the game counts by; keep them fixed.
enum class AchievementType : int32_t {
    UNLOCK = 0,
    REACH = 1,
    BUY = 2,
    MERGE = 3,
    TAP = 4,
    OPENCRATE = 5,
    OPENMYSTERY = 6,
};

inline constexpr int kAchievementTypeCount = 7;

constexpr std::string_view achievementTypeText(AchievementType t) {
    switch (t) {
        case AchievementType::UNLOCK:
            return "UNLOCK";
        case AchievementType::REACH:
            return "REACH";
        case AchievementType::BUY:
            return "BUY";
        case AchievementType::MERGE:
            return "MERGE";
        case AchievementType::TAP:
            return "TAP";
        case AchievementType::OPENCRATE:
            return "OPENCRATE";
        case AchievementType::OPENMYSTERY:
            return "OPENMYSTERY";
    }
    return "";
}

constexpr std::optional<AchievementType> achievementTypeFromText(std::string_view s) {
    for (int i = 0; i < kAchievementTypeCount; ++i)
        if (achievementTypeText(static_cast<AchievementType>(i)) == s)
            return static_cast<AchievementType>(i);
    return std::nullopt;
}

}  // namespace Zephyra
