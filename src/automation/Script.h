#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// One line of an automation script.
struct ScriptCommand {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Press,
        Release,
        Drag,
        Back,
        Pause,
        Resume,
        Clock,
        Shot,
        DumpStore,
        DumpTree,
        AssertText,
        AssertActive,
        AssertInactive,
        Quit,
        PointerDown,
        PointerMove,
        PointerUp,
        Wheel
    };
    Kind kind;
    int line = 0;                   // 1-based line in the script file
    std::vector<std::string> args;  // paths, file names, expected text
    double number = 0;              // seconds, frames, clock offset, wheel notches
    float x = 0, y = 0;             // pointer commands
};

// The largest values a script may give; beyond them a number is a slip (or an attack), and a
// wait of 1e308 seconds would overflow the step count.
constexpr double kLongestWait = 86400;                // seconds: one day
constexpr double kMostFrames = 86400 * 60;            // one day of 1/60 s frames
constexpr double kLongestClockMove = 86400.0 * 3650;  // seconds: ten years
constexpr double kFarthestPointer = 100000;           // canvas units from the origin

// Reads a whole script: one command per line, '#' starts a comment, arguments with spaces in
// double quotes (\" and \\ inside quotes); a UTF-8 byte-order mark at the start is skipped. On
// a bad line returns nothing and sets `error` to a message that names the line.
std::optional<std::vector<ScriptCommand>> parseScript(std::string_view text, std::string* error);

// Reads one line (number `lineNo`, for messages). True with `out` empty for a blank or comment
// line; false with `error` set for a bad one.
bool parseScriptLine(std::string_view line, int lineNo, std::optional<ScriptCommand>& out,
                     std::string* error);

// `text` without a leading UTF-8 byte-order mark.
std::string_view withoutByteOrderMark(std::string_view text);

// Splits one line into words, honouring double quotes. False on an unterminated quote.
bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string* error);

// Quotes a word for a script line when it needs it.
std::string quoteScriptWord(const std::string& w);

}  // namespace automation
