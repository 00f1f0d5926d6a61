#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/DateTime.h"
#include "engine/Random.h"
#include "engine/SaveStore.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "records/GameRecords.h"
#include "session/CloudSaveSync.h"
#include "session/SessionClock.h"

namespace content {
struct GameTables;
}
namespace houseads {
class HouseAdService;
}

namespace session {

class Session;

// The game's check of a save's values against its tables (GameRecords::DamagedValues): the
// empty text when they are all ones the game can have, else what is wrong.
using ValueCheck = std::function<std::string(const std::vector<engine::SaveStore::Entry>&)>;
ValueCheck saveValueCheck(const std::vector<Zephyra::UnitSpec>& units,
                          const std::vector<Zephyra::SlotSpec>& slots, int levelCount);

// What a platform hands the session: its services, and how its save and its sound work. Every
// pointer must outlive the session; any may be null where the platform has none.
struct Platform {
    // The platform's services (store aside): audio (null: silent), ads (null: the game's own
    // house adverts), web, urls, pictures, video, notifier, files, appInfo, eventLog, notice,
    // exportSave, importSave. The session adds the random source, the clock and quit.
    engine::Services services;
    // Opens the save once the tables are read, so that it can check a backup it puts in place
    // of a damaged save against them (`check` is empty when there are no tables), and fills in
    // what of `services` needs the save open (the device id kept beside it). Null with a
    // message when the save cannot be used.
    std::function<engine::SaveStore*(const ValueCheck& check, engine::Services& services,
                                     std::string* error)>
        openStore;
    // The end of each frame (`seconds` of game steps so far): the store writes what it holds.
    std::function<void(double seconds)> endFrame;
    // Everything to the save's medium now (pause, quit).
    std::function<void()> flush;
    // A sound for the platform's audio device from its name; null when there is none. Each is
    // made once in the process and shared by every scene.
    std::function<std::shared_ptr<const engine::AudioClip>(const std::string& name)> makeClip;
    // The cloud save's sync, made once the save is open and before the scene writes to it (so
    // its first sync judges the save as the run found it); null, or returning null: no cloud
    // save. The platform says how its save is read, backed up and replaced (the hooks); the
    // session owns the sync and moves it on after each step and on going to the background.
    std::function<std::unique_ptr<CloudSaveSync>(Session& session)> makeCloud;
    // Lets up to `ms` of real time pass for the web client's transfers. Null where the
    // platform cannot wait (the page): the background upload then only leaves, and nothing is
    // sent on the way out.
    std::function<void(int ms)> waitForNetwork;
};

struct Options {
    uint64_t seed = 1;
    engine::DateTime start;     // the wall clock's start
    bool machineClock = false;  // the clock follows the machine's instead of the steps
    // Start as if both tutorials were done (development, tests, the page's tests) ...
    bool skipTutorials = false;
    // ... and, with it, as if the privacy question had been answered yes.
    bool skipConsent = false;
    bool testScene = false;
    std::string adControlUrl;  // the control server's base address instead of the setting
    bool logView = false;      // the service library's on-screen log view
    // Tests may build a scene of their own instead of the game's (no tables, no records).
    std::function<void(engine::Scene&)> sceneBuilder;
};

// One run of the game on any platform: the tables, the save and its records, the scene and the
// house adverts, and the fixed step. A platform's entry point builds its Platform and drives
// this one 1/60 s step at a time, so a run replays exactly.
class Session {
  public:
    static constexpr float kStep = 1.0f / 60.0f;
    // Real time the cloud save's last upload may take on the way out, and the one on going to
    // the background.
    static constexpr double kQuitUploadSeconds = 3.0;
    static constexpr double kBackgroundUploadSeconds = 1.5;

    // Reads and checks every table, opens the save, builds the records (repairing values the
    // game cannot have, with a notice) and loads the scene. Null with a message when a table
    // or the save cannot be used.
    static std::unique_ptr<Session> create(Platform platform, const Options& options,
                                           std::string* error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Scene& scene() { return *scene_; }
    engine::Services& services() { return services_; }
    engine::SaveStore& store() { return *services_.store; }
    SessionClock& clock() { return clock_; }
    // The game's own ad service; null when the platform handed in another.
    houseads::HouseAdService* houseAds() { return houseAds_.get(); }
    // Null in a session whose scene is a test's own.
    Zephyra::GameRecords* records() { return records_.get(); }
    const content::GameTables* tables() const { return tables_.get(); }
    const std::vector<Zephyra::UnitSpec>& unitSpecs() const { return unitSpecs_; }
    const std::vector<Zephyra::SlotSpec>& slotSpecs() const { return slotSpecs_; }
    // The cloud save's sync; null without one (see Platform::makeCloud).
    CloudSaveSync* cloud() { return cloud_.get(); }
    // Whether the start set damaged values back.
    bool repairedAtStart() const { return repairedAtStart_; }

    // One fixed step. While the application is paused the game does not run; only the wall
    // clock moves on (a stepped clock by the step, the machine's by itself). The store's frame
    // ends with it; then the cloud save moves on (a save it takes from the cloud reopens the
    // scene there, outside the frame).
    void step();
    long stepCount() const { return steps_; }
    // Pausing first tells the scene, then writes everything to the save, then puts a changed
    // save up to the cloud (in one request that leaves at once; where the platform can wait,
    // at most 1.5 s for it, since no step may come to carry it on).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    bool quitRequested() const { return quit_; }
    // Posts the notifications that are due by the wall clock. step() does it.
    void pollNotifications();
    // Closes the scene, runs `whileClosed`, makes the records anew from the save when asked
    // (a save replaced meanwhile) and opens the scene again.
    void restartScene(const std::function<void()>& whileClosed = {}, bool freshRecords = false);
    // Puts `entries` in place of the whole save while the scene is closed, runs `written` (the
    // platform writes them to its medium), and opens the scene anew on records made from them.
    // The caller has checked them and kept the save they replace.
    void replaceSave(const std::vector<engine::SaveStore::Entry>& entries,
                     const std::function<void()>& written = {});

  private:
    explicit Session(Platform platform, const Options& options);
    std::string buildRecords();  // the problem, if the records cannot be made
    size_t repairSave();
    void openScene();
    void closeScene();
    void endFrame();

    Platform platform_;
    Options options_;
    engine::SeededRandom random_;
    SessionClock clock_;
    engine::NullAudioDevice silence_;
    std::unique_ptr<Zephyra::GameRecords> records_;
    std::unique_ptr<content::GameTables> tables_;  // read once: every scene load uses them
    std::vector<Zephyra::UnitSpec> unitSpecs_;
    std::vector<Zephyra::SlotSpec> slotSpecs_;
    std::unique_ptr<houseads::HouseAdService> houseAds_;  // when the platform hands in none
    engine::Services services_;
    std::unique_ptr<engine::Scene> scene_;
    // After the services: its requests go through their web client.
    std::unique_ptr<CloudSaveSync> cloud_;
    std::function<void(engine::Scene&)> builder_;
    long steps_ = 0;
    bool paused_ = false;
    bool quit_ = false;
    bool repairedAtStart_ = false;
};

}  // namespace session
