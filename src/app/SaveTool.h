#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/DateTime.h"
#include "records/SqliteSaveStore.h"

namespace app {

// The save tools of the command line, run instead of the game: --list-backups, --restore NAME,
// --export FILE and --import FILE on the save in --save-dir (or the player's data folder).
// Each refuses to run while a copy of the game has the save open, and a refusal changes
// nothing. Returns the process exit code: 0 done, 1 refused, 2 a bad name, 3 the save or the
// game's tables cannot be used.
int runSaveTool(const Options& options);

// Replaces the save in `folder` with `entries` (checked already), after backing it up; the
// backup's name goes to *keptName. 0 when done, else the exit code, with the reason printed
// (`unchanged` is appended where nothing was changed).
int replaceSave(const std::string& folder, const std::vector<engine::SaveStore::Entry>& entries,
                const records::SqliteSaveStore::ValueCheck& check, const engine::DateTime& now,
                std::string* keptName, const std::string& unchanged);
// The game's own check of saved values, from its tables.
std::optional<records::SqliteSaveStore::ValueCheck> gameValueCheck(std::string* error);

}  // namespace app
