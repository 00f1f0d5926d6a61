// The coin and crate boosters and the time away, played on the real scene: the game is closed
// and opened again (or paused and resumed) with the clock moved on, and the tests read the
// welcome-back dialog, the board and the store.
#include <string>

#include "crates/BoxManager.h"
#include "economy/Coin2XManager.h"
#include "engine/Controls.h"
#include "economy/WelcomeBackScreen.h"
#include "game/ScriptedAds.h"
#include "game/TestGame.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;
using Zephyra::Coin2XManager;

namespace {

class BoosterTest : public TestGame {
  protected:
    ScriptedAds ads;

    void SetUp() override {
        adService = &ads;
        TestGame::SetUp();
    }

    Coin2XManager& boosters() { return *Coin2XManager::instance.get(); }
    Zephyra::BoxManager& crates() { return *Zephyra::BoxManager::instance.get(); }
    // The wall clock to the second, as the saved times hold it.
    engine::DateTime now() {
        engine::DateTime t = session->clock().now();
        t.millisecond = 0;
        return t;
    }
    std::string at(double seconds) { return now().addSeconds(seconds).toString(); }

    // Closes the game, lets `whileClosed` change the save, and opens it again with the last
    // tick `away` seconds ago; then plays half a second, past the crate fill.
    void reopenAfter(double away, const std::function<void()>& whileClosed = {}) {
        session->restartScene([&] {
            store().writeString(Coin2XManager::kCurrentTime2X, at(-away));
            if (whileClosed) whileClosed();
        });
        wait(0.5);
    }
    // The board with `open` cells and the two starting kites in the first two.
    void openCells(int open) { layBoard({0, 0}, open); }

    ScreenName top() { return GUIManager::Instance.get()->CURRENTSCREENNAME(); }
    // "A/B/C": the object A anywhere, then its child B and B's child C.
    engine::GameObject* object(const std::string& path) {
        const size_t slash = path.find('/');
        engine::GameObject* o = scene().find(path.substr(0, slash));
        return o && slash != std::string::npos ? o->findPath(path.substr(slash + 1)) : o;
    }
    std::string text(const std::string& path) {
        engine::GameObject* o = object(path);
        if (!o) return "<no " + path + ">";
        auto* t = o->getComponent<engine::Text>();
        return t ? t->text : "<no text>";
    }
    std::string welcome(const std::string& part) {
        return scene().find("WelcomeBack")->findDeep(part)->getComponent<engine::Text>()->text;
    }
    bool shown(const std::string& name) {
        engine::GameObject* o = object(name);
        return o && o->activeInHierarchy();
    }
    void tap(const std::string& path) { runScript("tap " + path + "\nwait 0.2\n"); }
    int multiplier() { return gameData().playerCoinsMultiplier(); }
};

// What the start board earns: two kites of the first level.
constexpr float kStartCoinsPerSec = 0.8f;

TEST_F(BoosterTest, TimeAwayIsPaidUpToThreeHoursWithADialogAboveAHundredSecondsAndFillsTheBoardUncapped) {
    struct Case {
        double away;
        bool dialog;
        const char* earned;
        const char* doubled;
        const char* awayLine;
        int crates;  // the crates that would have dropped, limited by the 18 free cells
    };
    const Case cases[] = {
        {100, false, "", "", "", 10},
        {101, true, "YOU EARNED: 80.80", "161.60", "Away 1 min 41 s - all of it paid", 10},
        {5 * 3600, true, "YOU EARNED: 8.64K", "17.28K", "Away 5 h - paid for 3 h, the most", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        openCells(20);
        ASSERT_FLOAT_EQ(grid().CoinsPerSec(), kStartCoinsPerSec);
        const float before = gameData().playerCoins();
        reopenAfter(c.away);
        EXPECT_EQ(grid().FREESLOTS(), 18 - c.crates);
        EXPECT_EQ(top() == ScreenName::WelcomeBack, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(welcome("coinText"), c.earned);
            EXPECT_EQ(welcome("doubleCoinText"), c.doubled);
            EXPECT_EQ(welcome("awayText"), c.awayLine);
            tap("WelcomeBack/Card/Button_Cancel");
        } else {
            wait(0.2);  // a short absence is paid without a word
        }
        EXPECT_EQ(top(), ScreenName::MainMenu);
        const float paid = static_cast<float>(std::min(c.away, 3 * 3600.0)) * kStartCoinsPerSec;
        // Kites pay on their own meanwhile: a few coins more than the offer, never less.
        EXPECT_GE(gameData().playerCoins(), before + paid);
        EXPECT_LT(gameData().playerCoins(), before + paid + 5);
    }
}

// Tapped while the run's first video is still loading, the offer's video button waits (dimmed,
// not tappable) instead of saying "VIDEO NOT AVAILABLE"; it wakes once the video is ready, or
// after ten seconds without one.
TEST_F(BoosterTest, TheVideoButtonWaitsForTheFirstVideoOfARun) {
    const std::string button = "WelcomeBack/Card/doubleButton/Button_Confirm";
    auto tappable = [&] { return object(button)->getComponent<engine::Button>()->interactable(); };
    for (bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "the video comes" : "no video comes");
        session.reset();
        ads = ScriptedAds{};
        ads.ready = false;
        ads.loading = true;
        start();
        reopenAfter(101);
        ASSERT_EQ(top(), ScreenName::WelcomeBack);
        EXPECT_FALSE(tappable()) << "waiting for the video";
        tap(button);
        EXPECT_EQ(top(), ScreenName::WelcomeBack) << "no VIDEO NOT AVAILABLE";
        EXPECT_TRUE(ads.shown.empty());
        if (comes) {
            ads.ready = true;
            ads.loading = false;
            steps(2);
            EXPECT_TRUE(tappable());
            tap(button);
            EXPECT_EQ(ads.shown.size(), 1u);
        } else {
            wait(Zephyra::VideoAds::kFirstLoadSeconds);
            EXPECT_TRUE(tappable()) << "no longer than the first load may take";
            tap(button);
            EXPECT_EQ(text("MessagePanel/Card/title_Text"), "VIDEO NOT AVAILABLE");
        }
    }
}

TEST_F(BoosterTest, AVideoDoublesTheEarningsAndTheBackKeyStillPaysThemOnce) {
    reopenAfter(101);
    ASSERT_EQ(top(), ScreenName::WelcomeBack);
    const float before = gameData().playerCoins();
    ads.ready = false;
    tap("WelcomeBack/Card/doubleButton/Button_Confirm");
    EXPECT_EQ(top(), ScreenName::MessagePanel);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "VIDEO NOT AVAILABLE");
    tap("MessagePanel/Card/defaultButton/Button_Confirm");
    ASSERT_EQ(top(), ScreenName::WelcomeBack);  // the offer stays open

    ads.ready = true;
    tap("WelcomeBack/Card/doubleButton/Button_Confirm");
    ASSERT_EQ(ads.shown.size(), 1u);
    ads.finish(engine::AdResult::Finished);
    steps(1);
    EXPECT_EQ(top(), ScreenName::MessagePanel);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "DOUBLED");
    EXPECT_EQ(text("MessagePanel/Card/message_Text"), "Amount Earned: 161.60");
    EXPECT_NEAR(gameData().playerCoins(), before + 161.6f, 2);
    // A second reward of the same video pays nothing more.
    const float after = gameData().playerCoins();
    ads.finish(engine::AdResult::Finished);
    steps(1);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), after);

    // Closing the next offer with the back key takes it rather than losing it.
    reopenAfter(101);
    ASSERT_EQ(top(), ScreenName::WelcomeBack);
    const float before2 = gameData().playerCoins();
    runScript("back\nwait 0.3\n");
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_NEAR(gameData().playerCoins(), before2 + 80.8f, 1);
}

TEST_F(BoosterTest, PauseTwoHoursAndResumeOffersTheTimeAwayAndDropsTheCrates) {
    openCells(20);
    const int free = grid().FREESLOTS();
    session->setPaused(true);
    session->clock().advance(7200);
    session->setPaused(false);
    wait(0.5);
    ASSERT_EQ(top(), ScreenName::WelcomeBack);
    EXPECT_EQ(welcome("awayText"), "Away 2 h - all of it paid");
    EXPECT_EQ(welcome("coinText"), "YOU EARNED: 5.76K");
    EXPECT_EQ(grid().FREESLOTS(), 0);
    EXPECT_GT(free, 0);
}

// The 2X button says what it offers while no 2X time runs, and counts down while some does.
TEST_F(BoosterTest, TheTwoXButtonSaysWatchTwoXUntilItsTimeRuns) {
    const std::string pill = "Button_OpenDoubleCoin/timeText";
    wait(0.2);
    EXPECT_EQ(text(pill), "WATCH 2X");
    reopenAfter(1, [&] { store().writeString(Coin2XManager::kTargetTime2X, at(1800)); });
    wait(0.2);
    const std::string clock = text(pill);
    EXPECT_TRUE(clock == "00:30:00" || clock == "00:29:59") << clock;
}

TEST_F(BoosterTest, TheTwoXVideoAddsAnHourUntilSixHoursAreLeft) {
    struct Case {
        double left;
        bool offered;
        double after;
    };
    for (const Case& c :
         {Case{6.5 * 3600, false, 6.5 * 3600}, Case{5.9 * 3600, true, 6.9 * 3600}}) {
        SCOPED_TRACE(c.left);
        ads.shown.clear();
        reopenAfter(1, [&] { store().writeString(Coin2XManager::kTargetTime2X, at(c.left)); });
        EXPECT_EQ(multiplier(), 2);
        tap("Button_OpenDoubleCoin");
        ASSERT_EQ(top(), ScreenName::DoubleCoin);
        EXPECT_EQ(shown("coins2xAdButtonDisabled"), !c.offered);
        tap("DoubleCoin/Card/DoubleCoins");
        EXPECT_EQ(ads.shown.size(), c.offered ? 1u : 0u);
        if (c.offered) ads.finish(engine::AdResult::Finished);
        wait(1);
        EXPECT_NEAR(boosters().remainingSeconds, c.after, 3);
        auto end = engine::DateTime::parse(store().readString(Coin2XManager::kTargetTime2X));
        ASSERT_TRUE(end);
        EXPECT_NEAR(end->secondsSince(now()), c.after, 3);
        EXPECT_EQ(shown("Cash2X"), true);
        // 6.9 hours on the bar's 8-hour scale.
        EXPECT_NEAR(scene().find("timeBar")->getComponent<engine::Image>()->fillAmount,
                    c.after / (8 * 3600), 0.001);
        runScript("back\nwait 0.3\n");
    }
}

TEST_F(BoosterTest, FourXHoldsTheTwoXCountdownForThreeMinutes) {
    reopenAfter(1, [&] { store().writeString(Coin2XManager::kTargetTime2X, at(1800)); });
    ASSERT_EQ(multiplier(), 2);
    boosters().EnableCoin4xOverride();
    EXPECT_EQ(store().readString(Coin2XManager::kCoin4xOverride), "True");
    wait(1.05);
    EXPECT_EQ(multiplier(), 4);
    EXPECT_TRUE(shown("Cash4X"));
    EXPECT_FALSE(shown("Cash2X"));
    // The kites pay four times, and the rate says so by its colour.
    wait(0.1);
    auto* rate = scene().find("coinPerSec_Text")->getComponent<engine::Text>();
    EXPECT_EQ(rate->text, "3.20/s");
    EXPECT_EQ(rate->color, boosters().coins4xColor);

    std::string seen;  // one letter a second: the multiplier
    for (int i = 0; i < 184; ++i) {
        wait(1);
        const char m = static_cast<char>('0' + multiplier());
        if (seen.empty() || seen.back() != m) seen += m;
    }
    EXPECT_EQ(seen, "412");
    EXPECT_EQ(store().readString(Coin2XManager::kCoin4xOverride), "False");
    EXPECT_FALSE(shown("Cash4X"));
    EXPECT_TRUE(shown("Cash2X"));
    // The 2X half hour was held: only the seconds around the 4X run were counted.
    EXPECT_NEAR(boosters().remainingSeconds, 1800 - 8, 6);
}

TEST_F(BoosterTest, CrateBoostersEndOnTheirOwnTime) {
    openCells(20);
    // Faster crates: the countdown runs at 5 s, and when the booster ends the countdown starts
    // again at 10 s even though it stood at 2 s.
    boosters().FasterCratesTime = 3;
    boosters().EnableFasterCratesUpgrade();
    EXPECT_EQ(crates()._boxSpawnInterval, 5);
    EXPECT_LE(crates().remainingTime, 5);
    steps(1);
    EXPECT_TRUE(shown("FasterCratesBadge"));
    for (int i = 0; i < 600 && boosters().FasterCratesUpgrade; ++i) {
        crates().remainingTime = 2;
        steps(1);
    }
    ASSERT_FALSE(boosters().FasterCratesUpgrade);
    EXPECT_EQ(crates()._boxSpawnInterval, 10);
    EXPECT_EQ(crates().remainingTime, 10);
    EXPECT_EQ(store().readString(Coin2XManager::kFasterCratesUpgrade), "False");
    EXPECT_EQ(boosters().FasterCratesTime, 180);
    EXPECT_FALSE(shown("FasterCratesBadge"));

    // Better crates: level 1 while it runs, then level 0, even after the shop raised it to 3.
    gameData().setCurrentBoxLevel(3);
    boosters().BatterCratesTime = 3;
    boosters().EnableBatterCratesUpgrade();
    EXPECT_EQ(gameData().currentBoxLevel(), 1);
    wait(1.5);
    EXPECT_TRUE(shown("BatterCratesBadge"));
    // The label counts the booster's seconds down (a tick behind the time left).
    EXPECT_TRUE(text("BatterCratesBadge/Timer") == "00:00:03" ||
                text("BatterCratesBadge/Timer") == "00:00:02")
        << text("BatterCratesBadge/Timer");
    wait(2);
    EXPECT_FALSE(boosters().BatterCratesUpgrade);
    EXPECT_EQ(gameData().currentBoxLevel(), 0);
    EXPECT_EQ(store().readString(Coin2XManager::kBatterCratesUpgrade), "False");
    EXPECT_EQ(boosters().BatterCratesTime, 180);
    EXPECT_FALSE(shown("BatterCratesBadge"));
    EXPECT_EQ(text("BatterCratesBadge/Timer"), "00:00:00");
}

TEST_F(BoosterTest, SavedBoostersAreBroughtUpToDateAfterTimeAway) {
    struct Case {
        const char* name;
        double away;
        double twoXLeft;  // 0: none
        int multiplier;
    };
    const Case cases[] = {
        {"4X saved at 120 s, 200 s away: over", 200, 0, 1},
        {"the same with 2X time left", 200, 3600, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopenAfter(c.away, [&] {
            store().writeString(Coin2XManager::kCoin4xOverride, "tRuE");  // any case reads
            store().writeFloat(Coin2XManager::kRTym4X, 120);
            if (c.twoXLeft > 0)
                store().writeString(Coin2XManager::kTargetTime2X, at(c.twoXLeft));
            else
                store().deleteKey(Coin2XManager::kTargetTime2X);
        });
        EXPECT_FALSE(boosters().coin4xOverride);
        EXPECT_EQ(store().readString(Coin2XManager::kCoin4xOverride), "False");
        wait(1);
        EXPECT_EQ(multiplier(), c.multiplier);
        runScript("back\nwait 0.3\n");  // takes the earnings
    }

    // A running better-crates booster keeps its own minute, not the 2X hours.
    reopenAfter(10, [&] {
        store().writeString(Coin2XManager::kBatterCratesUpgrade, "True");
        store().writeFloat(Coin2XManager::kRTymCrates, 60);
        store().writeString(Coin2XManager::kTargetTime2X, at(2 * 3600));
    });
    EXPECT_NEAR(boosters().remainingSecondsBatterCrates, 50, 1.5);
    EXPECT_TRUE(boosters().BatterCratesUpgrade);
}

// The game is closed again at once after a return: the time away was counted, and neither the
// earnings nor the boosters' time that went by count a second time.
TEST_F(BoosterTest, ARestartStraightAfterAReturnCountsTheTimeAwayOnce) {
    openCells(20);
    wait(1.5);
    boosters().EnableCoin4xOverride();
    wait(1.5);
    const double left = boosters().remainingSeconds4x;
    session->setPaused(true);
    session->clock().advance(100.5);
    session->setPaused(false);
    wait(0.5);  // back, and closed again before the booster's next tick
    const int crates = 20 - grid().FREESLOTS();
    session->restartScene();
    wait(0.5);
    EXPECT_NEAR(boosters().remainingSeconds4x, left - 101, 2);
    EXPECT_EQ(20 - grid().FREESLOTS(), crates) << "the crates missed while away drop once";
    EXPECT_NE(top(), ScreenName::WelcomeBack);
}

TEST_F(BoosterTest, AClockSetBackIsSaidAndGivesNoBoosterTime) {
    openCells(20);
    const float before = gameData().playerCoins();
    const int free = grid().FREESLOTS();
    // The last tick is two hours ahead of the clock now.
    reopenAfter(-2 * 3600, [&] {
        store().writeString(Coin2XManager::kCoin4xOverride, "True");
        store().writeFloat(Coin2XManager::kRTym4X, 120);
        store().writeString(Coin2XManager::kTargetTime2X, at(2 * 3600 + 1800));
    });
    ASSERT_EQ(top(), ScreenName::WelcomeBack);
    EXPECT_EQ(welcome("awayText"), "The clock went back 2 h - nothing to pay");
    EXPECT_EQ(welcome("coinText"), "YOU EARNED: 0");
    EXPECT_FALSE(shown("WelcomeBack/Card/doubleButton"));
    EXPECT_EQ(grid().FREESLOTS(), free);  // no crates for negative time
    // The boosters keep what they had at the last tick.
    EXPECT_NEAR(boosters().remainingSeconds4x, 120, 1.5);
    EXPECT_NEAR(boosters().remainingSeconds, 1800, 1.5);
    tap("WelcomeBack/Card/Button_Cancel");
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_LT(gameData().playerCoins(), before + 5);
}

TEST_F(BoosterTest, SavedTimesThatCannotBeReadCountAsAbsent) {
    openCells(20);
    const int free = grid().FREESLOTS();
    session->restartScene([&] {
        store().writeString(Coin2XManager::kCurrentTime2X, "2026-13-40 99:00:00");
        store().writeString(Coin2XManager::kTargetTime2X, "tomorrow");
    });
    wait(0.5);
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(grid().FREESLOTS(), free);
    EXPECT_EQ(multiplier(), 1);
    EXPECT_FALSE(store().hasKey(Coin2XManager::kTargetTime2X));
    EXPECT_EQ(store().readString(Coin2XManager::kCurrentTime2X), at(0));
}

TEST(WelcomeBackText, DurationsReadAsAPlayerSaysThem) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {{40, "40 s"},          {60, "1 min"},       {101, "1 min 41 s"},
                          {2525, "42 min 5 s"},  {3600, "1 h"},       {3659, "1 h"},
                          {18720, "5 h 12 min"}, {7500, "2 h 5 min"}, {-5, "0 s"}};
    for (const Case& c : cases)
        EXPECT_EQ(Zephyra::WelcomeBackScreen::DurationText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(Zephyra::WelcomeBackScreen::AwayLine(18720, 10800),
              "Away 5 h 12 min - paid for 3 h, the most");
}

}  // namespace
