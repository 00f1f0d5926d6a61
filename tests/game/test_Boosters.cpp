// The coin and crate boosters and the time away, played on the real scene: the game is closed
// and opened again (or paused and resumed) with the clock moved on, and the tests read the
// welcome-back dialog, the board and the store.
#include <functional>
#include <string>
#include <vector>

#include "crates/BoxManager.h"
#include "economy/Coin2XManager.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Controls.h"
#include "economy/WelcomeBackScreen.h"
#include "game/LocalZone.h"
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

// The shop's coin doubling is for good and the coin boosters multiply on top of it.
TEST_F(BoosterTest, CoinDoublingAndTheBoostersMultiply) {
    struct Case {
        bool doubling;
        const char* booster;  // "", "2X" or "4X"
        float factor;         // of the start board's base rate
    };
    const Case cases[] = {{false, "", 1}, {false, "2X", 2}, {false, "4X", 4},
                          {true, "", 2},  {true, "2X", 4},  {true, "4X", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doubling ? "doubling, " : "no doubling, ") + c.booster);
        reopenAfter(1, [&] {
            if (c.doubling)
                store().writeInt(Coin2XManager::kCoinDoubling, 1);
            else
                store().deleteKey(Coin2XManager::kCoinDoubling);
            store().deleteKey(Coin2XManager::kTargetTime2X);
            store().writeString(Coin2XManager::kCoin4xOverride, "False");
            if (std::string(c.booster) == "2X")
                store().writeString(Coin2XManager::kTargetTime2X, at(3600));
        });
        if (std::string(c.booster) == "4X") boosters().EnableCoin4xOverride();
        wait(1.2);
        EXPECT_EQ(
            text("coinPerSec_Text"),
            Zephyra::CurrencyShortHand::ToShortHandString(kStartCoinsPerSec * c.factor) + "/s");
        const float before = gameData().playerCoins();
        wait(60);
        EXPECT_NEAR(gameData().playerCoins() - before, 60 * kStartCoinsPerSec * c.factor,
                    4 * c.factor);
    }
}

// The welcome-back offer belongs to the time it was made for: a video started for it pays it
// doubled even when the game went to the background while the video played.
TEST_F(BoosterTest, ADoublingVideoPaysItsOfferAfterAPauseWhileItPlayed) {
    reopenAfter(101);
    ASSERT_EQ(top(), ScreenName::WelcomeBack);
    const float before = gameData().playerCoins();
    tap("WelcomeBack/Card/doubleButton/Button_Confirm");
    ASSERT_EQ(ads.shown.size(), 1u);
    session->setPaused(true);
    session->clock().advance(200);
    session->setPaused(false);
    wait(0.5);
    ads.finish(engine::AdResult::Finished);
    steps(2);
    // The first offer (101 s) and the absence during the video (200 s) are one offer, doubled.
    EXPECT_NEAR(gameData().playerCoins() - before, 2 * (101 + 200) * kStartCoinsPerSec, 4);
    EXPECT_NE(top(), ScreenName::WelcomeBack);
    EXPECT_FALSE(store().hasKey(Coin2XManager::kAwayOffer));
}

// Each stretch of an absence pays at the coin booster that ran during it.
TEST_F(BoosterTest, TimeAwayPaysEachStretchAtTheBoosterOfTheMoment) {
    struct Case {
        const char* name;
        double twoXLeft;  // 2X time left when the game went away (0: none)
        bool fourX;       // 4X started just before
        double away;
        double coins;  // the offer at 0.8 coins a second
    };
    const Case cases[] = {
        {"2X ended an hour before the return", 2 * 3600, false, 3 * 3600,
         (2 * 3600 * 2 + 3600) * 0.8},
        {"2X ends 5 s after the return", 3 * 3600 + 5, false, 3 * 3600, 3 * 3600 * 2 * 0.8},
        {"4X through a 2-minute absence", 0, true, 120, 120 * 4 * 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopenAfter(1, [&] {
            store().writeString(Coin2XManager::kCoin4xOverride, "False");
            if (c.twoXLeft > 0)
                store().writeString(Coin2XManager::kTargetTime2X, at(c.twoXLeft + 1));
            else
                store().deleteKey(Coin2XManager::kTargetTime2X);
        });
        if (c.fourX) boosters().EnableCoin4xOverride();
        wait(1.2);
        session->setPaused(true);
        session->clock().advance(c.away);
        session->setPaused(false);
        wait(0.5);
        ASSERT_EQ(top(), ScreenName::WelcomeBack);
        const float before = gameData().playerCoins();
        tap("WelcomeBack/Card/Button_Cancel");
        EXPECT_NEAR(gameData().playerCoins() - before, c.coins, 4 + c.coins * 0.001);
    }
}

// A clock set back is no time at all: the boosters keep their time left, nothing is paid, and
// setting the clock right again pays only what lies beyond the latest time seen.
TEST_F(BoosterTest, AClockSetBackAndCorrectedNeitherPaysNorCostsBoosterTime) {
    struct Case {
        const char* name;
        std::vector<double> moves;  // clock moves while in the background, one resume each
        double twoXLeft, fasterLeft, fourXLeft;
        double paid;
    };
    const Case cases[] = {
        {"back 2 h", {-7200}, 3600, 150, 150, 0},
        {"back 2 h, then forward 2 h", {-7200, 7200}, 3600, 150, 150, 0},
        // 150 s of 4X (holding no 2X offline), 1 h of 2X, the rest of the 3 h at 1X.
        {"forward 5 h", {5 * 3600}, 0, 0, 0, (150 * 4 + (3600 - 150) * 2 + 7200) * 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopenAfter(1, [&] {
            store().writeString(Coin2XManager::kTargetTime2X, at(3600 + 1));
            store().writeString(Coin2XManager::kFasterCratesUpgrade, "True");
            store().writeFloat(Coin2XManager::kRTymFasterCrates, 151);
            store().writeString(Coin2XManager::kCoin4xOverride, "True");
            store().writeFloat(Coin2XManager::kRTym4X, 151);
        });
        // The 4X holds the 2X countdown: what 2X has left is measured against this.
        const double twoXBefore = boosters().remainingSeconds;
        float paid = 0;
        for (double move : c.moves) {
            session->setPaused(true);
            session->clock().advance(move);
            session->setPaused(false);
            wait(0.5);
            if (top() == ScreenName::WelcomeBack) {
                const float before = gameData().playerCoins();
                tap("WelcomeBack/Card/Button_Cancel");
                paid += gameData().playerCoins() - before;
            }
        }
        EXPECT_NEAR(paid, c.paid, 4 + c.paid * 0.001);
        EXPECT_NEAR(boosters().remainingSeconds, c.twoXLeft > 0 ? twoXBefore : 0, 3);
        EXPECT_NEAR(boosters().FasterCratesUpgrade ? boosters().remainingSecondsFasterCrates : 0,
                    c.fasterLeft, 3);
        EXPECT_NEAR(boosters().coin4xOverride ? boosters().remainingSeconds4x : 0, c.fourXLeft, 3);
        // The latest time seen never goes back.
        auto seen = engine::DateTime::parse(store().readString(Coin2XManager::kCurrentTime2X));
        ASSERT_TRUE(seen);
        double moved = 0;
        for (double move : c.moves) moved += move;
        EXPECT_GE(seen->secondsSince(now()), -std::min(0.0, moved) - 3);
    }
}

// However a booster ends, its video comes back: here each ends while the game is away.
TEST_F(BoosterTest, BoosterVideosComeBackWhenABoosterEndsInTheBackground) {
    struct Case {
        const char* booster;
        const char* button;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"2X", "Button_FreeCash4xAdClicked",
         [this] {
             reopenAfter(1, [&] { store().writeString(Coin2XManager::kTargetTime2X, at(60)); });
         }},
        {"4X", "Button_FreeCash4xAdClicked", [this] { boosters().EnableCoin4xOverride(); }},
        {"faster crates", "Button_FasterCrates",
         [this] { boosters().EnableFasterCratesUpgrade(); }},
        {"better crates", "Button_UpgradeCrate",
         [this] { boosters().EnableBatterCratesUpgrade(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.booster);
        c.start();
        wait(2);
        engine::GameObject* button = scene().find(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->activeSelf()) << "hidden while the booster runs";
        session->setPaused(true);
        session->clock().advance(400);
        session->setPaused(false);
        wait(1.5);
        EXPECT_TRUE(button->activeSelf());
        runScript("back\nwait 0.3\n");  // takes the earnings
    }
}

// The better-crates booster lifts the crate level for its minutes only: a restart meanwhile
// leaves the board's kites as they were.
TEST_F(BoosterTest, ARestartDuringBetterCratesLeavesTheKitesAlone) {
    layBoard({0, 0, 1, -1}, 10);
    boosters().EnableBatterCratesUpgrade();
    wait(1.2);
    session->restartScene();
    wait(0.5);
    EXPECT_EQ(kiteAt(1), 0);
    EXPECT_EQ(kiteAt(2), 0);
    EXPECT_EQ(kiteAt(3), 1);
    EXPECT_EQ(gameData().currentBoxLevel(), 1);  // still running
    wait(200);
    EXPECT_EQ(gameData().currentBoxLevel(), 0);
    EXPECT_EQ(kiteAt(1), 0);
}

// Where a booster's video is missing, its place says why.
TEST_F(BoosterTest, ACoveredOrMissingBoosterVideoSaysWhy) {
    // 2X runs: the store's 4X entry waits for it.
    reopenAfter(1, [&] { store().writeString(Coin2XManager::kTargetTime2X, at(1800)); });
    wait(1.2);
    EXPECT_FALSE(scene().find("Button_FreeCash4xAdClicked")->activeSelf());
    EXPECT_EQ(text("text_label_coin4xItemTimer"), "AFTER 2X");
    // 4X runs: the 2X video is covered until it ends, and the cover says so.
    boosters().EnableCoin4xOverride();
    wait(1.2);
    EXPECT_TRUE(scene().find("coins2xAdButtonDisabled")->activeSelf());
    EXPECT_EQ(text("coins2xAdButtonDisabled/Text"), "4X RUNS");
    EXPECT_EQ(text("coins2xAdButtonDisabled/Note"), "2X WAITS UNTIL IT ENDS");
    EXPECT_EQ(text("text_label_coin4xItemTimer").substr(0, 4), "00:0");  // its own time left
    // More than six hours of 2X: full.
    reopenAfter(1, [&] {
        store().writeString(Coin2XManager::kCoin4xOverride, "False");
        store().writeString(Coin2XManager::kTargetTime2X, at(6.5 * 3600));
    });
    wait(1.2);
    EXPECT_TRUE(scene().find("coins2xAdButtonDisabled")->activeSelf());
    EXPECT_EQ(text("coins2xAdButtonDisabled/Text"), "FULL");
    EXPECT_EQ(text("coins2xAdButtonDisabled/Note"), "MORE AFTER 6 H LEFT");
}

TEST(WelcomeBackText, TheAwayLineSaysWhatWasPaidInWordsThatFit) {
    struct Case {
        double away, paid;
        const char* line;
    };
    const Case cases[] = {
        {101, 101, "Away 1 min 41 s - all of it paid"},
        {18720, 10800, "Away 5 h 12 min - paid for 3 h, the most"},
        // Seconds the line does not show are not "the most".
        {10830, 10800, "Away 3 h - all of it paid"},
        {3 * 86400 + 600, 10800, "Away 3 days - paid for 3 h, the most"},
        // A clock that jumped ten years ahead.
        {87600 * 3600.0, 10800, "Away more than a year - paid for 3 h, the most"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zephyra::WelcomeBackScreen::AwayLine(c.away, c.paid), c.line) << c.away;
}

// Summer time begins while the game runs: the clock jumps an hour ahead, and the 2X booster
// neither loses that hour nor counts it as time away.
TEST_F(BoosterTest, SummerTimeBeginningWhilePlayingCostsTheBoosterNothing) {
    LocalZone berlin("Europe/Berlin");
    session->clock().set(*engine::DateTime::parse("2026-03-29 01:58:00"));
    reopenAfter(1, [&] {
        // The game so far ran in UTC: its saved times read as local times of this zone.
        for (const char* key : {Coin2XManager::kCurrentTime2X, Coin2XManager::kTargetTime2X})
            store().deleteKey(std::string(key) + "UtcOffset");
        store().writeString(Coin2XManager::kTargetTime2X, at(3600));
    });
    wait(60);
    EXPECT_NEAR(boosters().remainingSeconds, 3600 - 60, 3);
    // 01:59 winter time; a minute later the clock reads 03:00 summer time.
    session->clock().set(*engine::DateTime::parse("2026-03-29 03:00:00"));
    wait(60);
    EXPECT_NEAR(boosters().remainingSeconds, 3600 - 180, 3);
    EXPECT_EQ(multiplier(), 2);
    // The saved times are in the new offset now: a restart reads the same time left.
    EXPECT_EQ(store().readInt(std::string(Coin2XManager::kTargetTime2X) + "UtcOffset"), 7200);
    session->restartScene();
    wait(0.5);
    EXPECT_NE(top(), ScreenName::WelcomeBack);
    EXPECT_NEAR(boosters().remainingSeconds, 3600 - 180, 3);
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
