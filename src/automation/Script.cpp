/*
 * Turns script text into a list of commands in three layers: parseScript() cuts the text into
 * lines, parseScriptLine() checks one line and fills a command, and splitScriptLine() breaks that
 * line into words. The first failure stops the whole script: its reason is worded where it is
 * found, gets the line number in parseScriptLine() and travels back through `error`.
 * quoteScriptWord() works in the other direction, adding the quotes and backslashes that
 * splitScriptLine() takes off.
 */
#include "automation/Script.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/MessageText.h"

namespace automation {

bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string* error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Treating the carriage return as a blank lets lines ending in CR LF read like those
        // ending in LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reached only at the start of a word, so a#b is one word while a #b leaves just a.
        if (c == '#') break;
        std::string w;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash escapes only a quote or another backslash; before any other
                // character it stays in the word, so \n remains two characters.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    w += d;
                }
            }
            if (!closed) {
                if (error) *error = "unterminated quote";
                return false;
            }
            // Without this check "a"b would split into two words with no blank between them.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (error) *error = "a closing quote must end the word";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    if (error) *error = "a quote inside a word";
                    return false;
                }
                w += line[i++];
            }
        }
        // An empty pair of quotes also lands here and counts as an argument.
        words.push_back(std::move(w));
    }
    return true;
}

std::string quoteScriptWord(const std::string& w) {
    // An empty word has to be quoted or it would vanish from the line, and a leading # would start
    // a comment.
    bool plain = !w.empty() && w.find_first_of(" \t\"#\\") == std::string::npos;
    if (plain) return w;
    std::string q = "\"";
    for (char c : w) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

namespace {

bool toNumber(const std::string& s, double& out) {
    // strtod would read an empty string as 0 with `end` on the terminator, and so pass the test
    // below.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // Refuses trailing text such as 5x, as well as inf, nan and overflowing values like 1e999.
    return end && *end == '\0' && std::isfinite(out);
}

using K = ScriptCommand::Kind;

// A value as a message repeats it: in quotes, cut short when long.
std::string quoted(const std::string& s) {
    return "\"" + engine::clippedForMessage(s) + "\"";
}

}  // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
    // Some editors start a UTF-8 file with the mark EF BB BF; it is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

bool parseScriptLine(std::string_view line, int lineNo, std::optional<ScriptCommand>& out,
                     std::string* error) {
    out.reset();
    std::vector<std::string> w;
    std::string why;
    // Returns false so that callers can report and leave in one statement.
    auto fail = [&](const std::string& msg) {
        if (error) *error = "script line " + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    if (!splitScriptLine(line, w, &why)) return fail(why);
    if (w.empty()) return true;  // a blank or comment line
    ScriptCommand c{};
    c.line = lineNo;
    const std::string& cmd = w[0];
    size_t n = w.size() - 1;  // arguments
    // Like number(), this only fills `why`; the caller passes it to fail(). Joined with ||, the
    // count is checked before w[1] is read, and the first problem found is the one reported.
    auto needArgs = [&](size_t k, const char* usage) {
        if (n != k) {
            why = std::string("usage: ") + usage;
            return false;
        }
        return true;
    };
    auto number = [&](const std::string& s, const char* what, double& v) {
        if (!toNumber(s, v)) {
            why = std::string(what) + " must be a number, got " + quoted(s);
            return false;
        }
        return true;
    };
    if (cmd == "wait") {
        if (!needArgs(1, "wait SECONDS") || !number(w[1], "SECONDS", c.number)) return fail(why);
        if (c.number < 0) return fail("SECONDS must not be negative");
        if (c.number > kLongestWait)
            return fail("SECONDS must be at most 86400 (one day); split a longer wait");
        c.kind = K::Wait;
    } else if (cmd == "frames") {
        if (!needArgs(1, "frames N") || !number(w[1], "N", c.number)) return fail(why);
        if (c.number < 0 || c.number != std::floor(c.number))
            return fail("N must be a whole number of frames, 0 or more");
        if (c.number > kMostFrames)
            return fail("N must be at most 5184000 (one day of frames); split a longer wait");
        c.kind = K::Frames;
    } else if (cmd == "tap" || cmd == "press") {
        if (!needArgs(1, cmd == "tap" ? "tap PATH" : "press PATH")) return fail(why);
        c.kind = cmd == "tap" ? K::Tap : K::Press;
        c.args = {w[1]};
    } else if (cmd == "release" || cmd == "back" || cmd == "pause" || cmd == "resume" ||
               cmd == "quit") {
        if (!needArgs(0, cmd.c_str())) return fail(why);
        static const std::map<std::string, K> kinds = {{"release", K::Release},
                                                       {"back", K::Back},
                                                       {"pause", K::Pause},
                                                       {"resume", K::Resume},
                                                       {"quit", K::Quit}};
        c.kind = kinds.at(cmd);
    } else if (cmd == "drag") {
        if (!needArgs(2, "drag PATH PATH")) return fail(why);
        c.kind = K::Drag;
        c.args = {w[1], w[2]};
    } else if (cmd == "clock") {
        if (!needArgs(1, "clock +SECONDS | clock -SECONDS")) return fail(why);
        // strtod would take 60 as well, so the sign is checked on the text: clock 60 is refused,
        // clock +60 accepted.
        if (w[1].empty() || (w[1][0] != '+' && w[1][0] != '-'))
            return fail("clock takes a signed offset like +3600 or -60");
        if (!number(w[1], "the offset", c.number)) return fail(why);
        if (std::abs(c.number) > kLongestClockMove)
            return fail("the offset must be at most 315360000 seconds (ten years) either way");
        c.kind = K::Clock;
    } else if (cmd == "shot") {
        if (!needArgs(1, "shot FILE.png")) return fail(why);
        // The length test also keeps the subtraction from wrapping, and refuses a bare .png with
        // no name before it.
        if (w[1].size() < 5 || w[1].substr(w[1].size() - 4) != ".png")
            return fail("shot writes a .png file");
        c.kind = K::Shot;
        c.args = {w[1]};
    } else if (cmd == "dump") {
        if (n != 1 || (w[1] != "store" && w[1] != "tree"))
            return fail("usage: dump store | dump tree");
        c.kind = w[1] == "store" ? K::DumpStore : K::DumpTree;
    } else if (cmd == "assert") {
        // The text form is tried first so that a wrong argument count gets the shorter usage
        // message of its own.
        if (n >= 1 && w[1] == "text") {
            if (n != 3) return fail("usage: assert text PATH \"expected\"");
            c.kind = K::AssertText;
            c.args = {w[2], w[3]};
        } else if (n == 2 && (w[1] == "active" || w[1] == "inactive")) {
            c.kind = w[1] == "active" ? K::AssertActive : K::AssertInactive;
            c.args = {w[2]};
        } else {
            return fail(
                "usage: assert text PATH \"expected\" | assert active PATH | "
                "assert inactive PATH");
        }
    } else if (cmd == "pointer") {
        if (n != 3 || (w[1] != "down" && w[1] != "move" && w[1] != "up"))
            return fail("usage: pointer down|move|up X Y");
        double x, y;
        if (!number(w[2], "X", x) || !number(w[3], "Y", y)) return fail(why);
        // Checked as doubles, before the narrowing to float below.
        if (std::abs(x) > kFarthestPointer || std::abs(y) > kFarthestPointer)
            return fail("X and Y must be between -100000 and 100000 (canvas units)");
        c.kind = w[1] == "down" ? K::PointerDown : w[1] == "move" ? K::PointerMove : K::PointerUp;
        c.x = static_cast<float>(x);
        c.y = static_cast<float>(y);
    } else if (cmd == "wheel") {
        // The mouse wheel over X Y: NOTCHES > 0 rolls away from the player (up a list).
        if (!needArgs(3, "wheel X Y NOTCHES")) return fail(why);
        double x, y;
        if (!number(w[1], "X", x) || !number(w[2], "Y", y) || !number(w[3], "NOTCHES", c.number))
            return fail(why);
        if (std::abs(x) > kFarthestPointer || std::abs(y) > kFarthestPointer)
            return fail("X and Y must be between -100000 and 100000 (canvas units)");
        if (std::fabs(c.number) > 1000) return fail("NOTCHES must be within -1000..1000");
        c.kind = K::Wheel;
        c.x = static_cast<float>(x);
        c.y = static_cast<float>(y);
    } else {
        return fail("unknown command " + quoted(cmd));
    }
    // Reached only when a branch has accepted the line; after a failure `out` stays empty from the
    // reset above.
    out = std::move(c);
    return true;
}

std::optional<std::vector<ScriptCommand>> parseScript(std::string_view text, std::string* error) {
    std::vector<ScriptCommand> out;
    int lineNo = 0;
    size_t pos = 0;
    // A pos equal to the size still gives a line: empty text is one blank line and yields an empty
    // list, not a failure. For "back" plus a newline, size 5, pos goes 0, 5, 6, so a blank second
    // line is read before the loop ends.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (lineNo == 1) line = withoutByteOrderMark(line);
        std::optional<ScriptCommand> c;
        if (!parseScriptLine(line, lineNo, c, error)) return std::nullopt;
        // Blank and comment lines leave `c` empty but have been counted, so messages keep the line
        // numbers of the file.
        if (c) out.push_back(std::move(*c));
    }
    return out;
}

}  // namespace automation
