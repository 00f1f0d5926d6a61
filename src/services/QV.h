#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Quorvane {

// The service library's diagnostics. Log() writes a line to the terminal (yellow where the
// terminal shows colour, plain otherwise) and, while the on-screen log view ("QVLogScrollView")
// is in the hub's scene, appends a numbered line to it.
class QV {
  public:
    // Whether the terminal takes colour escapes; the program sets it from what stderr is.
    static inline bool colourTerminal = false;
    // The terminal line for `text`.
    static std::string TerminalLine(const std::string& text);
    // Lines appended to the on-screen view in this run, plus one.
    static inline int logCounter = 1;

    static void Log(const std::string& p_text);
    // Looks the view up and writes nothing, as the library's errors are kept quiet on devices.
    static void LogError(const std::string& p_text);
    // The separator put before every line of the view: 34 dashes between two line breaks.
    // Outside text (a server's answer, a name it sent) made safe to echo on a terminal or in
    // the view: control characters (the terminal's escape codes among them) are written as
    // \xNN, line breaks and tabs kept; at most `maxBytes` of it, cut where a character ends.
    static std::string Printable(std::string_view text, std::size_t maxBytes = 4096);
    // A name from outside as the screen shows it: one line of at most `maxChars` characters.
    static std::string ShortName(std::string_view text, std::size_t maxChars = 40);
    static constexpr const char* kSeparator = "\n----------------------------------\n";
};

}  // namespace Quorvane
