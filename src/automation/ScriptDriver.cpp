/*
 * Plays scripted commands against a game session, prints its store and object tree, and writes
 * player input back out in the same command language. Control runs through advance(): it spends
 * queued input first, then pending wait steps, then fetches the next command and hands it to
 * execute(). A command either acts at once or queues work, so one command may last many steps and
 * several may run within one. Object names become pointer positions through resolvePath() when a
 * command starts. The recorder relies on the driver's timing: each replayed input event uses up
 * one step, and "frames" lines fill the gaps between events.
 */
#include "automation/ScriptDriver.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/Graphic.h"
#include "engine/MessageText.h"

namespace automation {
namespace {

// Leaves at least one part whatever the input, so callers may use parts.back(). Stray slashes show
// up as empty parts: "A//B" gives "A", "" and "B", which resolvePath() rejects.
void splitPath(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    size_t b = 0;
    while (true) {
        size_t s = path.find('/', b);
        parts.push_back(path.substr(b, s == std::string::npos ? std::string::npos : s - b));
        if (s == std::string::npos) break;
        b = s + 1;
    }
}

// Walks the subtree depth first and adds every object whose own name is the last part and whose
// nearest parents carry the earlier parts. Whatever lies above the first named parent is free, so
// "A/B" finds B under A at any depth.
void collect(engine::GameObject* o, const std::vector<std::string>& parts, bool activeOnly,
             std::vector<engine::GameObject*>& hits) {
    // Skipping the whole subtree loses nothing, since no object below an inactive one is active in
    // the hierarchy.
    if (activeOnly && !o->activeInHierarchy()) return;
    if (o->name() == parts.back()) {
        engine::GameObject* p = o;
        bool ok = true;
        // Climbs one parent for each earlier part, from the last but one down to index 0. With a
        // single part the loop does not run and the name alone decides.
        for (size_t i = parts.size() - 1; i-- > 0;) {
            p = p->parent();
            if (!p || p->name() != parts[i]) {
                ok = false;
                break;
            }
        }
        if (ok) hits.push_back(o);
    }
    // The search goes on below a match too, because a child may bear the same name and then makes
    // the path ambiguous.
    for (engine::GameObject* c : o->children()) collect(c, parts, activeOnly, hits);
}

std::string jsonString(const std::string& s) {
    std::string o = "\"";
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative, pass
    // the c < 0x20 test and be escaped. As it is they go through unchanged, which keeps UTF-8 text
    // intact.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                o += "\\\"";
                break;
            case '\\':
                o += "\\\\";
                break;
            case '\n':
                o += "\\n";
                break;
            case '\r':
                o += "\\r";
                break;
            case '\t':
                o += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", c);
                    o += b;
                } else {
                    o += static_cast<char>(c);
                }
        }
    }
    return o + "\"";
}

std::string floatText(float f) {
    // JSON has no number for NaN or the infinities, so these are written as strings.
    if (!std::isfinite(f))
        return jsonString(std::isnan(f) ? "NaN" : (f > 0 ? "Infinity" : "-Infinity"));
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(f));  // reads back to the same float
    return b;
}

void dumpNode(engine::GameObject* o, int depth, std::ostream& out) {
    // An inactive object hides its children as well, so the indentation never skips a level.
    if (!o->activeInHierarchy()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o->name() << "\n";
    for (engine::GameObject* c : o->children()) dumpNode(c, depth + 1, out);
}

// A value as a message repeats it: in quotes, cut short when long.
std::string quoted(const std::string& s) {
    return "\"" + engine::clippedForMessage(s) + "\"";
}

// A word for a POSIX shell command line: in single quotes unless plainly safe.
std::string shellWord(const std::string& w) {
    // The emptiness test is needed because find_first_not_of also returns npos for an empty word,
    // which must be written as '' to remain an argument.
    bool plain = !w.empty() && w.find_first_not_of(
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789/._-+=:,@%") == std::string::npos;
    if (plain) return w;
    std::string q = "'";
    // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Fixed to three decimals, so 1.5 gives 1.500. The recorder uses it for wheel notches as well as
// for seconds.
std::string fmtSeconds(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", s);
    return b;
}

}  // namespace

// Gathers every match under all roots before deciding, since a path that fits two objects is an
// error rather than a choice of the first. With activeOnly, inactive namesakes do not count as
// matches. `error` may be null, and it is left untouched on success.
engine::GameObject* resolvePath(engine::Scene& scene, const std::string& path, bool activeOnly,
                                std::string* error) {
    std::vector<std::string> parts;
    splitPath(path, parts);
    for (auto& p : parts)
        if (p.empty()) {
            if (error) *error = "PATH " + quoted(path) + " has an empty name";
            return nullptr;
        }
    std::vector<engine::GameObject*> hits;
    for (engine::GameObject* r : scene.roots()) collect(r, parts, activeOnly, hits);
    const char* which = activeOnly ? "active object" : "object";
    if (hits.size() == 1) return hits[0];
    if (error)
        *error = hits.empty() ? "PATH " + quoted(path) + " matches no " + which
                              : "PATH " + quoted(path) + " matches " + std::to_string(hits.size()) +
                                    " " + which + "s; name a parent too (" +
                                    quoted("Parent/" + parts.back()) + ")";
    return nullptr;
}

// Keeps the order in which the store lists its entries. The kind is written beside the value
// because an int and a float such as 3 would otherwise look alike.
void dumpStore(const engine::SaveStore& store, std::ostream& out) {
    for (const auto& e : store.entries()) {
        out << "{\"key\":" << jsonString(e.key) << ",\"kind\":";
        switch (e.kind) {
            case engine::ValueKind::Int:
                out << "\"int\",\"value\":" << e.i;
                break;
            case engine::ValueKind::Float:
                out << "\"float\",\"value\":" << floatText(e.f);
                break;
            case engine::ValueKind::String:
                out << "\"string\",\"value\":" << jsonString(e.s);
                break;
        }
        out << "}\n";
    }
}

void dumpTree(engine::Scene& scene, std::ostream& out) {
    for (engine::GameObject* r : scene.roots()) dumpNode(r, 0, out);
}

// Leaves lines_ empty, which is how the other methods tell a prepared command list from a live
// script.
ScriptDriver::ScriptDriver(ScriptTarget& session, std::vector<ScriptCommand> commands,
                           std::ostream& out, std::ostream& err, ShotFn shot)
    : session_(session),
      commands_(std::move(commands)),
      out_(out),
      err_(err),
      shot_(std::move(shot)) {}

ScriptDriver::ScriptDriver(ScriptTarget& session, LineSource lines, std::ostream& out,
                           std::ostream& err, ShotFn shot)
    : session_(session), out_(out), err_(err), shot_(std::move(shot)), lines_(std::move(lines)) {}

// Blocks in lines_ until a command arrives. Lines that parse to no command are passed over but
// still counted, so line numbers in messages match the input. The end of input returns false with
// exit_ unchanged, while a bad line returns false with exit_ set to 2; advance() tells the two
// apart by that code.
bool ScriptDriver::readLive() {
    std::string line;
    while (lines_(line)) {
        ++liveLine_;
        std::string_view text = line;
        // A byte order mark can only stand at the very start of the input, so later lines are
        // parsed as they are.
        if (liveLine_ == 1) text = withoutByteOrderMark(text);
        std::optional<ScriptCommand> c;
        std::string why;
        if (!parseScriptLine(text, liveLine_, c, &why)) {
            err_ << why << "\n";
            // Flushed at once so that a program feeding the script sees the reason without waiting
            // for the stream to close.
            err_.flush();
            exit_ = 2;
            return false;
        }
        if (c) {
            live_ = std::move(*c);
            return true;
        }
    }
    return false;
}

// Returns false in every case, so a caller can report and give up in one statement. The code set
// here is what exitCode() gives afterwards.
bool ScriptDriver::fail(const ScriptCommand& c, int code, const std::string& msg) {
    err_ << "script line " << c.line << ": " << msg << "\n";
    exit_ = code;
    return false;
}

// Looks among active objects only. The centre is rounded to whole canvas units, so 100.4 becomes
// 100.
bool ScriptDriver::centreOf(const ScriptCommand& c, const std::string& path, engine::Vec2& out) {
    std::string why;
    engine::GameObject* o = resolvePath(session_.scene(), path, true, &why);
    if (!o) return fail(c, 2, why);
    engine::Vec2 p = o->rect().canvasCenter();
    out = {std::round(p.x), std::round(p.y)};
    return true;
}

// Each pass of the loop does the first thing that applies, and the order is what keeps a command's
// input and waits ahead of the next command. Commands that queue nothing and wait for nothing run
// on in the same call.
ScriptDriver::Status ScriptDriver::advance() {
    while (true) {
        // Once finished, further calls give the same answer again and run nothing.
        if (finished_) return exit_ == 0 ? Status::Done : Status::Failed;
        if (!ops_.empty()) {
            // The operation is taken off the queue before it runs, and only one runs per call, so
            // a tap's press and release fall in two successive steps.
            auto op = std::move(ops_.front());
            ops_.pop_front();
            op();
            return Status::Step;
        }
        if (waitSteps_ > 0) {
            --waitSteps_;
            return Status::Step;
        }
        // quit_ is tested first so that a live script does not wait for another line after
        // quitting.
        if (quit_ || (lines_ ? !readLive() : next_ >= commands_.size())) {
            finished_ = true;
            continue;
        }
        // For a live script this refers to live_, which the next readLive() overwrites. Queued
        // operations therefore capture values and never this reference.
        const ScriptCommand& c = lines_ ? live_ : commands_[next_++];
        if (!execute(c)) {
            finished_ = true;
            return Status::Failed;
        }
    }
}

// Runs only when the queue and the wait count are both empty, so it sees the results of all
// earlier commands. Input is queued for later steps; pauses, clock changes, dumps, shots and
// asserts take effect immediately.
bool ScriptDriver::execute(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    engine::Scene& scene = session_.scene();
    auto pointer = [this](InputEvent::Kind k, engine::Vec2 p) {
        // The scene is asked for when the operation runs, not when it is queued, because an
        // earlier step may have replaced it.
        ops_.push_back([this, k, p] {
            lastPointer_ = p;
            applyInput(session_.scene(), {k, p});
        });
    };
    switch (c.kind) {
        case K::Wait:
            // Seconds become the nearest whole number of steps: 0.5 at 60 steps a second gives 30.
            // A result of zero lets the next command run without a step.
            waitSteps_ = std::lround(c.number / ScriptTarget::kStep);
            return true;
        case K::Frames:
            waitSteps_ = std::lround(c.number);
            return true;
        case K::Tap:
        case K::Press: {
            engine::Vec2 p;
            if (!centreOf(c, c.args[0], p)) return false;
            pointer(InputEvent::Kind::Down, p);
            if (c.kind == K::Tap) pointer(InputEvent::Kind::Up, p);
            return true;
        }
        case K::Release:
            // Earlier operations have already run by now, so lastPointer_ is where the pointer
            // really was last.
            pointer(InputEvent::Kind::Up, lastPointer_);
            return true;
        case K::Drag: {
            engine::Vec2 a, b;
            // Both ends are resolved before anything is queued, so a bad second path does not
            // leave the pointer pressed.
            if (!centreOf(c, c.args[0], a) || !centreOf(c, c.args[1], b)) return false;
            pointer(InputEvent::Kind::Down, a);
            float d = engine::distance(a, b);
            // Rounding the count down keeps each move at kDragStep or longer: 100 units give 5
            // moves of 20, and 50 units give 2 of 25. A drag shorter than 20 still gets one move,
            // which goes straight to the end.
            int n = std::max(1, static_cast<int>(std::floor(d / kDragStep)));
            for (int k = 1; k <= n; ++k) {
                engine::Vec2 p = engine::lerp(a, b, static_cast<float>(k) / static_cast<float>(n));
                pointer(InputEvent::Kind::Move, {std::round(p.x), std::round(p.y)});
            }
            pointer(InputEvent::Kind::Up, b);
            return true;
        }
        case K::Back:
            ops_.push_back([this] { applyInput(session_.scene(), {InputEvent::Kind::Back, {}}); });
            return true;
        case K::Pause:
            session_.setPaused(true);
            return true;
        case K::Resume:
            session_.setPaused(false);
            return true;
        case K::Clock:
            session_.advanceClock(c.number);
            return true;
        case K::Shot: {
            std::string why;
            if (!shot_) return fail(c, 2, "screenshots are not available in this run");
            if (!shot_(c.args[0], &why))
                return fail(c, 2, "shot " + engine::clippedForMessage(c.args[0]) + ": " + why);
            return true;
        }
        case K::DumpStore:
        case K::DumpTree:
            if (c.kind == K::DumpStore)
                dumpStore(session_.store(), out_);
            else
                dumpTree(scene, out_);
            // The empty line marks the end of the answer for a program reading along; a prepared
            // script's output goes without it.
            if (lines_) out_ << "\n";
            out_.flush();
            return true;
        case K::AssertText: {
            std::string why;
            engine::GameObject* o = resolvePath(scene, c.args[0], true, &why);
            if (!o) return fail(c, 2, why);
            // Text on the object itself wins over text on a child, so a path may name a button
            // rather than its label.
            auto* t = o->getComponent<engine::Text>();
            if (!t) t = o->getComponentInChildren<engine::Text>();
            if (!t) return fail(c, 2, quoted(c.args[0]) + " has no text");
            if (t->text != c.args[1])
                return fail(c, 1,
                            "assert text " + engine::clippedForMessage(c.args[0]) + ": expected " +
                                quoted(c.args[1]) + ", shows " + quoted(t->text));
            return true;
        }
        case K::AssertActive:
        case K::AssertInactive: {
            std::string why;
            // Searches inactive objects too, or an inactive one could never be found. Hidden
            // namesakes therefore count here and may make a path ambiguous that works for a tap.
            engine::GameObject* o = resolvePath(scene, c.args[0], false, &why);
            if (!o) return fail(c, 2, why);
            bool want = c.kind == K::AssertActive;
            if (o->activeInHierarchy() != want)
                return fail(c, 1,
                            "assert " + std::string(want ? "active " : "inactive ") +
                                engine::clippedForMessage(c.args[0]) + ": it is " +
                                (want ? "inactive" : "active"));
            return true;
        }
        case K::Quit:
            quit_ = true;
            return true;
        case K::PointerDown:
            pointer(InputEvent::Kind::Down, {c.x, c.y});
            return true;
        case K::PointerMove:
            pointer(InputEvent::Kind::Move, {c.x, c.y});
            return true;
        case K::PointerUp:
            pointer(InputEvent::Kind::Up, {c.x, c.y});
            return true;
        case K::Wheel: {
            const InputEvent e{InputEvent::Kind::Wheel, {c.x, c.y}, static_cast<float>(c.number)};
            ops_.push_back([this, e] { applyInput(session_.scene(), e); });
            return true;
        }
    }
    return true;
}

// Each line starts with # so that the recording stays a valid script, and both paths go through
// shellWord() so the command can be pasted into a shell.
void ScriptRecorder::header(const RecordedRun& config, const std::string& path) {
    out_ << "# Recorded by zephyra on the save in " << shellWord(config.saveDir) << ".\n"
         << "# Replay it on a copy of that save as it was when the recording started (in a\n"
         << "# folder COPY) with:\n"
         << "#   zephyra --headless --save-dir COPY --seed " << config.seed << " --now \""
         << config.start.toString() << "\"" << (config.skipTutorials ? " --skip-tutorials" : "")
         << (config.testScene ? " --test-scene" : "") << " --script " << shellWord(path) << "\n";
}

// Must run before any line whose place in time matters, or the idle steps counted so far would be
// replayed after it.
void ScriptRecorder::flushFrames() {
    if (idle_ > 0) out_ << "frames " << idle_ << "\n";
    idle_ = 0;
}

void ScriptRecorder::step(const std::optional<InputEvent>& e) {
    // Idle steps are only counted. Three of them followed by a press give "frames 3" and then
    // "pointer down"; the press step is not counted, because replaying the press takes a step of
    // its own.
    if (!e) {
        ++idle_;
        return;
    }
    flushFrames();
    auto xy = [&] {
        return std::to_string(static_cast<long>(e->pos.x)) + " " +
               std::to_string(static_cast<long>(e->pos.y));
    };
    switch (e->kind) {
        case InputEvent::Kind::Down:
            out_ << "pointer down " << xy() << "\n";
            break;
        case InputEvent::Kind::Move:
            out_ << "pointer move " << xy() << "\n";
            break;
        case InputEvent::Kind::Up:
            out_ << "pointer up " << xy() << "\n";
            break;
        case InputEvent::Kind::Back:
            out_ << "back\n";
            break;
        case InputEvent::Kind::Wheel:
            out_ << "wheel " << xy() << " " << fmtSeconds(e->notches) << "\n";
            break;
    }
}

void ScriptRecorder::pause() {
    flushFrames();
    out_ << "pause\n";
}

void ScriptRecorder::resume(double seconds) {
    // The clock moves before the game resumes, so the game already sees the later time when it
    // wakes.
    if (seconds > 0) out_ << "clock +" << fmtSeconds(seconds) << "\n";
    out_ << "resume\n";
}

void ScriptRecorder::finish() {
    // Idle steps after the last event would otherwise be missing and the replay would end early.
    flushFrames();
    out_.flush();
}

}  // namespace automation
