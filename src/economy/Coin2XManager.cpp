#include "economy/Coin2XManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "board/GridManager.h"
#include "crates/BoxManager.h"
#include "economy/CurrencyShortHand.h"
#include "economy/WelcomeBackScreen.h"
#include "engine/Scene.h"
#include "records/DataProvider.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"
#include "ui/TutorialFlags.h"
#include "services/QVUtilities.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}
void setText(const engine::Handle<engine::Text>& h, const std::string& text) {
    if (engine::Text* t = h.get()) t->text = text;
}

bool equalsIgnoreCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

void message(const std::string& title, const std::string& text) {
    GUIManager* gui = GUIManager::Instance.get();
    if (!gui) return;
    gui->OpenScreenExplicitly(ScreenName::MessagePanel);
    if (engine::GameObject* top = gui->CURRENTPANEL())
        if (auto* mp = top->getComponent<Quorvane::UI::MessagePanel>())
            mp->ShowMessage(title, text, "", nullptr, nullptr, false);
}

void videoNotAvailable() {
    message("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!");
}

// Closes the welcome-back dialog if it is the top screen, and only then: an answer that arrives
// late (a video's reward) must not close whatever the player opened meanwhile.
void closeWelcomeBack() {
    GUIManager* gui = GUIManager::Instance.get();
    if (gui && gui->CURRENTPANEL() && gui->CURRENTSCREENNAME() == ScreenName::WelcomeBack)
        gui->Back();
}

void addCoins(float amount) {
    if (GameData* g = DataProvider::CurrentGameData()) g->setPlayerCoins(g->playerCoins() + amount);
}

// What the welcome-back dialog offers: the earnings for the time paid, or the notice that the
// clock went back.
void fillWelcomeBack(WelcomeBackScreen& screen, double wentBack, double away, double paid,
                     float reward) {
    // An offer still open from an earlier resume is paid before this one replaces it.
    if (screen.closedAction) {
        WelcomeBackScreen::Action earlier = std::move(screen.closedAction);
        screen.closedAction = nullptr;
        earlier();
    }

    if (wentBack > 0) {
        screen.ShowClockWentBack(wentBack, [] { closeWelcomeBack(); });
        return;
    }

    // One answer per offer: taking it, the doubled video reward and closing the dialog any
    // other way all pay from the same offer, which pays once.
    auto open = std::make_shared<bool>(true);
    auto pay = [open](float amount) {
        if (!*open) return false;
        *open = false;
        addCoins(amount);
        return true;
    };
    auto take = [pay, reward] {
        pay(reward);
        closeWelcomeBack();
    };
    auto doubled = [pay, reward] {
        const float twice = reward * 2;
        char amount[64];
        std::snprintf(amount, sizeof amount, "%.2f", static_cast<double>(twice));
        Quorvane::QVUtilities::Event("DoubleRewardEarned", "AmmountEarned", amount);
        if (!pay(twice)) return;
        closeWelcomeBack();
        message("DOUBLED", "Amount Earned: " + CurrencyShortHand::ToShortHandString(twice));
    };
    auto dbl = [doubled] {
        Quorvane::QVUtilities::Event("DoubleRewardButtonClicked");
        VideoAds* ads = VideoAds::instance.get();
        if (ads && ads->IsRewardVideoAvailable()) {
            ads->OnAdRewardedCallBack = doubled;
            ads->ShowRewardVideo();
            return;
        }
        videoNotAvailable();
        Quorvane::QVUtilities::Event("VideoNotAvailableDoubleReward");
    };
    screen.ShowMessage(reward, dbl, take);
    screen.ShowTimeAway(away, paid);
    screen.closedAction = [pay, reward] { pay(reward); };
}

}  // namespace

void Coin2XManager::awake() {
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    maxTime = maxHours * kHourSeconds;
    targetDateTime = currentDateTime = now();
}

void Coin2XManager::onDestroy() {
    instance.release(this);
}

void Coin2XManager::start() {
    // The first tick overwrites the last tick's time, so the time away since the last run is
    // worked out first.
    OnStart();
    startRoutine(Coin2XUpdateWorker());
    startRoutine(checkUI());
}

void Coin2XManager::onApplicationPause(bool paused) {
    if (!paused) OnStart();
}

engine::DateTime Coin2XManager::now() const {
    engine::WallClock* clock = services().clock;
    engine::DateTime t = clock ? clock->now() : engine::SystemClock().now();
    // Saved times hold whole seconds; comparing whole seconds keeps an absence of exactly 100 s
    // at 100 s.
    t.millisecond = 0;
    return t;
}

std::optional<engine::DateTime> Coin2XManager::savedTime(const char* key) const {
    engine::SaveStore* store = services().store;
    if (!store || !store->hasKey(key)) return std::nullopt;
    const std::string text = store->readString(key);
    auto t = engine::DateTime::parse(text);
    if (!t)
        std::fprintf(stderr, "zephyra: saved %s \"%s\" is not a date-time; it counts as absent\n",
                     key, text.c_str());
    return t;
}

bool Coin2XManager::savedFlag(const char* key) const {
    engine::SaveStore* store = services().store;
    return store && equalsIgnoreCase(store->readString(key, "false"), "true");
}

void Coin2XManager::writeFlag(const char* key, bool on) {
    if (engine::SaveStore* store = services().store) store->writeString(key, on ? "True" : "False");
}

void Coin2XManager::writeSeconds(const char* key, double seconds, bool lazy) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    if (lazy)
        store->writeFloatLazily(key, static_cast<float>(seconds));
    else
        store->writeFloat(key, static_cast<float>(seconds));
}

double Coin2XManager::savedSeconds(const char* key) const {
    engine::SaveStore* store = services().store;
    return store ? store->readFloat(key, static_cast<float>(kBoosterSeconds)) : kBoosterSeconds;
}

void Coin2XManager::setMultiplier(int m) {
    engine::SaveStore* store = services().store;
    if (store && store->hasKey(kCoinDoubling)) m = std::max(m, 2);
    if (GameData* g = DataProvider::CurrentGameData()) g->setPlayerCoinsMultiplier(m);
}

// ---- The worker ----

engine::Routine Coin2XManager::Coin2XUpdateWorker() {
    for (;;) {
        tick();
        co_await engine::wait(1.0);
    }
}

engine::Routine Coin2XManager::checkUI() {
    for (;;) {
        if (!coin4xOverride) show(Cash4X, false);
        co_await engine::wait(1.0);
    }
}

void Coin2XManager::tick() {
    const engine::DateTime t = now();
    currentDateTime = t;
    engine::SaveStore* store = services().store;
    // The ticking clocks are written lazily: a few seconds of lag after a crash changes a
    // countdown by as much, while a write every second would wear the disk.
    if (store) store->writeStringLazily(kCurrentTime2X, t.toString());

    // The 2X booster ends at a wall-clock time, so its time left is read off the clock rather
    // than counted in game seconds, which fall behind whenever frames are dropped. While 4X
    // holds it, the end moves on with the clock instead.
    if (remainingSeconds > 0) {
        if (coin4xOverride) {
            targetDateTime = t.addSeconds(remainingSeconds);
            if (store) store->writeStringLazily(kTargetTime2X, targetDateTime.toString());
        } else if (store && store->hasKey(kTargetTime2X)) {
            remainingSeconds = std::max(0.0, targetDateTime.secondsSince(t));
        }
    }

    UpdateUI();

    bool cratesOnly = false;  // the 2X part is done and 4X does not run: on to the crates
    if (remainingSeconds > 0) {
        show(Cash2X, true);
        setMultiplier(2);
        show(coins4xItemfreeAdButton, false);
        if (!coin4xOverride) {
            remainingSeconds -= 1;
            cratesOnly = true;
        }
    } else {
        GameData* g = DataProvider::CurrentGameData();
        if (g && g->playerCoinsMultiplier() == 2) {
            setMultiplier(1);
            show(coins4xItemfreeAdButton, true);
            if (store && store->hasKey(kTargetTime2X)) store->deleteKey(kTargetTime2X);
        }
        show(Cash2X, false);
        cratesOnly = !coin4xOverride;
    }

    if (!cratesOnly) {
        show(Cash2X, false);
        show(Cash4X, true);
        remainingSeconds4x -= 1;
        writeSeconds(kRTym4X, remainingSeconds4x, true);
        if (remainingSeconds4x > 0) {
            setMultiplier(4);
            show(coins4xItemfreeAdButton, false);
            show(coins2xAdButtonDisabled, true);
        } else {
            setMultiplier(1);
            show(Cash4X, false);
            show(coins4xItemfreeAdButton, true);
            show(coins2xAdButtonDisabled, false);
            stop4X();
        }
    }

    if (BatterCratesUpgrade) {
        remainingSecondsBatterCrates -= 1;
        writeSeconds(kRTymCrates, remainingSecondsBatterCrates, true);
        if (remainingSecondsBatterCrates > 0) {
            show(BatterCratesButton, false);
            show(BatterCratesBadge, true);
        } else {
            show(BatterCratesButton, true);
            stopBatterCrates();
        }
    }

    if (FasterCratesUpgrade) {
        remainingSecondsFasterCrates -= 1;
        writeSeconds(kRTymFasterCrates, remainingSecondsFasterCrates, true);
        if (remainingSecondsFasterCrates > 0) {
            show(FasterCratesButton, false);
            show(FasterCratesBadge, true);
        } else {
            show(FasterCratesButton, true);
            stopFasterCrates();
        }
    }
}

void Coin2XManager::stop4X() {
    coin4xOverride = false;
    writeFlag(kCoin4xOverride, false);
    setText(text_label_coin4xItemTimer, "00:00:00");
    setText(text_label_timer4x, "00:00:00");
}

void Coin2XManager::stopBatterCrates() {
    BatterCratesUpgrade = false;
    if (GameData* g = DataProvider::CurrentGameData()) g->setCurrentBoxLevel(0);
    writeFlag(kBatterCratesUpgrade, false);
    setText(text_label_BatterCratesTimer, "00:00:00");
    BatterCratesTime = kBoosterSeconds;
    show(BatterCratesBadge, false);
}

void Coin2XManager::EndBatterCratesUpgradeKeepingLevel() {
    BatterCratesUpgrade = false;
    remainingSecondsBatterCrates = 0;
    writeFlag(kBatterCratesUpgrade, false);
    writeSeconds(kRTymCrates, kBoosterSeconds);
    setText(text_label_BatterCratesTimer, "00:00:00");
    BatterCratesTime = kBoosterSeconds;
    show(BatterCratesBadge, false);
}

void Coin2XManager::stopFasterCrates() {
    FasterCratesUpgrade = false;
    if (BoxManager* bm = BoxManager::instance.get()) {
        bm->_boxSpawnInterval = kNormalCrateInterval;
        bm->remainingTime = kNormalCrateInterval;
    }
    writeFlag(kFasterCratesUpgrade, false);
    setText(text_label_FasterCratesTimer, "00:00:00");
    FasterCratesTime = kBoosterSeconds;
    show(FasterCratesBadge, false);
}

void Coin2XManager::UpdateUI() {
    if (remainingSeconds >= kMax2XBeforeVideoSeconds) show(coins2xAdButtonDisabled, true);
    if (remainingSeconds <= kMax2XBeforeVideoSeconds) show(coins2xAdButtonDisabled, false);
    if (remainingSeconds <= 0) {
        if (engine::Image* bar = timeBar.get()) bar->fillAmount = 0;
        // The pill says what it offers rather than a clock at nought.
        setText(timeText, kWatch2XLabel);
        setText(text_label_timer2x, "00:00:00");
    } else {
        if (engine::Image* bar = timeBar.get())
            bar->fillAmount =
                maxTime > 0 ? static_cast<float>(std::min(1.0, remainingSeconds / maxTime)) : 1;
        setText(timeText, CurrencyShortHand::ToTimeString(remainingSeconds));
        setText(text_label_timer2x, CurrencyShortHand::ToTimeString(remainingSeconds));
    }
    if (coin4xOverride) {
        setText(text_label_timer4x, CurrencyShortHand::ToTimeString(remainingSeconds4x));
        setText(text_label_coin4xItemTimer, CurrencyShortHand::ToTimeString(remainingSeconds4x));
    }
    if (BatterCratesUpgrade)
        setText(text_label_BatterCratesTimer,
                CurrencyShortHand::ToTimeString(remainingSecondsBatterCrates));
    if (FasterCratesUpgrade)
        setText(text_label_FasterCratesTimer,
                CurrencyShortHand::ToTimeString(remainingSecondsFasterCrates));
}

// ---- Starting boosters ----

void Coin2XManager::DoubleCoins() {
    if (targetDateTime.secondsSince(now()) > kMax2XBeforeVideoSeconds) return;
    Quorvane::QVUtilities::Event("CoinDoublerButtonClicked");
    VideoAds* ads = VideoAds::instance.get();
    if (ads && ads->IsRewardVideoAvailable()) {
        engine::Handle<Coin2XManager> self(this);
        ads->OnAdRewardedCallBack = [self] {
            if (Coin2XManager* m = self.get()) m->addHour();
        };
        ads->ShowRewardVideo();
        return;
    }
    videoNotAvailable();
    Quorvane::QVUtilities::Event("VideoNotAvailableCoinDoubler");
}

void Coin2XManager::addHour() {
    Quorvane::QVUtilities::Event("CoinDoublerEarned");
    const engine::DateTime t = now();
    engine::DateTime base = savedTime(kTargetTime2X).value_or(t);
    // An end already past (the worker has not yet seen it) counts from now: a video always
    // buys a whole hour.
    if (base < t) base = t;
    targetDateTime = base.addSeconds(kHourSeconds);
    if (engine::SaveStore* store = services().store)
        store->writeString(kTargetTime2X, targetDateTime.toString());
    remainingSeconds = targetDateTime.secondsSince(t);
    if (remainingSeconds <= 0) {
        setMultiplier(1);
        show(coins4xItemfreeAdButton, true);
    } else {
        // 4X stays in charge while it runs; the worker hands over to 2X when it ends.
        if (!coin4xOverride) setMultiplier(2);
        show(coins4xItemfreeAdButton, false);
    }
    UpdateUI();
}

void Coin2XManager::EnableCoin4xOverride() {
    coins4xTime = remainingSeconds4x = kBoosterSeconds;
    coin4xOverride = true;
    writeFlag(kCoin4xOverride, true);
    // Written now, not at the next tick: a run that ends within the second must not resume on
    // the time a finished run left behind.
    writeSeconds(kRTym4X, remainingSeconds4x);
    UpdateUI();
}

void Coin2XManager::EnableBatterCratesUpgrade() {
    if (GameData* g = DataProvider::CurrentGameData()) g->setCurrentBoxLevel(1);
    BatterCratesUpgrade = true;
    remainingSecondsBatterCrates = BatterCratesTime;
    writeFlag(kBatterCratesUpgrade, true);
    writeSeconds(kRTymCrates, remainingSecondsBatterCrates);
    show(BatterCratesBadge, true);
    UpdateUI();
}

void Coin2XManager::EnableFasterCratesUpgrade() {
    if (BoxManager* bm = BoxManager::instance.get()) {
        bm->_boxSpawnInterval = kFasterCrateInterval;
        if (bm->remainingTime >= kFasterCrateInterval) bm->remainingTime = kFasterCrateInterval;
    }
    FasterCratesUpgrade = true;
    remainingSecondsFasterCrates = FasterCratesTime;
    writeFlag(kFasterCratesUpgrade, true);
    writeSeconds(kRTymFasterCrates, remainingSecondsFasterCrates);
    show(FasterCratesBadge, true);
    UpdateUI();
}

// ---- Time away ----

void Coin2XManager::OnStart() {
    engine::SaveStore* store = services().store;
    const engine::DateTime t = now();
    currentDateTime = targetDateTime = t;
    if (auto last = savedTime(kCurrentTime2X)) currentDateTime = *last;
    const double elapsed = t.secondsSince(currentDateTime);

    if (store && TutorialFlags::TUT_1_COMPLETE(*store)) startRoutine(CheckLandFill(elapsed));

    remainingSeconds = 0;
    if (auto end = savedTime(kTargetTime2X)) {
        targetDateTime = *end;
        if (elapsed < 0) {
            // The clock went back: the booster keeps the time it had left at the last tick
            // instead of gaining the time the clock lost.
            remainingSeconds = std::max(0.0, end->secondsSince(currentDateTime));
            targetDateTime = t.addSeconds(remainingSeconds);
            if (store && remainingSeconds > 0)
                store->writeString(kTargetTime2X, targetDateTime.toString());
        } else {
            remainingSeconds = std::max(0.0, end->secondsSince(t));
        }
    }

    rewardSeconds = elapsed;
    BatterCratesUpgrade = savedFlag(kBatterCratesUpgrade);
    FasterCratesUpgrade = savedFlag(kFasterCratesUpgrade);
    coin4xOverride = savedFlag(kCoin4xOverride);
    // Time a clock set back took away is no time at all for the boosters' time left.
    const double passed = std::max(0.0, elapsed);

    if (coin4xOverride) {
        coins4xTime = savedSeconds(kRTym4X);
        remainingSeconds4x = coins4xTime - passed;
        if (remainingSeconds4x < 0) stop4X();
    }
    if (BatterCratesUpgrade) {
        BatterCratesTime = savedSeconds(kRTymCrates);
        remainingSecondsBatterCrates = BatterCratesTime - passed;
        if (remainingSecondsBatterCrates < 0) stopBatterCrates();
    }
    if (FasterCratesUpgrade) {
        FasterCratesTime = savedSeconds(kRTymFasterCrates);
        remainingSecondsFasterCrates = FasterCratesTime - passed;
        if (remainingSecondsFasterCrates < 0) {
            stopFasterCrates();
        } else if (BoxManager* bm = BoxManager::instance.get()) {
            bm->_boxSpawnInterval = kFasterCrateInterval;
            bm->remainingTime = kFasterCrateInterval;
        }
    }

    // The time away is counted once: a restart straight after this one must not count it again
    // (nor the boosters' time that went by), so the tick time and the time left are saved now.
    if (store) {
        store->writeString(kCurrentTime2X, t.toString());
        if (coin4xOverride) writeSeconds(kRTym4X, remainingSeconds4x);
        if (BatterCratesUpgrade) writeSeconds(kRTymCrates, remainingSecondsBatterCrates);
        if (FasterCratesUpgrade) writeSeconds(kRTymFasterCrates, remainingSecondsFasterCrates);
    }

    awaySeconds = std::max(0.0, elapsed);
    clockWentBackSeconds = 0;
    // The quit question promises earnings from the first minute: time away pays as soon as the
    // board is the player's own (the first tutorial done), not only after the store tutorial.
    const bool boardOwned = store && TutorialFlags::TUT_1_COMPLETE(*store);
    if (rewardSeconds < 0) {
        clockWentBackSeconds = -rewardSeconds;
        rewardSeconds = 0;
        // Said out loud rather than paid as nothing in silence; a clock that only wobbled
        // (a second's correction) is not worth a dialog.
        if (clockWentBackSeconds > kMinAwaySeconds && boardOwned) startRoutine(ShowEarnings());
    } else if (rewardSeconds > kMinAwaySeconds) {
        rewardSeconds = std::min(rewardSeconds, startRewardMaxHours * kHourSeconds);
        if (boardOwned) startRoutine(ShowEarnings());
    } else if (rewardSeconds > 0 && boardOwned) {
        // A short absence (another window in front for a minute) is paid too, without a dialog.
        startRoutine(PayShortAbsence(rewardSeconds));
    }

    // A running better-crates booster keeps its own time left: it is not tied to the 2X time.
    if (remainingSeconds > 0) {
        setMultiplier(2);
    } else {
        if (store && store->hasKey(kTargetTime2X)) store->deleteKey(kTargetTime2X);
        targetDateTime = t;
        setMultiplier(1);
    }
    UpdateUI();
}

engine::Routine Coin2XManager::CheckLandFill(double timeElapsed) {
    co_await engine::wait(0.25);
    BoxManager* bm = BoxManager::instance.get();
    GridManager* grid = GridManager::instance.get();
    if (!bm || !grid) co_return;
    const float interval = bm->boxSpawnInterval();
    if (!(interval > 0)) co_return;
    const double crates = std::trunc(timeElapsed / interval);
    // No more than the board can take, and nothing at all for a clock that went back.
    const int n = static_cast<int>(std::min<double>(crates, grid->FREESLOTS()));
    bm->FillLand(n);
}

engine::Routine Coin2XManager::PayShortAbsence(double seconds) {
    // After the board's cells have loaded their kites (as the dialog's offer waits for them).
    co_await engine::wait(0.05);
    GridManager* grid = GridManager::instance.get();
    if (grid) addCoins(static_cast<float>(seconds) * grid->CoinsPerSec());
}

engine::Routine Coin2XManager::ShowEarnings() {
    co_await engine::wait(0.05);
    GUIManager* gui = GUIManager::Instance.get();
    if (!gui) co_return;
    // The offer is fixed now; the dialog may have to wait for one that is showing, and is
    // filled when it opens.
    const double wentBack = clockWentBackSeconds;
    const double away = awaySeconds;
    const double paid = rewardSeconds;
    GridManager* grid = GridManager::instance.get();
    const float reward = static_cast<float>(paid) * (grid ? grid->CoinsPerSec() : 0.0f);
    gui->OpenScreenExplicitly(ScreenName::WelcomeBack, [=](engine::GameObject* top) {
        if (auto* screen = top ? top->getComponent<WelcomeBackScreen>() : nullptr)
            fillWelcomeBack(*screen, wentBack, away, paid, reward);
    });
}

}  // namespace Zephyra
