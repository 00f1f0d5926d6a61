#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SessionClock.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "records/GameRecords.h"

namespace content {
struct GameTables;
}

namespace app {

class HouseAdService;

// One run of the game: the platform services, the scene and the fixed-step clock. The window
// and the headless runner both drive the game through this, one 1/60 s step at a time, so a
// session replays exactly.
class GameSession {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    struct Config {
        std::string saveDir;        // SQLite save in this folder
        bool inMemoryStore = false; // tests: no file at all
        uint64_t seed = 1;
        engine::DateTime start;     // the wall clock's start
        // The wall clock follows the machine's (the window) instead of the steps (headless,
        // tests): it starts at `start` either way.
        bool machineClock = false;
        bool skipTutorials = false;
        bool testScene = false;
        engine::AudioDevice* audio = nullptr;  // null: silent
        // The advertising service; null: the game's own house adverts. Tests hand in a scripted
        // one.
        engine::AdService* ads = nullptr;
        // Desktop notifications and the opener of outside addresses; null: none (headless runs
        // post nothing and open nothing). The window hands in the desktop's, tests fakes.
        engine::Notifier* notifier = nullptr;
        engine::UrlOpener* urls = nullptr;
        // Tests may build a scene of their own instead of the game's.
        std::function<void(engine::Scene&)> sceneBuilder;
    };

    // Opens the save and loads the scene. Null with a message when the save cannot be used.
    static std::unique_ptr<GameSession> create(const Config& config, std::string* error);
    ~GameSession();

    engine::Scene& scene() { return *scene_; }
    engine::Services& services() { return services_; }
    engine::SaveStore& store() { return *store_; }
    SessionClock& clock() { return clock_; }
    // The game's own ad service; null when the config handed in another.
    HouseAdService* houseAds() { return houseAds_.get(); }
    // Null in a test session that builds a scene of its own.
    Zephyra::GameRecords* records() { return records_.get(); }

    // One fixed step. While the application is paused the game does not run; only the wall
    // clock moves on (a stepped clock by the step, the machine's by itself).
    void step();
    long stepCount() const { return steps_; }
    void setPaused(bool paused);
    // Posts the notifications that are due by the wall clock. step() does it; a loop that stops
    // stepping while the application is in the background calls this instead.
    void pollNotifications();
    bool paused() const { return paused_; }
    bool quitRequested() const { return quit_; }

    // Closes the scene, runs `whileClosed` (tests change the save there, as between two runs)
    // and opens the scene anew on the same save and records.
    void restartScene(const std::function<void()>& whileClosed = {});

    // Problems the player must hear of (a save that failed, say), oldest first.
    std::vector<std::string> takeNotices();

private:
    explicit GameSession(const Config& c);
    Config config_;
    engine::SeededRandom random_;
    SessionClock clock_;
    engine::NullAudioDevice silence_;
    // Before the store: a store that closes with unsaved writes still reports it here.
    std::vector<std::string> notices_;
    std::unique_ptr<engine::SaveStore> store_;
    std::unique_ptr<Zephyra::GameRecords> records_;  // after the store: they write to it
    std::unique_ptr<content::GameTables> tables_;     // read once: every scene load uses them
    std::unique_ptr<engine::FileStore> files_;
    std::unique_ptr<HouseAdService> houseAds_;  // when the config hands in no ad service
    engine::Services services_;
    std::unique_ptr<engine::Scene> scene_;
    std::function<void(engine::Scene&)> builder_;
    void openScene();
    long steps_ = 0;
    bool paused_ = false;
    bool quit_ = false;
};

}  // namespace app
