#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One line of an automation script.
struct ScriptCommand {
    enum class Kind {
        Wait, Frames, Tap, Press, Release, Drag, Back, Pause, Resume, Clock, Shot, DumpStore,
        DumpTree, AssertText, AssertActive, AssertInactive, Quit, PointerDown, PointerMove,
        PointerUp, Wheel
    };
    Kind kind;
    int line = 0;                   // 1-based line in the script file
    std::vector<std::string> args;  // paths, file names, expected text
    double number = 0;              // seconds, frames, clock offset, wheel notches
    float x = 0, y = 0;             // pointer commands
};

// Reads a whole script: one command per line, '#' starts a comment, arguments with spaces in
// double quotes (\" and \\ inside quotes). On a bad line returns nothing and sets `error` to a
// message that names the line.
std::optional<std::vector<ScriptCommand>> parseScript(std::string_view text, std::string* error);

// Splits one line into words, honouring double quotes. False on an unterminated quote.
bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string* error);

// Quotes a word for a script line when it needs it.
std::string quoteScriptWord(const std::string& w);

}  // namespace app
