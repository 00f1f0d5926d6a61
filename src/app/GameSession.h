#pragma once
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/ScriptTarget.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "records/GameRecords.h"
#include "records/SqliteSaveStore.h"
#include "session/Session.h"
#include "session/SessionClock.h"

namespace content {
struct GameTables;
}
namespace houseads {
class HouseAdService;
}

namespace app {

class BackupWorker;

// The game's check of a save's values against its tables (GameRecords::DamagedValues): what a
// backup must pass to be restored, and a save code to be imported.
records::SqliteSaveStore::ValueCheck saveValueCheck(const std::vector<Zephyra::UnitSpec>& units,
                                                    const std::vector<Zephyra::SlotSpec>& slots,
                                                    int levelCount);

// The folder the promotion videos are kept in: a folder of its own below the save folder, so the
// cache never holds (and never removes) one of the save's files.
std::string promotionFolder(const std::string& saveDir);

// Why an import would refuse `code`, the save code of `entries` (empty if it would take it): it
// is longer than an import reads, holds no game, or holds a value `check` refuses. The game and
// the save tools hand out no code they could not take back. A reason for the player.
std::string saveCodeRefusal(const std::string& code,
                            const std::vector<engine::SaveStore::Entry>& entries,
                            const records::SqliteSaveStore::ValueCheck& check);

// One run of the game on the desktop: the desktop's bundle of services (the save file, its
// backups and save codes, libcurl, FFmpeg, SDL2_image, the files beside the save) around the one
// session every platform runs (session::Session: tables, records, scene, house adverts, the
// fixed step). The window and the headless runner both drive the game through this, one 1/60 s
// step at a time, so a session replays exactly.
class GameSession final : public automation::ScriptTarget {
  public:
    struct Config {
        std::string saveDir;         // SQLite save in this folder
        bool inMemoryStore = false;  // tests: no file at all
        uint64_t seed = 1;
        engine::DateTime start;  // the wall clock's start
        // The wall clock follows the machine's (the window) instead of the steps (headless,
        // tests): it starts at `start` either way.
        bool machineClock = false;
        bool skipTutorials = false;
        bool testScene = false;
        engine::AudioDevice* audio = nullptr;  // null: silent
        // The advertising service; null: the game's own house adverts. Tests hand in a scripted
        // one.
        engine::AdService* ads = nullptr;
        // Platform services a test hands in; null: none, unless `platform` asks for the real ones
        // (libcurl, SDL2_image, FFmpeg, xdg-open), as the program does.
        engine::WebClient* web = nullptr;
        engine::UrlOpener* urls = nullptr;
        engine::PictureDecoder* pictures = nullptr;
        engine::VideoPlayer* video = nullptr;
        bool platform = false;
        bool headless = false;     // with `platform`: addresses are reported, not opened
        std::string eventLogPath;  // event and screen reports are appended here as JSON lines
        std::string adControlUrl;  // the control server's base address instead of the setting
        bool logView = false;      // the service library's on-screen log view
        // Desktop notifications; null: none (headless runs post nothing). The window hands in
        // the desktop's, tests fakes.
        engine::Notifier* notifier = nullptr;
        // Tests may build a scene of their own instead of the game's.
        std::function<void(engine::Scene&)> sceneBuilder;
        // Rolling backups of a save file (records::SaveBackups): one at each start on a save
        // that passed its checks, one an hour while the game runs, one before each import.
        bool backups = true;
        // The system clipboard (the window hands in SDL's); unset, the session keeps a
        // clipboard of its own (headless runs, tests).
        std::function<void(const std::string&)> setClipboard;
        std::function<std::string()> getClipboard;
        // The cloud save service instead of the one cloud.json or data/services.json names.
        std::string cloudUrl;
    };

    // Opens the save and loads the scene. Null with a message when the save cannot be used.
    static std::unique_ptr<GameSession> create(const Config& config, std::string* error);
    ~GameSession();

    engine::Scene& scene() override { return session_->scene(); }
    engine::Services& services() { return session_->services(); }
    engine::SaveStore& store() override { return *store_; }
    session::SessionClock& clock() { return session_->clock(); }
    void advanceClock(double seconds) override { clock().advance(seconds); }
    // The game's own ad service; null when the config handed in another.
    houseads::HouseAdService* houseAds() { return session_->houseAds(); }
    // Null in a test session that builds a scene of its own.
    Zephyra::GameRecords* records() { return session_->records(); }

    // One fixed step. While the application is paused the game does not run; only the wall
    // clock moves on (a stepped clock by the step, the machine's by itself). What the step
    // changed in the save is on disk when it returns, bar the coins kites paid, which reach it
    // within a few seconds (SqliteSaveStore).
    void step();
    long stepCount() const { return session_->stepCount(); }
    // Pausing (the window loses focus or goes to the background) first writes everything to
    // the save.
    void setPaused(bool paused) override;
    // Headless runs step far faster than real time; while a transfer of the game's own web
    // client is in flight, this lets up to `ms` of real time pass for it before the next step,
    // so a script's waits give the network its time too. Work of the platform's own threads
    // (pictures, videos, files) is given up to the same time.
    void waitForNetwork(int ms);
    // Posts the notifications that are due by the wall clock. step() does it; a loop that stops
    // stepping while the application is in the background calls this instead.
    void pollNotifications();
    bool paused() const { return session_->paused(); }
    bool quitRequested() const { return session_->quitRequested(); }

    // Closes the scene, runs `whileClosed` (tests change the save there, as between two runs)
    // and opens the scene anew on the same save and records.
    void restartScene(const std::function<void()>& whileClosed = {});

    // Problems the player must hear of (a save that failed, say), oldest first.
    std::vector<std::string> takeNotices();

    // The save as a save code (records::SaveCode), everything written first; unchecked (see
    // saveCodeRefusal).
    std::string exportSaveCode();
    // Replaces the whole save with the one in `code`, after checking its version, checksum and
    // every value as the records' repair does, and backing up the save as it was; then opens
    // the scene anew on it. On any refusal nothing is changed. Returns the message for the
    // player, and whether it was imported. Not from inside the scene's frame (see
    // services().importSave).
    struct ImportResult {
        bool imported = false;
        std::string message;
    };
    ImportResult importSaveCode(std::string_view code);
    // What services().exportSave and importSave do (the Settings buttons): the save code to
    // the clipboard, and the clipboard's code into the save at the end of the step; each tells
    // the player how it went through the notices. A code an import would refuse is not copied.
    void copySaveCodeToClipboard();
    void importSaveCodeFromClipboard();
    // The session's own clipboard when the config hands in none.
    const std::string& ownClipboard() const { return clipboard_; }
    // Waits for the backup the session is making (at the start, each hour) and returns its
    // file name; nothing if none was under way or it failed. Tests and the benchmark.
    std::optional<std::string> waitForBackup();
    // The cloud save's sync (session/CloudSaveSync.h); null without a save file or a web client.
    session::CloudSaveSync* cloudSave() { return session_->cloud(); }

  private:
    explicit GameSession(const Config& c);
    Config config_;
    // Before the store: a store that closes with unsaved writes still reports it here.
    std::vector<std::string> notices_;
    std::unique_ptr<engine::SaveStore> store_;
    // The store when it is the save file: it commits at the end of each frame.
    records::SqliteSaveStore* disk_ = nullptr;
    std::unique_ptr<engine::FileStore> files_;           // the save folder (the device id)
    std::unique_ptr<engine::FileStore> promotionFiles_;  // downloaded promotions, and nothing else
    std::unique_ptr<engine::WebClient> web_;
    std::unique_ptr<engine::UrlOpener> urls_;
    std::unique_ptr<engine::PictureDecoder> pictures_;
    std::unique_ptr<engine::VideoPlayer> video_;
    // What waitForNetwork waits for besides the web: the services above that work off the frame.
    std::optional<std::vector<std::function<bool()>>> offFrame_;
    std::ofstream eventLog_;
    // After the services it was handed: it goes first.
    std::unique_ptr<session::Session> session_;
    // The game an import replaces, kept out of the backups' rotation for a week.
    std::optional<std::string> backUpBeforeImport(std::string* error);
    void backUpInTheBackground();
    void backUpWhenDue();
    std::string clipboard_;
    bool importWaiting_ = false;
    std::optional<engine::DateTime> lastBackupTime_;
    // After the store: it copies the save, and is done before the store closes.
    std::unique_ptr<BackupWorker> backupWorker_;
    // The session's cloud save: this save folder's cloud.json and backups, the save code as
    // what goes up and an import as what a newer save from the cloud does.
    std::unique_ptr<session::CloudSaveSync> makeCloudSave(session::Session& s);
};

}  // namespace app
