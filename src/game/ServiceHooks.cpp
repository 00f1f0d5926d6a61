#include "game/ServiceHooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "board/GridManager.h"
#include "crates/BoxManager.h"
#include "crates/GiftBoxTimer.h"
#include "economy/Coin2XManager.h"
#include "engine/SavedTime.h"
#include "progression/LevelManager.h"
#include "progression/PlayTime.h"
#include "records/DataProvider.h"
#include "services/QVNotificationsManager.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/SettingsManager.h"
#include "ui/TutorialFlags.h"
#include "ui/TutorialManager.h"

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

bool NotificationPlanner::NotificationsWanted(engine::SaveStore& store) const {
    return TutorialFlags::TUT_1_COMPLETE(store) && SettingsManager::LOCALNOTIFICATION(store);
}

std::vector<engine::LocalNotification> NotificationPlanner::Plan(
    const QVNotificationsManager& manager, engine::SaveStore& store,
    const engine::DateTime& now) const {
    std::vector<engine::LocalNotification> out;
    // The time away that the game works out when it comes back starts at the booster worker's
    // last tick, not at the moment of the pause; every moment below is counted from there.
    const engine::DateTime from =
        savedTime(store, Coin2XManager::kCurrentTime2X, now).value_or(now);
    auto add = [&](QVNotificationsManager::Kind kind, double afterSeconds, std::string title,
                   std::string body) {
        const engine::DateTime at = from.addSeconds(afterSeconds);
        if (now < at) out.push_back(manager.make(kind, at, std::move(title), std::move(body)));
    };

    // The board fills: on coming back, one crate drops for every whole crate interval away (at
    // the faster interval while the faster-crates booster still runs then), up to the free cells.
    GridManager* grid = GridManager::instance.get();
    BoxManager* boxes = BoxManager::instance.get();
    GameData* game = DataProvider::CurrentGameData();
    const int freeCells = grid ? grid->FREESLOTS() : 0;
    if (boxes && freeCells > 0) {
        const int factor = std::max(1, game ? game->boxIAPMultiplier() : 1);
        const bool faster = savedFlag(store, Coin2XManager::kFasterCratesUpgrade);
        const double fastLeft = faster ? savedSeconds(store, Coin2XManager::kRTymFasterCrates) : -1;
        const double fast = Coin2XManager::kFasterCrateInterval / factor;
        const double normal =
            faster ? Coin2XManager::kNormalCrateInterval / factor : boxes->boxSpawnInterval();
        double after = std::ceil(freeCells * fast);
        if (!(faster && after <= fastLeft)) after = std::ceil(freeCells * normal);
        if (normal > 0)
            add(QVNotificationsManager::BoardFull, after,
                "Your " + manager.LAND_TEXT + " is full of " + manager.BOX_TEXT + "!",
                "Come back and open them into new " + manager.THEME_TEXT + ".");
    }

    // The earnings while away stop growing at their cap; they are paid once both tutorials are
    // done, and only kites on the board earn.
    if (Coin2XManager* m = Coin2XManager::instance.get();
        m && grid && TutorialFlags::TUTCompleted(store) && grid->CoinsPerSec() > 0) {
        const double hours = m->startRewardMaxHours;
        const std::string h =
            hours == 1 ? "1 hour" : std::to_string(static_cast<int>(hours)) + " hours";
        add(QVNotificationsManager::EarningsCapped, hours * Coin2XManager::kHourSeconds,
            "Your " + manager.THEME_TEXT + " have earned all the " + manager.CURRENCY_TEXT +
                " they can",
            "Earnings while you are away stop after " + h + ": come back and collect them.");
    }

    // The free gift, from the level that has it; a gift already waiting is no news.
    if (LevelManager::CurrentLevelNo() >= GiftBoxTimer::kFirstLevelNo)
        if (auto at = savedTime(store, GiftBoxTimer::kGiftboxTime, now); at && now < *at)
            out.push_back(manager.make(
                QVNotificationsManager::FreeGiftReady, *at, "Your free gift is ready",
                "A free crate of " + manager.THEME_TEXT + " is waiting in the store."));

    // The boosters' ends. The 2X end is a saved wall-clock time; the others are the seconds
    // they had left at the last tick.
    if (auto end = savedTime(store, Coin2XManager::kTargetTime2X, now); end && now < *end)
        out.push_back(manager.make(
            QVNotificationsManager::Coins2XEnded, *end,
            "2X " + manager.CURRENCY_TEXT + " has ended",
            "Watch a video for another hour of double " + manager.CURRENCY_TEXT + "."));
    if (savedFlag(store, Coin2XManager::kCoin4xOverride))
        add(QVNotificationsManager::Coins4XEnded, savedSeconds(store, Coin2XManager::kRTym4X),
            "4X " + manager.CURRENCY_TEXT + " has ended",
            "Your " + manager.THEME_TEXT + " earn at their usual rate again.");
    if (savedFlag(store, Coin2XManager::kBatterCratesUpgrade))
        add(QVNotificationsManager::BetterCratesEnded,
            savedSeconds(store, Coin2XManager::kRTymCrates),
            "Better " + manager.BOX_TEXT + " have ended",
            "Come back and start them again in the shop.");
    if (savedFlag(store, Coin2XManager::kFasterCratesUpgrade))
        add(QVNotificationsManager::FasterCratesEnded,
            savedSeconds(store, Coin2XManager::kRTymFasterCrates),
            "Faster " + manager.BOX_TEXT + " have ended",
            "Come back and start them again in the shop.");

    return out;
}

bool AdsRemoved() {
    DataProvider* dp = DataProvider::instance.get();
    return dp && dp->records().gameData().removeAds() == 1;
}

void HookUpVideoAds(VideoAds& ads) {
    ads.AdsRemoved = AdsRemoved;
    ads.PlaySeconds = [] { return PlayTime::Seconds(); };
    ads.GoodNewsShowing = [] {
        Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get();
        if (!gui || !gui->CURRENTPANEL()) return false;
        const Quorvane::UI::ScreenName top = gui->CURRENTSCREENNAME();
        return top == Quorvane::UI::ScreenName::LevelUp ||
               top == Quorvane::UI::ScreenName::NewUnit;
    };
}

bool ScreenOpener::HoldScreens() {
    Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get();
    if (!gui) return false;
    gui->pTutorial = true;
    gui->AnyPanel = true;
    return true;
}

void ScreenOpener::ReleaseScreens() {
    // A tutorial that took the screen meanwhile keeps holding the back key.
    const TutorialManager* tutorial = TutorialManager::instance.get();
    if (tutorial && tutorial->holding()) return;
    if (Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get()) {
        gui->pTutorial = false;
        gui->AnyPanel = gui->navPanel.size() > 1;
    }
}

bool ScreenOpener::MainScreenCovered() const {
    const Quorvane::UI::GUIManager* gui = Quorvane::UI::GUIManager::Instance.get();
    if (!gui) return false;
    using Quorvane::UI::ScreenName;
    if (gui->CURRENTSCREENNAME() != ScreenName::MainMenu || gui->isExitingNow) return true;
    const engine::GameObject* info = gui->itemInformationScreen.get();
    return info && info->activeInHierarchy();
}

}  // namespace Zephyra
