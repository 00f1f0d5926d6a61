#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/DateTime.h"

namespace app {

// Everything the command line can say.
struct Options {
    bool help = false;
    bool headless = false;
    std::string saveDir;                  // empty: the player's data folder
    std::optional<uint64_t> seed;         // empty: a fresh seed each run
    std::optional<engine::DateTime> now;  // empty: the machine's local time
    std::optional<long> frames;           // stop after this many steps
    std::string script;                   // a file, or kScriptFromInput
    std::string record;
    bool skipTutorials = false;
    bool testScene = false;
    std::string eventLog;   // append event and screen reports here, as JSON lines
    std::string adControl;  // the ad-control server's base address
    bool logView = false;
    int windowWidth = 540, windowHeight = 960;
    // The save tools (app/SaveTool.h): each runs instead of the game.
    bool listBackups = false;
    std::string restore;  // a backup's name, as --list-backups shows it
    std::string exportFile, importFile;
    // Cloud save (app/CloudTool.h): the service's address (also for a run), and its tools.
    std::string cloudUrl;
    bool cloudOn = false, cloudLink = false, cloudStatus = false;
    std::string cloudJoin;  // a link code
    bool cloudTool() const { return cloudOn || cloudLink || cloudStatus || !cloudJoin.empty(); }
    bool saveTool() const {
        return listBackups || !restore.empty() || !exportFile.empty() || !importFile.empty() ||
               cloudTool();
    }
};

// `--script -`: the script's lines come from standard input as another program sends them.
inline constexpr const char* kScriptFromInput = "-";

// Reads argv. On a bad option returns nothing and sets `error` to a message naming it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
std::string usageText();

// The player's data folder: $XDG_DATA_HOME/zephyra, else ~/.local/share/zephyra.
std::string defaultSaveDir();

}  // namespace app
