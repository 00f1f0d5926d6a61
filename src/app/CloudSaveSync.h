#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Services.h"
#include "records/CloudSave.h"

namespace app {

// The running game's cloud save: a sync at the start, on going to the background and every few
// minutes of play, each one a few requests that the frame loop moves on without waiting. It
// sends nothing while the player's consent to share with our server is refused. A failure (no
// network, a slow service, a bad answer) leaves the game as it is, shows "cloud save: not synced
// since HH:MM" and tries again later, waiting longer after each failure. A newer save from the
// cloud replaces this one only when this one has not changed since the last sync, and only
// after a backup; when both changed, the player chooses (conflict()).
class CloudSaveSync final : public engine::CloudSave {
  public:
    struct Hooks {
        std::function<std::string()> localCode;  // the save's code now (written to disk first)
        // Replaces the save with `code` after backing it up (outside the frame); the message
        // for the player, and whether it was done.
        std::function<bool(const std::string& code, std::string* message)> replace;
        // A backup of the save as it is; its name, or nothing.
        std::function<std::optional<std::string>()> backUp;
        std::function<std::string()> clipboard;
        std::function<void(const std::string&)> notice;
        std::function<bool()> consent;  // may this game talk to our server
        // Where the state is kept when not in the folder's cloud.json (the page's storage):
        // the state's JSON text ("" when none), and writing it.
        std::function<std::string()> loadState;
        std::function<bool(const std::string& json)> storeState;
    };
    static constexpr double kIntervalSeconds = 300;   // a sync every five minutes of play
    static constexpr double kFirstRetrySeconds = 30;  // then twice as long after each failure
    static constexpr double kLongestRetrySeconds = 1800;

    // The service: `givenUrl` (--cloud), else the one the folder's cloud.json remembers, else
    // `settingUrl` (data/services.json).
    CloudSaveSync(engine::WebClient& web, const engine::WallClock& clock, std::string folder,
                  const std::string& givenUrl, const std::string& settingUrl,
                  std::string deviceName, Hooks hooks);

    // Once a step, after the frame: moves the requests on, starts a sync when one is due, and
    // carries out what a finished one asks.
    void afterFrame();
    // Going to the background: the save goes up now, in one request that leaves at once (no
    // frames may come to carry a longer sync on; its answer is read when the game is back).
    void syncSoon() { backgroundUpload_ = true; }
    // Quitting: one last upload of the save, waiting at most `seconds` of real time (`wait`
    // lets the transfers have some). A newer save in the cloud, or a conflict, is left for the
    // next start; nothing is replaced on the way out.
    void syncBeforeQuit(const std::function<void(int ms)>& wait, double seconds);
    // Lets the sync under way finish, waiting at most `seconds` of real time: going to the
    // background, where no frame may come to carry it on.
    void settle(const std::function<void(int ms)>& wait, double seconds);

    bool linked() const override { return state_.linked(); }
    std::string status() const override;
    void turnOn() override;
    void unlink() override;
    void makeLinkCode() override;
    std::string linkCode() const override;
    int linkSecondsLeft() const override;
    void enterCodeFromClipboard() override;
    bool conflict(Side* here, Side* there) const override;
    void keepThisDevice() override;
    void takeTheOther() override;
    void refreshDevices() override;
    std::vector<Device> otherDevices() const override { return others_; }
    void unlinkDevice(const std::string& id) override;

    const records::CloudState& state() const { return state_; }
    bool busy() const { return client_.busy(); }

    // The dialog's picture of a save code: level, coins and kites on the board.
    static Side describe(const std::string& code);

  private:
    const engine::WallClock& clock_;
    std::string folder_;
    Hooks hooks_;
    std::string deviceName_;
    records::CloudState state_;
    records::CloudClient client_;
    records::CloudSync sync_;
    bool due_ = true;
    bool backgroundUpload_ = false;
    bool syncing_ = false;
    std::optional<engine::DateTime> nextTry_;
    double retry_ = kFirstRetrySeconds;
    bool failing_ = false;
    bool conflict_ = false;
    bool takeWaiting_ = false;  // a newer cloud save to put in place after this frame
    bool keepWaiting_ = false, takeOtherWaiting_ = false;
    std::string code_;
    std::optional<engine::DateTime> codeUntil_;
    bool joining_ = false;
    // The save's hash as this run found it, before the scene wrote anything: the first sync
    // tells an untouched save from a played one by it.
    std::vector<Device> others_;
    std::string startHash_;
    bool firstSync_ = true;

    void keep();
    void startSync();
    void finished(records::CloudSync::Outcome outcome);
    void failed();
    void takeRemote(const std::string& why);
    std::string nowText() const { return clock_.now().toString(); }
};

}  // namespace app
