#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progression/LevelManager.h"
#include "records/PlayerLevel.h"

// The level table (data/levels.json; data/README.md gives its format and the reasoning behind
// its numbers). Loading checks every field, so a damaged file is reported with one message that
// names the file and the field instead of running on half a table. On failure the functions
// return nothing and, if `error` is not null, set it.
namespace content {

// Entries the table must hold: the game's top level is number 35.
inline constexpr int kLevelCount = Zephyra::LevelManager::kTopLevelNo;

// Entry i has levelNo i + 1 and a MaxRange above 0.
std::optional<std::vector<Zephyra::PlayerLevel>> loadLevelTable(const std::string& path,
                                                                std::string* error);

// The same from JSON text; messages start with `fileNameForMessages`.
std::optional<std::vector<Zephyra::PlayerLevel>> parseLevelTable(
    std::string_view text, const std::string& fileNameForMessages, std::string* error);

}  // namespace content
