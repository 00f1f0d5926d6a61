#pragma once
#include "app/Options.h"

namespace app {

// The save tools of the command line, run instead of the game: --list-backups, --restore NAME,
// --export FILE and --import FILE on the save in --save-dir (or the player's data folder).
// Each refuses to run while a copy of the game has the save open, and a refusal changes
// nothing. Returns the process exit code: 0 done, 1 refused, 2 a bad name, 3 the save or the
// game's tables cannot be used.
int runSaveTool(const Options& options);

}  // namespace app
