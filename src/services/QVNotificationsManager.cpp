#include "services/QVNotificationsManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "board/GridManager.h"
#include "crates/BoxManager.h"
#include "crates/GiftBoxTimer.h"
#include "economy/Coin2XManager.h"
#include "engine/SavedTime.h"
#include "engine/Scene.h"
#include "progression/LevelManager.h"
#include "records/DataProvider.h"
#include "ui/SettingsManager.h"
#include "ui/TutorialFlags.h"

namespace Zephyra {

namespace {

// A saved time as a local time of now's UTC offset (it may have been written in another).
std::optional<engine::DateTime> savedTime(const engine::SaveStore& s, const char* key,
                                          const engine::DateTime& now) {
    return engine::readLocalTime(s, key, engine::utcOffsetSecondsAt(now));
}

bool savedFlag(const engine::SaveStore& s, const char* key) {
    std::string v = s.readString(key, "false");
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "true";
}

// Seconds of a booster left at the last tick, as the booster manager keeps them.
double savedSeconds(const engine::SaveStore& s, const char* key) {
    return s.readFloat(key, static_cast<float>(Coin2XManager::kBoosterSeconds));
}

}  // namespace

void QVNotificationsManager::awake() {
    if (!Instance.claim(this)) scene().destroy(gameObject());
}

void QVNotificationsManager::onDestroy() {
    Instance.release(this);
}

void QVNotificationsManager::onApplicationPause(bool paused) {
    if (paused)
        ScheduleLocalNotifications();
    else
        // Back in the game: what it would have told the player is on the screen now.
        CancelAllNotifications();
}

void QVNotificationsManager::ScheduleLocalNotifications() {
    engine::SaveStore* store = services().store;
    if (!store || !TutorialFlags::TUT_1_COMPLETE(*store)) return;
    if (!SettingsManager::LOCALNOTIFICATION(*store)) return;
    engine::Notifier* notifier = services().notifier;
    if (!notifier) return;
    notifier->cancelAll();
    engine::WallClock* clock = services().clock;
    const engine::DateTime now = clock ? clock->now() : engine::SystemClock().now();
    for (const engine::LocalNotification& n : Predict(now)) notifier->schedule(n);
}

void QVNotificationsManager::CancelAllNotifications() {
    if (engine::Notifier* notifier = services().notifier) notifier->cancelAll();
}

engine::LocalNotification QVNotificationsManager::make(Kind kind, const engine::DateTime& at,
                                                       std::string title, std::string body) const {
    engine::LocalNotification n;
    n.id = kind;
    n.channel = DEFAULT_NOTIFICATION_CHANNEL;
    n.title = std::move(title);
    n.body = std::move(body);
    n.at = at;
    return n;
}

std::vector<engine::LocalNotification> QVNotificationsManager::Predict(
    const engine::DateTime& now) const {
    std::vector<engine::LocalNotification> out;
    engine::SaveStore* store = services().store;
    if (!store) return out;
    // The time away that the game works out when it comes back starts at the booster worker's
    // last tick, not at the moment of the pause; every moment below is counted from there.
    const engine::DateTime from =
        savedTime(*store, Coin2XManager::kCurrentTime2X, now).value_or(now);
    auto add = [&](Kind kind, double afterSeconds, std::string title, std::string body) {
        const engine::DateTime at = from.addSeconds(afterSeconds);
        if (now < at) out.push_back(make(kind, at, std::move(title), std::move(body)));
    };

    // The board fills: on coming back, one crate drops for every whole crate interval away (at
    // the faster interval while the faster-crates booster still runs then), up to the free cells.
    GridManager* grid = GridManager::instance.get();
    BoxManager* boxes = BoxManager::instance.get();
    GameData* game = DataProvider::CurrentGameData();
    const int freeCells = grid ? grid->FREESLOTS() : 0;
    if (boxes && freeCells > 0) {
        const int factor = std::max(1, game ? game->boxIAPMultiplier() : 1);
        const bool faster = savedFlag(*store, Coin2XManager::kFasterCratesUpgrade);
        const double fastLeft =
            faster ? savedSeconds(*store, Coin2XManager::kRTymFasterCrates) : -1;
        const double fast = Coin2XManager::kFasterCrateInterval / factor;
        const double normal =
            faster ? Coin2XManager::kNormalCrateInterval / factor : boxes->boxSpawnInterval();
        double after = std::ceil(freeCells * fast);
        if (!(faster && after <= fastLeft)) after = std::ceil(freeCells * normal);
        if (normal > 0)
            add(BoardFull, after, "Your " + LAND_TEXT + " is full of " + BOX_TEXT + "!",
                "Come back and open them into new " + THEME_TEXT + ".");
    }

    // The earnings while away stop growing at their cap; they are paid once both tutorials are
    // done, and only kites on the board earn.
    if (Coin2XManager* m = Coin2XManager::instance.get();
        m && grid && TutorialFlags::TUTCompleted(*store) && grid->CoinsPerSec() > 0) {
        const double hours = m->startRewardMaxHours;
        const std::string h =
            hours == 1 ? "1 hour" : std::to_string(static_cast<int>(hours)) + " hours";
        add(EarningsCapped, hours * Coin2XManager::kHourSeconds,
            "Your " + THEME_TEXT + " have earned all the " + CURRENCY_TEXT + " they can",
            "Earnings while you are away stop after " + h + ": come back and collect them.");
    }

    // The free gift, from the level that has it; a gift already waiting is no news.
    if (LevelManager::CurrentLevelNo() >= GiftBoxTimer::kFirstLevelNo)
        if (auto at = savedTime(*store, GiftBoxTimer::kGiftboxTime, now); at && now < *at)
            out.push_back(make(FreeGiftReady, *at, "Your free gift is ready",
                               "A free crate of " + THEME_TEXT + " is waiting in the store."));

    // The boosters' ends. The 2X end is a saved wall-clock time; the others are the seconds
    // they had left at the last tick.
    if (auto end = savedTime(*store, Coin2XManager::kTargetTime2X, now); end && now < *end)
        out.push_back(make(Coins2XEnded, *end, "2X " + CURRENCY_TEXT + " has ended",
                           "Watch a video for another hour of double " + CURRENCY_TEXT + "."));
    if (savedFlag(*store, Coin2XManager::kCoin4xOverride))
        add(Coins4XEnded, savedSeconds(*store, Coin2XManager::kRTym4X),
            "4X " + CURRENCY_TEXT + " has ended",
            "Your " + THEME_TEXT + " earn at their usual rate again.");
    if (savedFlag(*store, Coin2XManager::kBatterCratesUpgrade))
        add(BetterCratesEnded, savedSeconds(*store, Coin2XManager::kRTymCrates),
            "Better " + BOX_TEXT + " have ended", "Come back and start them again in the shop.");
    if (savedFlag(*store, Coin2XManager::kFasterCratesUpgrade))
        add(FasterCratesEnded, savedSeconds(*store, Coin2XManager::kRTymFasterCrates),
            "Faster " + BOX_TEXT + " have ended", "Come back and start them again in the shop.");

    std::stable_sort(out.begin(), out.end(),
                     [](const engine::LocalNotification& a, const engine::LocalNotification& b) {
                         return a.at < b.at;
                     });
    return out;
}

}  // namespace Zephyra
