#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"
#include "engine/SaveStore.h"
#include "engine/SavedTime.h"

namespace Zephyra {

// Everything of the economy that runs on a clock while the game is closed as well as while it
// runs: the 2X coin booster (an hour per video, ending at a saved wall-clock time), the 4X coin
// booster (three minutes, holding the 2X countdown), the better-crates and faster-crates
// boosters, and the time away: at launch and at every resume it works out how long the game was
// gone, offers the earnings on the welcome-back dialog, drops the crates that would have dropped
// and brings the boosters up to date. The coin boosters act through the player's coin
// multiplier, which every kite's payout and the coins-per-second tint follow.
class Coin2XManager : public engine::Component {
  public:
    // The 2X button's label while no 2X time runs.
    static constexpr const char* kWatch2XLabel = "WATCH 2X";
    static inline engine::InstanceSlot<Coin2XManager> instance;

    // Saved keys. Date-times are local "YYYY-MM-DD HH:MM:SS" text; text that does not read as
    // one counts as absent. Flags are "True" / "False", read without regard to case.
    static constexpr const char* kCurrentTime2X = "currentTime2X";  // the worker's last tick
    static constexpr const char* kTargetTime2X = "targetTime2X";    // the 2X booster's end
    static constexpr const char* kCoin4xOverride = "coin4xOverride";
    static constexpr const char* kRTym4X = "rTym4X";
    static constexpr const char* kBatterCratesUpgrade = "BatterCratesUpgrade";
    static constexpr const char* kRTymCrates = "rTymCrates";
    static constexpr const char* kFasterCratesUpgrade = "FasterCratesUpgrade";
    static constexpr const char* kRTymFasterCrates = "rTymFasterCrates";
    // Present (1) once the shop's coin doubling is taken: every kite pays at least double for
    // good, whatever the coin boosters set.
    static constexpr const char* kCoinDoubling = "shopCoinDoubling";
    // The welcome-back offer while it is open: "COINS AWAY PAID" (coins, then the seconds away
    // and the seconds paid for). Written when the offer is made and deleted when it is paid, so
    // a game ended with the dialog open offers it again at the next start.
    static constexpr const char* kAwayOffer = "welcomeBackOffer";
    // Beside each saved date-time, under its key and this suffix: the UTC offset in seconds it
    // was written in ("currentTime2XUtcOffset"). Absent in older saves.
    static constexpr const char* kUtcOffsetSuffix = engine::kUtcOffsetSuffix;
    static constexpr int kMaxUtcOffsetSeconds = engine::kMaxUtcOffsetSeconds;

    // The length every booster but 2X falls back to, and its saved time left when absent.
    static constexpr double kBoosterSeconds = 180;
    static constexpr double kHourSeconds = 3600;
    // The 2X video is refused while more than this is left, so stacking stops near 7 hours.
    static constexpr double kMax2XBeforeVideoSeconds = 6 * kHourSeconds;
    // Absences this long or shorter pay nothing and show nothing.
    static constexpr double kMinAwaySeconds = 100;
    // Crate countdowns while the faster-crates booster runs and after it.
    static constexpr float kFasterCrateInterval = 5;
    static constexpr float kNormalCrateInterval = 10;

    // Scene settings.
    double maxHours = 8;             // full scale of the 2X bar
    double startRewardMaxHours = 3;  // the longest absence that is paid
    engine::Color coins1xColor = engine::Color::white();
    engine::Color coins2xColor = engine::Color::white();
    engine::Color coins4xColor = engine::Color::white();

    // State. Times in seconds.
    double rewardSeconds = 0;     // time away at the last resume, capped for the payout
    double remainingSeconds = 0;  // 2X time left; the 2X booster runs exactly while above 0
    double maxTime = 0;           // maxHours in seconds, fixed when the manager wakes
    engine::DateTime targetDateTime;
    engine::DateTime currentDateTime;
    bool coin4xOverride = false;
    double coins4xTime = kBoosterSeconds, remainingSeconds4x = 0;
    bool BatterCratesUpgrade = false;
    double BatterCratesTime = kBoosterSeconds, remainingSecondsBatterCrates = 0;
    bool FasterCratesUpgrade = false;
    double FasterCratesTime = kBoosterSeconds, remainingSecondsFasterCrates = 0;
    // What the last resume found, for the welcome-back dialog: the whole time away (not capped)
    // and, when the clock had gone back, by how much.
    double awaySeconds = 0;
    double clockWentBackSeconds = 0;
    // The paid part of the last absence weighted by the coin booster in force during each
    // stretch of it (a second of 4X counts 4): the offer is this times the board's base rate.
    double awayBoostedSeconds = 0;

    // What it drives; any of them may be missing from a scene.
    engine::Handle<engine::Text> timeText;            // the 2X button's countdown
    engine::Handle<engine::Image> timeBar;            // the 2X button's bar, full at maxHours
    engine::Handle<engine::Text> text_label_timer2x;  // the 2X countdown on the DoubleCoin screen
    engine::Handle<engine::GameObject> Cash2X;        // badge while 2X runs
    engine::Handle<engine::GameObject> Cash4X;        // badge while 4X runs
    engine::Handle<engine::Text> text_label_timer4x;  // 4X countdown on the main screen
    engine::Handle<engine::Text> text_label_coin4xItemTimer;     // 4X countdown in the store
    engine::Handle<engine::GameObject> coins2xAdButtonDisabled;  // covers the 2X video button
    engine::Handle<engine::Text> coins2xCoverTitle, coins2xCoverNote;  // why it is covered
    engine::Handle<engine::GameObject> coins4xItemfreeAdButton;  // the store's 4X video button
    engine::Handle<engine::GameObject> BatterCratesButton;       // the shop's crate booster buttons
    engine::Handle<engine::GameObject> FasterCratesButton;
    engine::Handle<engine::Text> text_label_BatterCratesTimer;
    engine::Handle<engine::Text> text_label_FasterCratesTimer;
    // Shown on the main screen while the crate booster runs (they hold its countdown label).
    engine::Handle<engine::GameObject> BatterCratesBadge;
    engine::Handle<engine::GameObject> FasterCratesBadge;

    // The 2X video: one more hour of 2X, refused while more than six hours are left.
    void DoubleCoins();
    // Start a booster (the reward actions of the store's 4X video and the shop's crate videos).
    void EnableCoin4xOverride();
    void EnableBatterCratesUpgrade();
    void EnableFasterCratesUpgrade();
    // The shop granted a crate level for good while the better-crates booster ran: the booster
    // ends now and leaves that level alone (its own end would set the level back to 0).
    void EndBatterCratesUpgradeKeepingLevel();
    // Brings everything up to date after time away: runs once at launch before the worker's
    // first tick and at every resume.
    void OnStart();
    void AppUnpausedTask() { OnStart(); }
    // Refreshes the countdown texts and the 2X bar.
    void UpdateUI();
    // The multiplier of the running coin booster alone (1, 2 or 4); the player's multiplier is
    // this times 2 once the shop's coin doubling is taken.
    int CoinBoosterMultiplier() const { return boosterMultiplier_; }
    // Sets the player's multiplier again from the running booster and the doubling (the shop
    // calls it when the doubling is taken).
    void ApplyCoinMultiplier() { setMultiplier(boosterMultiplier_); }
    static bool HasCoinDoubling(const engine::SaveStore& store) {
        return store.hasKey(kCoinDoubling);
    }
    // The better-crates booster holds the crate level while it runs: a board loaded meanwhile
    // must not raise its kites to that level.
    static bool BatterCratesRunning(const engine::SaveStore& store);
    // Seconds of an absence of `paid` seconds weighted by the coin booster in force: 4X for the
    // first `fourXLeft` seconds, then 2X until `twoXLeft` seconds after leaving, then 1X.
    static double BoostedSeconds(double paid, double fourXLeft, double twoXLeft);

    void awake() override;
    void start() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    // The open welcome-back offer: every way of answering it pays from here, once.
    struct AwayOffer {
        float coins = 0;
        double away = 0, paid = 0;
        bool open = true;
    };
    int boosterMultiplier_ = 1;
    int frameOffset_ = 0;  // the UTC offset the times in memory are local times of
    std::shared_ptr<AwayOffer> offer_;
    std::shared_ptr<AwayOffer> openOffer();
    void saveOffer(const AwayOffer& offer);
    void refreshBoosterButtons();
    void refreshBoosterReasons();
    engine::DateTime seenNow() const;
    engine::Routine Coin2XUpdateWorker();
    engine::Routine checkUI();
    engine::Routine ShowEarnings();
    // Pays `seconds` of income at once, without the dialog (an absence of kMinAwaySeconds or less).
    engine::Routine PayShortAbsence(double seconds);
    engine::Routine CheckLandFill(double timeElapsed);
    void tick();
    void addHour();
    void stop4X();
    void stopBatterCrates();
    void stopFasterCrates();
    void setMultiplier(int m);
    engine::DateTime now() const;
    std::optional<engine::DateTime> savedTime(const char* key) const;
    void writeTime(const char* key, const engine::DateTime& t, bool lazy = false);
    void deleteTime(const char* key);
    void followUtcOffset(const engine::DateTime& clock);
    bool savedFlag(const char* key) const;
    void writeFlag(const char* key, bool on);
    void writeSeconds(const char* key, double seconds, bool lazy = false);
    double savedSeconds(const char* key) const;
};

}  // namespace Zephyra
