#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progression/Achievement.h"

// The achievement sets (data/achievements.json; data/README.md gives its format and the balance
// rule behind its numbers). Loading checks every field: the record names form saved keys, so a
// name given twice would make two tiers share one claim, and a target of 0 would be reached
// before the first event. On failure the functions return nothing and, if `error` is not null,
// set it to "<file>: <field>: <what is wrong>".
namespace content {

// Sets the table must hold (one per counter, list position = AchievementType) and tiers per set.
inline constexpr int kAchievementSetCount = Zephyra::kAchievementTypeCount;
inline constexpr int kAchievementTiers = 3;

std::optional<std::vector<Zephyra::AchievementSetSpec>> loadAchievementTable(
    const std::string& path, std::string* error);

// The same from JSON text; messages start with `fileNameForMessages`.
std::optional<std::vector<Zephyra::AchievementSetSpec>> parseAchievementTable(
    std::string_view text, const std::string& fileNameForMessages, std::string* error);

}  // namespace content
