/*
 * Turns the command line into an Options value, and holds the help text and the rule for the
 * default save folder. parseOptions walks the arguments once, left to right, stores values as it
 * meets them, and stops at the first bad one with a message. Rules that involve several options
 * wait until the walk is over, so the order in which they were typed does not matter.
 */
#include "app/Options.h"

#include <cstdlib>

#include "content/ServiceSettings.h"
#include "engine/MessageText.h"

namespace app {

// The neighbouring literals join into one string, so each printed line needs its own \n; the
// `drag` line is split in two in the source but prints as one. The text is not built from the
// parser: a new option in parseOptions, a changed limit or a changed default such as 540x960 in
// Options must be written here too.
std::string usageText() {
    return "Usage: zephyra [options]\n"
           "\n"
           "Zephyra, an idle merge game with kites.\n"
           "\n"
           "Options:\n"
           "  --help                 show this text and exit\n"
           "  --headless             run with no window and no audio, one step per frame, as fast\n"
           "                         as the machine allows (for scripts and tests)\n"
           "  --save-dir DIR         keep the save in DIR instead of the player's data folder\n"
           "  --seed N               seed of the random source (replays draw the same numbers)\n"
           "  --now \"YYYY-MM-DD HH:MM:SS\"\n"
           "                         start the wall clock at this local time; headless it then\n"
           "                         advances with the game's steps, in a window with the\n"
           "                         machine's clock\n"
           "  --frames N             stop after N steps of 1/60 s\n"
           "  --script FILE          run an automation script (commands below)\n"
           "  --script -             with --headless: read the script from standard input, each\n"
           "                         line as it arrives; the game steps only while a command\n"
           "                         runs, and every dump's answer is flushed and ends with an\n"
           "                         empty line, so another program can play live\n"
           "  --record FILE          window mode: write what the player does as a script\n"
           "  --skip-tutorials       start as if both tutorials were done (development, tests)\n"
           "  --test-scene           open the test scene instead of the game\n"
           "  --window WxH           window size in window mode (default 540x960)\n"
           "  --event-log FILE       append the game's event and screen reports to FILE, one\n"
           "                         JSON object a line\n"
           "  --ad-control URL       ask this ad-control server (http:// or https:// base\n"
           "                         address) instead of the one in data/services.json\n"
           "  --log-view             show the service library's log view and its LOG button\n"
           "\n"
           "Save tools (each runs instead of the game; never while the game runs on the save):\n"
           "  --list-backups         list the save's backups, newest first, and whether each is\n"
           "                         good\n"
           "  --restore NAME         put the backup NAME in place of the save (the save is\n"
           "                         backed up first)\n"
           "  --export FILE          write the save as a save code to FILE\n"
           "  --import FILE          replace the save with the save code in FILE, after checking\n"
           "                         it (the save is backed up first)\n"
           "  --cloud URL            the cloud save service (http:// or https:// base address)\n"
           "                         instead of the one in data/services.json; also for a run\n"
           "  --cloud-on             turn cloud save on for this save and upload it\n"
           "  --cloud-link           print a code that links another device (valid 10 minutes)\n"
           "  --cloud-join CODE      link this save to the account of CODE and take its save\n"
           "                         (the save is backed up first)\n"
           "  --cloud-status         say whether this save is linked, when it last synced and\n"
           "                         which devices share it\n"
           "\n"
           "Script commands (one a line; '#' starts a comment; put a word with spaces in double\n"
           "quotes, with \\\" and \\\\ inside them):\n"
           "  wait SECONDS           let game time run (0 to 86400)\n"
           "  frames N               let N steps of 1/60 s run (0 to 5184000)\n"
           "  tap PATH               press and release on the object's centre\n"
           "  press PATH             press on the object's centre and hold\n"
           "  release                let go where the pointer last was\n"
           "  drag PATH PATH         press on the first, move in small steps, release on the "
           "second\n"
           "  pointer down|move|up X Y\n"
           "                         a raw pointer event at canvas point X Y (1080 x 1920)\n"
           "  wheel X Y NOTCHES      the mouse wheel over canvas point X Y (NOTCHES > 0 rolls\n"
           "                         a list up; -1000 to 1000)\n"
           "  back                   the back key (Escape)\n"
           "  pause                  the game goes to the background (game time stops)\n"
           "  resume                 the game comes back\n"
           "  clock +SECONDS         move the wall clock on (or back with -SECONDS); at most ten\n"
           "                         years either way\n"
           "  shot FILE.png          write a picture of the screen\n"
           "  dump store             print every saved key as one JSON object a line\n"
           "  dump tree              print the names of the active objects, indented by depth\n"
           "  assert text PATH \"TEXT\"\n"
           "                         stop with exit code 1 unless the object shows TEXT\n"
           "  assert active PATH     stop with exit code 1 unless the object is shown\n"
           "  assert inactive PATH   stop with exit code 1 if the object is shown\n"
           "  quit                   end the run here\n"
           "\n"
           "PATH names one object: its name (\"Button_Confirm\"), or its name after those of\n"
           "its parent, that one's parent and so on, joined by '/' (\"GridSlot - (1)/Unit\").\n"
           "It must match exactly one object; tap, press, drag and assert text look only at\n"
           "active ones.\n"
           "\n"
           "Exit codes: 0 the script ran to its end or quit; 1 an assert failed; 2 a bad option,\n"
           "script line or PATH; 3 the game could not start.\n";
}

// Only works out the path and creates nothing. A variable that is set but empty counts as unset:
// with XDG_DATA_HOME empty and HOME=/home/me the result is /home/me/.local/share/zephyra.
// sessionConfig and runSaveTool both fall back to it when no --save-dir is given, so the game and
// the tools find the same save.
std::string defaultSaveDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zephyra";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/zephyra";
    // Relative, so with neither variable set the save belongs to the folder the program was
    // started from.
    return "zephyra-save";
}

namespace {
// A value as a message repeats it: in quotes, cut short when long.
std::string quoted(const std::string& s) {
    return "\"" + engine::clippedForMessage(s) + "\"";
}

// Takes digits alone: a sign, a space or a decimal point fails, leading zeros do not. `out` is
// written only on success.
bool parseUnsigned(const std::string& s, uint64_t& out) {
    // Nineteen digits fit whatever they are: 9999999999999999999 is below the uint64_t maximum
    // 18446744073709551615, so the sum below cannot overflow.
    if (s.empty() || s.size() > 19) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        // For "540" v runs 5, 54, 540.
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}
}  // namespace

// `args` must not hold the program's name, since the first entry is already read as an option.
// When an option is given twice the later value wins; --help does not end the walk, so a bad
// option after it still fails. `error` may be null.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto fail = [&](const std::string& msg) -> std::optional<Options> {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // A reference to the option's own text: it still names the option after `value` has moved
        // i on.
        const std::string& a = args[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it as
        // an option. It is taken as it stands, even when it starts with a dash, which is what lets
        // `--script -` through. With no argument left it returns false and leaves `out` alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // New for each option, so a missing value is quoted as "" and not as the value of an
        // earlier option.
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--skip-tutorials") {
            o.skipTutorials = true;
        } else if (a == "--log-view") {
            o.logView = true;
        } else if (a == "--event-log") {
            // An empty text means "not given" in this field, so an empty value is refused here;
            // otherwise the option would be dropped without a word. The other file, folder and
            // name options do the same.
            if (!value(o.eventLog) || o.eventLog.empty()) return fail("--event-log needs a file");
        } else if (a == "--ad-control") {
            if (!value(v) || !content::webAddress(v))
                return fail("--ad-control needs an http:// or https:// address, got \"" + v + "\"");
            o.adControl = v.back() == '/' ? v : v + "/";
        } else if (a == "--test-scene") {
            o.testScene = true;
        } else if (a == "--save-dir") {
            if (!value(o.saveDir) || o.saveDir.empty()) return fail("--save-dir needs a folder");
        } else if (a == "--seed") {
            uint64_t s;
            if (!value(v) || !parseUnsigned(v, s))
                return fail("--seed needs a whole number, got " + quoted(v));
            o.seed = s;
        } else if (a == "--now") {
            if (!value(v)) return fail("--now needs a time \"YYYY-MM-DD HH:MM:SS\"");
            o.now = engine::DateTime::parse(v);
            if (!o.now)
                return fail("--now: " + quoted(v) + " is not a time \"YYYY-MM-DD HH:MM:SS\"");
        } else if (a == "--frames") {
            uint64_t n;
            // The cap of 1000000000 also keeps the cast below in range where long has 32 bits (at
            // most 2147483647).
            if (!value(v) || !parseUnsigned(v, n) || n > 1000000000ULL)
                return fail("--frames needs a whole number, got " + quoted(v));
            o.frames = static_cast<long>(n);
        } else if (a == "--script") {
            if (!value(o.script) || o.script.empty())
                return fail("--script needs a file (or - for standard input)");
        } else if (a == "--record") {
            if (!value(o.record) || o.record.empty()) return fail("--record needs a file");
        } else if (a == "--window") {
            uint64_t w = 0, h = 0;
            // npos covers two cases: no value at all, and a value without an x.
            size_t x = std::string::npos;
            if (value(v)) x = v.find('x');
            // For "540x960" x is 3, so "540" and "960" are parsed; "540x960x2" fails because
            // "960x2" is not all digits. Both sides must lie in 100 to 10000, ends included, so
            // the casts to int lose nothing.
            if (x == std::string::npos || !parseUnsigned(v.substr(0, x), w) ||
                !parseUnsigned(v.substr(x + 1), h) || w < 100 || h < 100 || w > 10000 || h > 10000)
                return fail("--window needs a size like 540x960, got " + quoted(v));
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else if (a == "--list-backups") {
            o.listBackups = true;
        } else if (a == "--restore") {
            if (!value(o.restore) || o.restore.empty())
                return fail("--restore needs a backup's name");
        } else if (a == "--export") {
            if (!value(o.exportFile) || o.exportFile.empty()) return fail("--export needs a file");
        } else if (a == "--import") {
            if (!value(o.importFile) || o.importFile.empty()) return fail("--import needs a file");
        } else if (a == "--cloud") {
            if (!value(v) || (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0))
                return fail("--cloud needs an http:// or https:// address, got " + quoted(v));
            // The stored base ends in a slash: a value ending in "/api" is kept with "/api/".
            // back() needs a text that is not empty, which the prefix test has made sure of.
            o.cloudUrl = v.back() == '/' ? v : v + "/";
        } else if (a == "--cloud-on") {
            o.cloudOn = true;
        } else if (a == "--cloud-link") {
            o.cloudLink = true;
        } else if (a == "--cloud-status") {
            o.cloudStatus = true;
        } else if (a == "--cloud-join") {
            if (!value(o.cloudJoin) || o.cloudJoin.empty()) return fail("--cloud-join needs a code");
        } else {
            // There are no positional arguments, so a stray word ends here as well.
            return fail("unknown option " + quoted(a) + " (see --help)");
        }
    }
    if (o.headless && !o.record.empty()) return fail("--record needs window mode (no --headless)");
    // The window cannot stop its frames to wait for the next line.
    if (!o.headless && o.script == kScriptFromInput)
        return fail("--script - (standard input) needs --headless");
    // Each bool counts as 0 or 1 and + binds tighter than >, so the sum is the number of these
    // four tools asked for: --restore with --export gives 0 + 1 + 1 + 0 = 2 and is refused.
    if (o.listBackups + !o.restore.empty() + !o.exportFile.empty() + !o.importFile.empty() > 1)
        return fail("use one of --list-backups, --restore, --export and --import at a time");
    return o;
}

}  // namespace app
