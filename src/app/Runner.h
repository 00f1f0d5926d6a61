#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/Options.h"
#include "automation/Script.h"

namespace app {

// Runs the game as the command line asks; returns the process exit code.
int runHeadless(const Options& options);
int runWindow(const Options& options);

// The session's settings from the command line (shared by both modes).
GameSession::Config sessionConfig(const Options& options);
// Reads and parses a script file; nothing (with a message naming the file or line) when bad.
std::optional<std::vector<automation::ScriptCommand>> loadScript(const std::string& path,
                                                                 std::string* error);

}  // namespace app
