// The shop and the starter pack played on the real scene: the player opens the shop, takes
// offers and watches the boost videos; the tests read what the shop shows and what the store
// holds, across restarts where it matters.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CrateGame.h"
#include "economy/Coin2XManager.h"
#include "economy/LandFillManager.h"
#include "game/LocalZone.h"
#include "houseads/HouseAdService.h"
#include "progression/ShopManager.h"
#include "progression/StarterPackManager.h"
#include "ui/TutorialFlags.h"

using Quorvane::UI::ScreenName;
using Zephyra::Coin2XManager;
using Zephyra::ShopManager;
using Zephyra::StarterPackManager;

namespace {

// Puts a game into a chosen state, takes an offer by tapping, and compares the shop's texts, the
// game data and the store with numbers worked out beforehand. newGame sets the state inside the
// restart, tapInView reaches buttons further down the page, and thanks clears the card after a
// purchase so that the page behind it can be read. Countdowns are tested by waiting, or by writing
// a new end time into the store during a restart. Videos are either scripted, ending with a result
// the test picks, or played by the house advert service. Most restarts rebuild the scene within
// one session; the advert removal test also drops the session and reads the save file anew.
class Shop : public CrateGame {
  protected:
    // A save folder of the test's own, removed after it.
    std::filesystem::path saveFolder;
    // The game goes first, so nothing of it is still using the folder when that is deleted. Tests
    // that leave saveFolder empty delete nothing.
    void TearDown() override {
        CrateGame::TearDown();
        if (!saveFolder.empty()) std::filesystem::remove_all(saveFolder);
    }
    // A new game on its own store at player level `levelNo` with `value` points and `coins`.
    void newGame(int levelNo, int value, float coins = 1000,
                 const std::function<void()>& more = {}) {
        // The qualified call ends the game that is running without going through the override
        // above, which would also delete the save folder.
        CrateGame::TearDown();
        start();
        // The values are set in the restart's callback, so the new scene comes up with them. The
        // level index counts from 0: player level 5 is stored as 4.
        session->restartScene([&] {
            gameData().setCurrentPlayerLevelIndex(levelNo - 1);
            gameData().setPlayerLevelValue(value);
            gameData().setPlayerCoins(coins);
            // Calling an empty std::function would throw, hence the test. It runs last, so a
            // caller can override the values set above.
            if (more) more();
        });
        steps(5);
    }
    ScreenName top() { return gui().CURRENTSCREENNAME(); }
    // Scrolls the page with the wheel, as a player would, until `path` is in view, then taps it.
    void tapInView(const std::string& path) {
        // At most 30 turns of the wheel; after that the tap is tried wherever the target is.
        for (int i = 0; i < 30; ++i) {
            std::string why;
            engine::GameObject* o = automation::resolvePath(scene(), path, true, &why);
            ASSERT_TRUE(o) << why;
            const float y = o->rect().canvasCenter().y;
            // The target counts as in view when its centre lies between 300 and 1700, clear of
            // both ends. At y 1900 the wheel turns by -1, at y 200 by 1, and the position is read
            // afresh each time.
            if (y > 300 && y < 1700) break;
            runScript(std::string("wheel 540 1000 ") + (y >= 1700 ? "-1" : "1") + "\nwait 0.1\n");
        }
        tap(path);
    }
    StarterPackManager& pack() { return *StarterPackManager::instance.get(); }
    // Closes the thank-you card an offer taken in the shop shows.
    void thanks() {
        // As a fatal check in a helper, this ends thanks alone; the calling test carries on.
        ASSERT_EQ(top(), ScreenName::MessagePanel);
        EXPECT_EQ(text("MessagePanel/Card/title_Text"), "THANK YOU!");
        tap("defaultButton/Button_Confirm");
        steps(10);
    }
    // The milliseconds are cut before the seconds are added, so times taken at different frames of
    // one second compare equal: at 10:00:00.700, at(3600) gives 11:00:00.
    std::string at(double seconds) {
        engine::DateTime t = session->clock().now();
        t.millisecond = 0;
        return t.addSeconds(seconds).toString();
    }
};

// The one-off offers are granted on confirmation and switch adverts off; the consumables (land
// fills, coin packs) are granted once their video is watched and leave the adverts alone.
TEST_F(Shop, EveryOfferIsGrantedOnConfirmationOrAfterItsVideoAndOnlyOneOffsSwitchAdvertsOff) {
    struct Case {
        const char* offer;
        int levelNo, value;  // level 5 past half: the starter pack is on
        std::vector<std::string> taps;
        bool thanks;
        bool adsOff;
        std::function<void()> check;
        bool video = false;
    };
    const Case cases[] = {
        {"better crates",
         2,
         0,
         {"Button_OpenShop", "BuyBetterCrates"},
         true,
         true,
         [this] {
             EXPECT_EQ(gameData().currentBoxLevel(), 1);
             EXPECT_EQ(text("betterCrates/Line1_Text"), "Level 2 --> 3");
             EXPECT_EQ(text("betterCrates/Line2_Text"), "DELIVERS LEVEL 3 KITES");
         }},
        {"faster crates",
         2,
         0,
         {"Button_OpenShop", "BuyFasterCrates"},
         true,
         true,
         [this] {
             EXPECT_EQ(gameData().boxIAPMultiplier(), 2);
             EXPECT_FALSE(active("fasterCrates"));
             EXPECT_TRUE(active("fasterCrate_Banner"));
             EXPECT_FLOAT_EQ(boxes().boxSpawnInterval(), 5);
         }},
        {"more mystery",
         2,
         0,
         {"Button_OpenShop", "Button_MoreMystry"},
         true,
         true,
         [this] {
             EXPECT_EQ(gameData().giftProbMultiplier(), 2);
             EXPECT_TRUE(active("moreMystry_Banner"));
         }},
        {"coin doubling",
         2,
         0,
         {"Button_OpenShop", "BuyMoreCoins"},
         true,
         true,
         [this] {
             // It lasts: the booster worker's ticks keep the doubling.
             wait(3);
             EXPECT_EQ(gameData().playerCoinsMultiplier(), 2);
             EXPECT_TRUE(active("moreCoins_Banner"));
             // And the coin boosters go on top of it: 4X then pays 8 times.
             Zephyra::Coin2XManager::instance.get()->EnableCoin4xOverride();
             wait(1.2);
             EXPECT_EQ(gameData().playerCoinsMultiplier(), 8);
         }},
        {"5 land fills",
         2,
         0,
         {"Button_OpenShop", "LandFillPack 5/BuyLandFill"},
         true,
         false,
         [this] { EXPECT_EQ(store().readInt(Zephyra::LandFillManager::kTotalFills, -1), 8); },
         true},
        {"15 land fills",
         2,
         0,
         {"Button_OpenShop", "LandFillPack 15/BuyLandFill"},
         true,
         false,
         [this] { EXPECT_EQ(store().readInt(Zephyra::LandFillManager::kTotalFills, -1), 18); },
         true},
        {"instant coins",
         2,
         0,
         {"Button_OpenShop", "Button_OpenCoinsShop", "Button_BuyInstantCoinsClicked"},
         true,
         false,
         [this] {
             EXPECT_EQ(text("text_label_instantCoinsAmount"), "112.65K");
             EXPECT_NEAR(gameData().playerCoins(), 1000 + 112650, 40);  // 15 x 7510
         },
         true},
        {"mega coins",
         2,
         0,
         {"Button_OpenShop", "Button_OpenCoinsShop", "Button_BuyMegaCoinsClicked"},
         true,
         false,
         [this] {
             EXPECT_EQ(text("text_label_megaCoinsAmount"), "1.13M");
             EXPECT_NEAR(gameData().playerCoins(), 1000 + 1126500, 80);  // 150 x 7510
         },
         true},
        {"remove ads",
         2,
         0,
         {"Button_OpenShop", "Button_RemoveAds", "textButton/Button_Confirm"},
         false,
         true,
         [this] {
             EXPECT_EQ(store().readInt("showAds", -1), 0);
             EXPECT_TRUE(active("removeAds_Banner"));
             EXPECT_EQ(top(), ScreenName::Shop);
         }},
        {"starter pack",
         5,
         56,
         {"starterPackButton", "BuyStarterPack"},
         true,
         true,
         [this] {
             EXPECT_NEAR(gameData().playerCoins(), 3000, 10);
             EXPECT_EQ(gameData().currentBoxLevel(), 2);
             EXPECT_TRUE(store().hasKey(StarterPackManager::kStarterPackBought));
             EXPECT_FALSE(active("starterPackButton"));
         }},
        {"mega pack",
         5,
         56,
         {"starterPackButton", "Button_TryMegaPackClicked", "BuyMegaPack"},
         true,
         true,
         [this] {
             EXPECT_NEAR(gameData().playerCoins(), 6000, 20);
             EXPECT_EQ(gameData().currentBoxLevel(), 4);
             EXPECT_EQ(gameData().giftProbMultiplier(), 2);
             EXPECT_EQ(gameData().boxIAPMultiplier(), 2);
             EXPECT_TRUE(store().hasKey(StarterPackManager::kStarterPackBought));
             EXPECT_FALSE(active("starterPackButton"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        newGame(c.levelNo, c.value);
        if (c.video) useScriptedAds();
        ads.shown.clear();
        for (const std::string& p : c.taps) {
            tapInView(p);
            steps(10);
        }
        if (c.video) {
            ASSERT_EQ(ads.shown.size(), 1u) << "a consumable asks for a video";
            ads.finish(engine::AdResult::Finished);
            steps(10);
        }
        if (c.thanks) thanks();
        EXPECT_EQ(gameData().removeAds(), c.adsOff ? 1 : 0);
        c.check();
    }
}

// Each consumable can be watched for a few times a day: its card counts down what is left, a
// video not watched to the end gives and counts nothing, the count survives a restart, and
// local midnight starts a new day.
TEST_F(Shop, ConsumablesAreWatchedForAFewTimesADayAndComeBackAtMidnight) {
    struct Case {
        const char* offer;
        std::vector<std::string> open;  // the taps that show its card
        const char* card;
        const char* button;
        int perDay;  // as data/offers.json says
        std::function<float()> amount;
        float each;
    };
    const Case cases[] = {
        {"InstantCoins",
         {"Button_OpenShop", "Button_OpenCoinsShop"},
         "InstantCoins",
         "Button_BuyInstantCoinsClicked",
         3,
         [this] { return gameData().playerCoins(); },
         112650},
        {"MegaCoins",
         {"Button_OpenShop", "Button_OpenCoinsShop"},
         "MegaCoins",
         "Button_BuyMegaCoinsClicked",
         1,
         [this] { return gameData().playerCoins(); },
         1126500},
        {"LandFillsSmall",
         {"Button_OpenShop"},
         "LandFillPack 5",
         "BuyLandFill",
         3,
         [this] {
             return static_cast<float>(store().readInt(Zephyra::LandFillManager::kTotalFills, 0));
         },
         5},
        {"LandFillsLarge",
         {"Button_OpenShop"},
         "LandFillPack 15",
         "BuyLandFill",
         1,
         [this] {
             return static_cast<float>(store().readInt(Zephyra::LandFillManager::kTotalFills, 0));
         },
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        newGame(2, 0);
        useScriptedAds();
        ads.shown.clear();
        auto openCard = [&] {
            for (const std::string& p : c.open) {
                tapInView(p);
                steps(10);
            }
        };
        const std::string card = c.card;
        const std::string button = card + "/" + c.button;
        openCard();
        EXPECT_EQ(text(card + "/LeftToday/Text"),
                  std::to_string(c.perDay) + " OF " + std::to_string(c.perDay) + " LEFT TODAY");
        EXPECT_FALSE(active(card + "/AllTakenToday"));

        // Skipped: nothing given, nothing counted.
        tapInView(button);
        steps(5);
        ASSERT_EQ(ads.shown.size(), 1u);
        const float start = c.amount();
        ads.finish(engine::AdResult::Skipped);
        steps(5);
        EXPECT_FLOAT_EQ(c.amount(), start);
        EXPECT_EQ(text(card + "/LeftToday/Text"),
                  std::to_string(c.perDay) + " OF " + std::to_string(c.perDay) + " LEFT TODAY");

        for (int i = 1; i <= c.perDay; ++i) {
            SCOPED_TRACE(i);
            tapInView(button);
            steps(5);
            // The game goes to the background while the video plays: the video still pays.
            session->setPaused(true);
            session->clock().advance(30);
            session->setPaused(false);
            steps(5);
            ads.finish(engine::AdResult::Finished);
            steps(5);
            const int left = c.perDay - i;
            EXPECT_EQ(text("MessagePanel/Card/message_Text")
                          .substr(text("MessagePanel/Card/message_Text").find('\n') + 1),
                      left > 0 ? std::to_string(left) + " MORE TODAY" : "NO MORE TODAY");
            thanks();
            EXPECT_NEAR(c.amount() - start, c.each * i, c.each * 0.001f + 50);
            EXPECT_EQ(text(card + "/LeftToday/Text"),
                      left > 0
                          ? std::to_string(left) + " OF " + std::to_string(c.perDay) + " LEFT TODAY"
                          : "NONE LEFT TODAY");
        }
        EXPECT_EQ(ads.shown.size(), static_cast<size_t>(1 + c.perDay));
        // Used up: the button gives way to the note, after a restart too.
        EXPECT_FALSE(active(button));
        EXPECT_TRUE(active(card + "/AllTakenToday"));
        EXPECT_EQ(text(card + "/AllTakenToday/Text"), "ALL TAKEN");
        EXPECT_EQ(text(card + "/AllTakenToday/Note"), "MORE AFTER MIDNIGHT");
        session->restartScene();
        steps(5);
        openCard();
        EXPECT_FALSE(active(button));
        EXPECT_EQ(text(card + "/LeftToday/Text"), "NONE LEFT TODAY");

        // Past local midnight the day's videos are back.
        const engine::DateTime now = session->clock().now();
        const engine::DateTime midnight =
            engine::DateTime{now.year, now.month, now.day, 0, 0, 0, 0}.addSeconds(86400 + 1);
        session->clock().advance(midnight.secondsSince(now));
        for (int i = 0; i < 5 && top() != ScreenName::MainMenu; ++i) runScript("back\nwait 0.3\n");
        openCard();
        EXPECT_TRUE(active(button));
        EXPECT_EQ(text(card + "/LeftToday/Text"),
                  std::to_string(c.perDay) + " OF " + std::to_string(c.perDay) + " LEFT TODAY");
    }
}

TEST_F(Shop, TheOffersTextsFollowTheCrateLevel) {
    const struct {
        int crateLevel;
        bool better;
        const char* disc;
        const char* longText;
        const char* starterStep;
        int afterStarter;
    } cases[] = {
        {0, true, "Level 1 --> 2", "DELIVERS LEVEL 2 KITES", "Level 1 --> 3", 2},
        {2, true, "Level 3 --> 4", "DELIVERS LEVEL 4 KITES", "Level 3 --> 5", 4},
        {3, true, "Level 4 --> 5", "DELIVERS LEVEL 5 KITES", "Level 4 --> 5", 4},
        {4, false, "", "", "Level 5 --> 5", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crateLevel);
        newGame(5, 56, 10, [&] { gameData().setCurrentBoxLevel(c.crateLevel); });
        tap("starterPackButton");
        steps(10);
        ASSERT_EQ(top(), ScreenName::StarterPack);
        EXPECT_EQ(text("starterPack/Contents/Crates_Text"), c.starterStep);
        EXPECT_EQ(text("starterPack/Contents/Coins_Text"), "30");
        EXPECT_EQ(text("megaPack/Contents/Coins_Text"), "60");
        tap("StarterPack/Card/Button_Back");
        steps(10);
        tap("Button_OpenShop");
        steps(5);
        EXPECT_EQ(active("betterCrates"), c.better);
        if (c.better) {
            EXPECT_EQ(text("betterCrates/Line1_Text"), c.disc);
            EXPECT_EQ(text("betterCrates/Line2_Text"), c.longText);
        }
        // The shop's entry of the running pack opens it again.
        tap("Button_OpenStarterPack");
        steps(10);
        tap("BuyStarterPack");
        steps(10);
        thanks();
        EXPECT_EQ(gameData().currentBoxLevel(), c.afterStarter);
        EXPECT_FALSE(active("starterPackEntry"));
    }
}

TEST_F(Shop, TheStarterPackCountdownIsSavedOnceRestoredAfterARestartAndEnds) {
    // The comparison with half is strict, so the point added below, 55 to 56, is what starts the
    // pack.
    newGame(5, 55);  // exactly half: not yet
    EXPECT_NE(top(), ScreenName::StarterPack);
    EXPECT_FALSE(active("starterPackButton"));
    EXPECT_FALSE(store().hasKey(ShopManager::kFirstTimeStarterPackShown));

    // One more point past half shows its button, with its end a day away.
    Zephyra::LevelManager::instance->IncLevelValue(1);
    steps(5);
    EXPECT_TRUE(active("starterPackButton"));
    tap("starterPackButton");
    steps(5);
    EXPECT_EQ(top(), ScreenName::StarterPack);
    EXPECT_EQ(store().readInt(ShopManager::kFirstTimeStarterPackShown, 0), 1);
    const std::string end = store().readString(StarterPackManager::kStarterPackTime, "");
    // The end was fixed when the pack began, a few frames ago, and at() counts from now; they
    // match because both fall in the same whole second.
    EXPECT_EQ(end, at(24 * 3600));
    // A few frames have passed, and the started second is dropped, so a full day already reads
    // 23:59:59.
    EXPECT_EQ(text("Ends/timeText2"), "23:59:59");
    tap("StarterPack/Card/Button_Back");
    wait(2);
    EXPECT_TRUE(active("starterPackButton"));
    EXPECT_EQ(text("starterPackButton/timeText"), "23:59:57");

    // Another delivery and a restart keep the end where it was.
    Zephyra::LevelManager::instance->IncLevelValue(1);
    session->restartScene();
    steps(5);
    EXPECT_EQ(store().readString(StarterPackManager::kStarterPackTime, ""), end);
    EXPECT_NE(top(), ScreenName::StarterPack);
    EXPECT_TRUE(active("starterPackButton"));
    // A countdown begun anew would read 23:59:59 again.
    EXPECT_EQ(text("starterPackButton/timeText"), "23:59:57");

    // Closed for most of the day: the button counts on from the saved end.
    session->restartScene(
        [&] { store().writeString(StarterPackManager::kStarterPackTime, at(3600 + 0.5)); });
    steps(2);
    // The saved end is now about an hour ahead, as after 23 hours away, and the text follows it
    // instead of the full day.
    EXPECT_EQ(text("starterPackButton/timeText"), "00:59:59");

    // The last seconds run out while playing: the button goes, and the shop's entry with it.
    session->restartScene(
        [&] { store().writeString(StarterPackManager::kStarterPackTime, at(3)); });
    steps(2);
    // Still there with under three seconds left, so its absence after the wait comes from the
    // countdown and not from the restart.
    EXPECT_TRUE(active("starterPackButton"));
    wait(3);
    EXPECT_FALSE(active("starterPackButton"));
    EXPECT_FALSE(pack().starterPackAvailable);
    tap("Button_OpenShop");
    steps(5);
    EXPECT_FALSE(active("starterPackEntry"));

    // Over for good: a later start shows nothing and saves no new end.
    const std::string over = store().readString(StarterPackManager::kStarterPackTime, "");
    session->restartScene();
    steps(5);
    EXPECT_FALSE(active("starterPackButton"));
    EXPECT_NE(top(), ScreenName::StarterPack);
    // The level is still past half, so the points alone would qualify for a pack; the unchanged
    // end shows that none was started.
    EXPECT_EQ(store().readString(StarterPackManager::kStarterPackTime, ""), over);
}

// Summer time begins while the starter pack runs: its day is a day of real time.
TEST_F(Shop, TheStarterPacksDayAcrossTheStartOfSummerTimeIsARealDay) {
    LocalZone berlin("Europe/Berlin");
    newGame(5, 55);
    session->clock().set(*engine::DateTime::parse("2026-03-29 01:00:00"));
    Zephyra::LevelManager::instance->IncLevelValue(1);
    steps(5);
    ASSERT_TRUE(active("starterPackButton"));
    EXPECT_EQ(store().readInt(std::string(StarterPackManager::kStarterPackTime) + "UtcOffset"),
              3600);
    // Three hours later the clock reads 05:00 summer time: 21 hours are left, not 20.
    session->clock().set(*engine::DateTime::parse("2026-03-29 05:00:00"));
    session->restartScene();
    steps(2);
    EXPECT_NEAR(pack().remainingSeconds, 21 * 3600, 3);
    EXPECT_EQ(text("starterPackButton/timeText").substr(0, 4), "20:5");
}

TEST_F(Shop, TheVideoBoostsStartTheCrateBoostersOrSayNoVideo) {
    useScriptedAds();
    tap("Button_OpenShop");
    steps(5);
    tap("Button_UpgradeCrate");
    ASSERT_EQ(ads.shown.size(), 1u);
    ads.finish(engine::AdResult::Finished);
    wait(1.2);
    EXPECT_TRUE(Coin2XManager::instance->BatterCratesUpgrade);
    EXPECT_EQ(gameData().currentBoxLevel(), 1);
    EXPECT_FALSE(active("Button_UpgradeCrate"));
    EXPECT_TRUE(active("BetterCratesBoost/Running_Text"));

    tap("Button_FasterCrates");
    ASSERT_EQ(ads.shown.size(), 2u);
    ads.finish(engine::AdResult::Skipped);  // not watched: nothing
    steps(2);
    EXPECT_FALSE(Coin2XManager::instance->FasterCratesUpgrade);
    tap("Button_FasterCrates");
    ads.finish(engine::AdResult::Finished);
    wait(1.2);
    EXPECT_TRUE(Coin2XManager::instance->FasterCratesUpgrade);
    EXPECT_FLOAT_EQ(boxes()._boxSpawnInterval, 5);
    EXPECT_FALSE(active("Button_FasterCrates"));

    // Better crates bought while the boost runs stay when the boost's time is up.
    tap("BuyBetterCrates");
    steps(5);
    thanks();
    EXPECT_EQ(gameData().currentBoxLevel(), 2);
    EXPECT_FALSE(Coin2XManager::instance->BatterCratesUpgrade);
    wait(Coin2XManager::kBoosterSeconds + 2);
    EXPECT_EQ(gameData().currentBoxLevel(), 2);
    // With better crates than the boost gives, the boost is not offered.
    EXPECT_FALSE(active("Button_UpgradeCrate"));
    EXPECT_TRUE(active("betterCratesVideoNote"));
    EXPECT_TRUE(active("Button_FasterCrates"));

    ads.ready = false;
    tap("Button_FasterCrates");
    steps(5);
    EXPECT_EQ(top(), ScreenName::MessagePanel);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "VIDEO NOT AVAILABLE");
    EXPECT_EQ(text("MessagePanel/Card/message_Text"), "TRY AGAIN LATER!");
    EXPECT_EQ(ads.shown.size(), 3u);
}

TEST_F(Shop, RemovedAdvertsStayAwayAfterARestartWhileRewardedVideosStillPlay) {
    // The process id keeps test programs running at the same time out of each other's folder. What
    // an earlier run with the same id left is removed first.
    saveFolder =
        std::filesystem::temp_directory_path() / ("zephyra-shop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(saveFolder);
    saveDir = saveFolder.string();
    // The game made by the fixture started before saveDir was set, so it is replaced by one that
    // uses the folder. The override would delete the folder here.
    CrateGame::TearDown();
    start();
    // With both waiting times at 0, a full-screen advert that stays away later does so because
    // adverts were removed, not because it was too early. The settings belong to the session's
    // service, so this is called again for each new session.
    auto uncap = [&] {
        houseads::HouseAdService::Settings& st = session->houseAds()->settings();
        st.fullScreenFirstAfterSeconds = 0;
        st.fullScreenEverySeconds = 0;
    };
    uncap();
    Zephyra::VideoAds::instance->ShowBanner();
    wait(2);
    // The banner has to be seen once; otherwise its absence later would prove nothing.
    ASSERT_TRUE(session->houseAds()->bannerVisible());

    tap("Button_OpenShop");
    steps(5);
    tapInView("Button_RemoveAds");
    steps(5);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "REMOVE ADS");
    EXPECT_EQ(text("MessagePanel/Card/message_Text"), "REMOVE ADS PERMANENTLY ?");
    tap("textButton/Button_Confirm");
    steps(2);
    EXPECT_FALSE(session->houseAds()->bannerVisible()) << "the banner showing goes at once";

    // A real restart on the same save file.
    session.reset();
    start();
    uncap();
    EXPECT_EQ(gameData().removeAds(), 1);
    wait(2);
    Zephyra::VideoAds::instance->ShowInter();
    Zephyra::VideoAds::instance->ShowBanner();
    // As long as the wait that brought the banner up before the purchase.
    wait(2);
    EXPECT_FALSE(session->houseAds()->showing());
    EXPECT_FALSE(session->houseAds()->bannerVisible());
    EXPECT_FALSE(active(houseads::HouseAdService::kOverlay));

    // A video the player asks for still plays and rewards.
    ASSERT_TRUE(Zephyra::VideoAds::instance->IsRewardVideoAvailable());
    bool rewarded = false;
    // Set before the video is shown. It refers to a local variable, so it must not be called after
    // the test has ended.
    Zephyra::VideoAds::instance->OnAdRewardedCallBack = [&] { rewarded = true; };
    Zephyra::VideoAds::instance->ShowRewardVideo();
    steps(2);
    EXPECT_TRUE(session->houseAds()->showing());
    EXPECT_EQ(session->houseAds()->showingPlacement(), "rewardedVideo");
    wait(6);
    tap(houseads::HouseAdService::kClose);
    steps(2);
    // The reward is checked once the video has played and been closed, the way a player would
    // leave it.
    EXPECT_TRUE(rewarded);
}

}  // namespace
