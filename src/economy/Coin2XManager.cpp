#include "economy/Coin2XManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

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

// The notice that the clock went back: nothing to pay.
void fillClockWentBack(WelcomeBackScreen& screen, double wentBack) {
    screen.ShowClockWentBack(wentBack, [] { closeWelcomeBack(); });
}

// What the welcome-back dialog offers: the earnings for the time paid. Every answer (taking
// it, the doubled video reward, closing the dialog any other way) pays from the one offer,
// which pays once and is then no longer saved.
template <class Offer>
void fillWelcomeBack(WelcomeBackScreen& screen, const std::shared_ptr<Offer>& offer,
                     engine::SaveStore* store) {
    auto pay = [offer, store](float factor) {
        if (!offer->open) return false;
        offer->open = false;
        if (store) store->deleteKey(Coin2XManager::kAwayOffer);
        addCoins(offer->coins * factor);
        return true;
    };
    auto take = [pay] {
        pay(1);
        closeWelcomeBack();
    };
    auto doubled = [pay, offer] {
        const float twice = offer->coins * 2;
        char amount[64];
        std::snprintf(amount, sizeof amount, "%.2f", static_cast<double>(twice));
        Quorvane::QVUtilities::Event("DoubleRewardEarned", "AmmountEarned", amount);
        if (!pay(2)) return;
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
    screen.ShowMessage(offer->coins, dbl, take);
    screen.ShowTimeAway(offer->away, offer->paid);
    screen.closedAction = [pay] { pay(1); };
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
    if (!t) {
        std::fprintf(stderr, "zephyra: saved %s \"%s\" is not a date-time; it counts as absent\n",
                     key, text.c_str());
        return t;
    }
    // Written in another UTC offset (summer time began or ended, the device crossed zones):
    // moved to the offset of now, so every span is a span of real time. Saves from before the
    // offset was kept have the text alone.
    const std::string offsetKey = std::string(key) + kUtcOffsetSuffix;
    if (store->hasKey(offsetKey)) {
        const int32_t written = store->readInt(offsetKey);
        if (std::abs(written) <= kMaxUtcOffsetSeconds) t = t->addSeconds(frameOffset_ - written);
    }
    return t;
}

void Coin2XManager::writeTime(const char* key, const engine::DateTime& t, bool lazy) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    if (lazy)
        store->writeStringLazily(key, t.toString());
    else
        store->writeString(key, t.toString());
    const std::string offsetKey = std::string(key) + kUtcOffsetSuffix;
    if (!store->hasKey(offsetKey) || store->readInt(offsetKey) != frameOffset_)
        store->writeInt(offsetKey, frameOffset_);
}

void Coin2XManager::deleteTime(const char* key) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    if (store->hasKey(key)) store->deleteKey(key);
    const std::string offsetKey = std::string(key) + kUtcOffsetSuffix;
    if (store->hasKey(offsetKey)) store->deleteKey(offsetKey);
}

// The times held in memory are local times of one UTC offset; when the device's offset
// changes while the game runs (summer time), they move with it, so the clock's jump is no time
// gained or lost.
void Coin2XManager::followUtcOffset(const engine::DateTime& clock) {
    const int offset = engine::utcOffsetSecondsAt(clock);
    if (offset == frameOffset_) return;
    const double shift = offset - frameOffset_;
    currentDateTime = currentDateTime.addSeconds(shift);
    targetDateTime = targetDateTime.addSeconds(shift);
    frameOffset_ = offset;
    // The saved 2X end is written again in the new offset, so it reads the same whether or not
    // it had an offset beside it (an older save's has none).
    if (engine::SaveStore* store = services().store; store && store->hasKey(kTargetTime2X))
        writeTime(kTargetTime2X, targetDateTime);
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
    boosterMultiplier_ = m;
    engine::SaveStore* store = services().store;
    // The doubling is for good and the boosters go on top of it: 2X then pays 4 times the
    // base rate and 4X 8 times.
    if (store && HasCoinDoubling(*store)) m *= 2;
    if (GameData* g = DataProvider::CurrentGameData()) g->setPlayerCoinsMultiplier(m);
}

bool Coin2XManager::BatterCratesRunning(const engine::SaveStore& store) {
    return equalsIgnoreCase(store.readString(kBatterCratesUpgrade, "false"), "true");
}

double Coin2XManager::BoostedSeconds(double paid, double fourXLeft, double twoXLeft) {
    if (!(paid > 0)) return 0;
    const double four = std::clamp(fourXLeft, 0.0, paid);
    const double two = std::clamp(twoXLeft - four, 0.0, paid - four);
    return 4 * four + 2 * two + (paid - four - two);
}

engine::DateTime Coin2XManager::seenNow() const {
    const engine::DateTime t = now();
    return t < currentDateTime ? currentDateTime : t;
}

// The store's 4X video is there while no coin booster runs, each crate video while its own
// booster does not: however a booster ended (a tick, a resume after it ran out in the
// background), its offer comes back.
void Coin2XManager::refreshBoosterButtons() {
    show(coins4xItemfreeAdButton, remainingSeconds <= 0 && !coin4xOverride);
    refreshBoosterReasons();
    if (!FasterCratesUpgrade) show(FasterCratesButton, true);
    if (!BatterCratesUpgrade) {
        // The shop offers the better-crates video on plain crates only.
        GameData* g = DataProvider::CurrentGameData();
        show(BatterCratesButton, !g || g->currentBoxLevel() == 0);
    }
}

// Where a booster's video is missing, the place says why: the 2X video waits while 4X runs
// (or while more than six hours are left), the store's 4X video while 2X runs.
void Coin2XManager::refreshBoosterReasons() {
    if (coin4xOverride) {
        setText(coins2xCoverTitle, "4X RUNS");
        setText(coins2xCoverNote, "2X WAITS UNTIL IT ENDS");
    } else {
        setText(coins2xCoverTitle, "FULL");
        setText(coins2xCoverNote, "MORE AFTER 6 H LEFT");
        if (remainingSeconds > 0) setText(text_label_coin4xItemTimer, "AFTER 2X");
    }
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
    // The latest time seen never moves back: while the clock is behind it (set back), each
    // tick counts its own second, so the boosters run as long as they should and a later
    // correction of the clock reads as no time away.
    const engine::DateTime clock = now();
    followUtcOffset(clock);
    const engine::DateTime t = clock < currentDateTime ? currentDateTime.addSeconds(1) : clock;
    currentDateTime = t;
    engine::SaveStore* store = services().store;
    // The ticking clocks are written lazily: a few seconds of lag after a crash changes a
    // countdown by as much, while a write every second would wear the disk.
    writeTime(kCurrentTime2X, t, true);

    // The 2X booster ends at a wall-clock time, so its time left is read off the clock rather
    // than counted in game seconds, which fall behind whenever frames are dropped. While 4X
    // holds it, the end moves on with the clock instead.
    if (remainingSeconds > 0) {
        if (coin4xOverride) {
            targetDateTime = t.addSeconds(remainingSeconds);
            writeTime(kTargetTime2X, targetDateTime, true);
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
        if (boosterMultiplier_ == 2) {
            setMultiplier(1);
            show(coins4xItemfreeAdButton, true);
            deleteTime(kTargetTime2X);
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
    refreshBoosterButtons();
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
    if (targetDateTime.secondsSince(seenNow()) > kMax2XBeforeVideoSeconds) return;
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
    const engine::DateTime t = seenNow();
    engine::DateTime base = savedTime(kTargetTime2X).value_or(t);
    // An end already past (the worker has not yet seen it) counts from now: a video always
    // buys a whole hour.
    if (base < t) base = t;
    targetDateTime = base.addSeconds(kHourSeconds);
    writeTime(kTargetTime2X, targetDateTime);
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
    const engine::DateTime clock = now();
    frameOffset_ = engine::utcOffsetSecondsAt(clock);
    const engine::DateTime lastSeen = savedTime(kCurrentTime2X).value_or(clock);
    const double elapsed = clock.secondsSince(lastSeen);
    // The latest time seen: a clock behind the last tick (set back) leaves it where it was,
    // so the time it went back is neither time away nor booster time, and setting it right
    // again later pays only what lies beyond.
    const engine::DateTime t = elapsed < 0 ? lastSeen : clock;
    currentDateTime = targetDateTime = t;

    if (store && TutorialFlags::TUT_1_COMPLETE(*store)) startRoutine(CheckLandFill(elapsed));

    remainingSeconds = 0;
    double twoXLeftOnLeaving = 0;
    if (auto end = savedTime(kTargetTime2X)) {
        targetDateTime = *end;
        twoXLeftOnLeaving = std::max(0.0, end->secondsSince(lastSeen));
        remainingSeconds = std::max(0.0, end->secondsSince(t));
    }

    rewardSeconds = elapsed;
    BatterCratesUpgrade = savedFlag(kBatterCratesUpgrade);
    FasterCratesUpgrade = savedFlag(kFasterCratesUpgrade);
    coin4xOverride = savedFlag(kCoin4xOverride);
    // Time a clock set back took away is no time at all for the boosters' time left.
    const double passed = std::max(0.0, elapsed);
    double fourXLeftOnLeaving = 0;

    if (coin4xOverride) {
        coins4xTime = savedSeconds(kRTym4X);
        fourXLeftOnLeaving = std::max(0.0, coins4xTime);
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
    // An offer made for it is saved with it (see ShowEarnings).
    if (store) {
        writeTime(kCurrentTime2X, t);
        if (coin4xOverride) writeSeconds(kRTym4X, remainingSeconds4x);
        if (BatterCratesUpgrade) writeSeconds(kRTymCrates, remainingSecondsBatterCrates);
        if (FasterCratesUpgrade) writeSeconds(kRTymFasterCrates, remainingSecondsFasterCrates);
    }

    awaySeconds = passed;
    awayBoostedSeconds = 0;
    clockWentBackSeconds = 0;
    // The quit question promises earnings from the first minute: time away pays as soon as the
    // board is the player's own (the first tutorial done), not only after the store tutorial.
    const bool boardOwned = store && TutorialFlags::TUT_1_COMPLETE(*store);
    // An offer saved by a run that ended with the dialog open is offered again.
    const bool offerLeftOpen = store && store->hasKey(kAwayOffer) && !(offer_ && offer_->open);
    bool showEarnings = offerLeftOpen;
    if (rewardSeconds < 0) {
        clockWentBackSeconds = -rewardSeconds;
        rewardSeconds = 0;
        // Said out loud rather than paid as nothing in silence; a clock that only wobbled
        // (a second's correction) is not worth a dialog.
        if (clockWentBackSeconds > kMinAwaySeconds) showEarnings = true;
    } else if (rewardSeconds > kMinAwaySeconds) {
        rewardSeconds = std::min(rewardSeconds, startRewardMaxHours * kHourSeconds);
        // Each stretch of the absence pays at the booster that ran during it.
        awayBoostedSeconds = BoostedSeconds(rewardSeconds, fourXLeftOnLeaving, twoXLeftOnLeaving);
        showEarnings = true;
    } else if (rewardSeconds > 0 && boardOwned) {
        // A short absence (another window in front for a minute) is paid too, without a dialog.
        startRoutine(PayShortAbsence(rewardSeconds));
    }
    if (showEarnings && boardOwned) startRoutine(ShowEarnings());

    // A running better-crates booster keeps its own time left: it is not tied to the 2X time.
    if (remainingSeconds > 0) {
        setMultiplier(2);
    } else {
        deleteTime(kTargetTime2X);
        targetDateTime = t;
        setMultiplier(1);
    }
    refreshBoosterButtons();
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

std::shared_ptr<Coin2XManager::AwayOffer> Coin2XManager::openOffer() {
    if (offer_ && offer_->open) return offer_;
    offer_ = std::make_shared<AwayOffer>();
    // One left by a run that ended with the dialog open.
    if (engine::SaveStore* store = services().store; store && store->hasKey(kAwayOffer)) {
        std::istringstream in(store->readString(kAwayOffer));
        float coins = 0;
        double away = 0, paid = 0;
        if (in >> coins >> away >> paid && std::isfinite(coins) && coins >= 0 &&
            std::isfinite(away) && std::isfinite(paid)) {
            offer_->coins = coins;
            offer_->away = std::max(0.0, away);
            offer_->paid = std::clamp(paid, 0.0, offer_->away);
        } else {
            std::fprintf(stderr, "zephyra: saved %s \"%s\" is not an offer; it is dropped\n",
                         kAwayOffer, store->readString(kAwayOffer).c_str());
            store->deleteKey(kAwayOffer);
        }
    }
    return offer_;
}

void Coin2XManager::saveOffer(const AwayOffer& offer) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    std::ostringstream out;
    out.precision(9);
    out << offer.coins << ' ' << offer.away << ' ' << offer.paid;
    store->writeString(kAwayOffer, out.str());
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
    // The offer is fixed and saved now; the dialog may have to wait for one that is showing,
    // and is filled when it opens. An offer still open (the dialog not yet answered, a video
    // for it playing) takes this absence on top, so its answer pays both.
    const double wentBack = clockWentBackSeconds;
    GridManager* grid = GridManager::instance.get();
    // The board's rate without the booster of the moment: each stretch of the absence was
    // weighted by its own.
    const double baseRate = grid ? grid->CoinsPerSec() / std::max(1, boosterMultiplier_) : 0.0;
    std::shared_ptr<AwayOffer> offer = openOffer();
    if (awayBoostedSeconds > 0) {
        offer->coins += static_cast<float>(awayBoostedSeconds * baseRate);
        offer->away += awaySeconds;
        offer->paid += rewardSeconds;
    }
    awayBoostedSeconds = awaySeconds = rewardSeconds = 0;
    if (offer->coins > 0) {
        saveOffer(*offer);
    } else {
        offer->open = false;
        if (engine::SaveStore* store = services().store) store->deleteKey(kAwayOffer);
        if (!(wentBack > 0)) co_return;
        offer = nullptr;
    }
    engine::SaveStore* store = services().store;
    gui->OpenScreenExplicitly(ScreenName::WelcomeBack, [=](engine::GameObject* top) {
        auto* screen = top ? top->getComponent<WelcomeBackScreen>() : nullptr;
        if (!screen) return;
        if (offer)
            fillWelcomeBack(*screen, offer, store);
        else
            fillClockWentBack(*screen, wentBack);
    });
}

}  // namespace Zephyra
