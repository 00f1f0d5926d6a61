#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "automation/InputQueue.h"
#include "automation/Script.h"
#include "automation/ScriptTarget.h"
#include "engine/DateTime.h"
#include "engine/SaveStore.h"

namespace automation {

// Finds the one object a script PATH names: an object name, or a tail of names joined by '/'
// ("Item_UnitStore 7/BuyItem_Unit"). Null with a message when none or several match.
engine::GameObject* resolvePath(engine::Scene& scene, const std::string& path, bool activeOnly,
                                std::string* error);

// Every key of the store as one JSON object per line, sorted by key.
void dumpStore(const engine::SaveStore& store, std::ostream& out);
// The active objects, indented by depth.
void dumpTree(engine::Scene& scene, std::ostream& out);

// Plays a script against a session, one game step at a time, so the same driver serves the
// headless runner (as fast as it can) and the window (in real time).
class ScriptDriver {
  public:
    using ShotFn = std::function<bool(const std::string& path, std::string* error)>;
    // Gives the next line of a script read as it arrives; false at the end of the input.
    using LineSource = std::function<bool(std::string& line)>;
    enum class Status { Step, Done, Failed };

    ScriptDriver(ScriptTarget& session, std::vector<ScriptCommand> commands, std::ostream& out,
                 std::ostream& err, ShotFn shot);
    // A live script: each line is read when the one before has run, so that another program can
    // send a command, read what it prints and decide the next. Every dump's answer is flushed
    // and ends with an empty line, so the reader knows where it stops. The game does not step
    // while the driver waits for a line.
    ScriptDriver(ScriptTarget& session, LineSource lines, std::ostream& out, std::ostream& err,
                 ShotFn shot);

    // Runs commands up to the next game step. Step: the caller steps the session once and calls
    // again. Done: the script ended or quit. Failed: see exitCode() and the message on `err`.
    Status advance();
    // 0: ran to its end or quit; 1: an assert failed; 2: a bad command or PATH.
    int exitCode() const { return exit_; }
    bool quitRequested() const { return quit_; }

    // Steps of a drag move at least this far per frame (canvas units).
    static constexpr float kDragStep = 20;

  private:
    bool execute(const ScriptCommand& c);  // false: failed
    bool fail(const ScriptCommand& c, int code, const std::string& msg);
    bool centreOf(const ScriptCommand& c, const std::string& path, engine::Vec2& out);
    // The next command of a live script into live_; false at the end or on a bad line.
    bool readLive();

    ScriptTarget& session_;
    std::vector<ScriptCommand> commands_;
    std::ostream& out_;
    std::ostream& err_;
    ShotFn shot_;
    size_t next_ = 0;
    LineSource lines_;  // set for a live script
    ScriptCommand live_{};
    int liveLine_ = 0;
    std::deque<std::function<void()>> ops_;  // one per step
    long waitSteps_ = 0;
    engine::Vec2 lastPointer_{540, 960};
    int exit_ = 0;
    bool quit_ = false;
    bool finished_ = false;
};

// What a replay must repeat of the run a recording was made in.
struct RecordedRun {
    std::string saveDir;
    uint64_t seed = 1;
    engine::DateTime start;
    bool skipTutorials = false;
    bool testScene = false;
};

// Writes what the player does as a script in the automation language.
class ScriptRecorder {
  public:
    explicit ScriptRecorder(std::ostream& out) : out_(out) {}
    // The comment lines that open a recording: the command that replays it, with every setting
    // that changes what the game shows (`path` is where the recording is written).
    void header(const RecordedRun& run, const std::string& path);
    // Call once per step with the event applied in that step, if any.
    void step(const std::optional<InputEvent>& e);
    void pause();
    // The wall clock moved `seconds` while the game was in the background.
    void resume(double seconds);
    void finish();

  private:
    void flushFrames();
    std::ostream& out_;
    long idle_ = 0;
};

}  // namespace automation
