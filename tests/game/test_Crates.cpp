// The crate countdown, the crates it drops and places, and opening them, played through the real
// scene as a player would.
#include <compare>
#include <set>

#include "CrateGame.h"
#include "ui/TutorialFlags.h"

using Zephyra::Box;
using Zephyra::BoxType;

namespace {

// Adds nothing to CrateGame. It exists because TEST_F takes a fixture class and uses its name as
// the suite name.
class Crates : public CrateGame {};

}  // namespace

// The table has a value on both sides of each step: 3 and 4, 5 and 6, 10 and 11. The offer's
// multiplier of 2 gives 0.4 at level 1 and at level 11 alike, so it replaces the level's chance
// and does not scale it.
TEST_F(Crates, MysteryChanceFollowsPlayerLevelAndTheShopOffer) {
    const struct {
        int level, multiplier;
        float chance;
    } cases[] = {{1, 1, 0},      {3, 1, 0},     {4, 1, 0.04f}, {5, 1, 0.04f}, {6, 1, 0.08f},
                 {10, 1, 0.08f}, {11, 1, 0.2f}, {35, 1, 0.2f}, {1, 2, 0.4f},  {11, 2, 0.4f}};
    for (const auto& c : cases) {
        setPlayerLevel(c.level);
        gameData().setGiftProbMultiplier(c.multiplier);
        EXPECT_FLOAT_EQ(boxes().probabilityOFMystryBox(), c.chance) << "level " << c.level;
        // Read after the call above, so the field has to hold what the method just returned. The
        // normal chance is the remainder: level 6 gives 0.08 and 0.92.
        EXPECT_FLOAT_EQ(boxes()._probabilityOFMystryBox, c.chance);
        EXPECT_FLOAT_EQ(boxes().probabilityOFNormalBox(), 1 - c.chance);
    }
}

TEST_F(Crates, DroppedCratesAreMysteryCratesOnlyFromLevelFourOrWithTheOffer) {
    // 40 open cells filled again and again: at level 3 not one mystery crate, with the offer
    // about four in ten.
    auto countMystery = [&](int level, int multiplier) {
        layBoard({}, 40);
        setPlayerLevel(level);
        gameData().setGiftProbMultiplier(multiplier);
        int mystery = 0, all = 0;
        for (int round = 0; round < 5; ++round) {
            boxes().Button_TestSpawn();
            for (int n = 1; n <= 40; ++n) {
                Box* b = boxAt(n);
                // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a
                // value and would not compile in a lambda that returns int. The null check below
                // therefore has to skip the cell by hand.
                EXPECT_NE(b, nullptr);
                if (!b) continue;
                mystery += b->boxType == BoxType::Mystry;
                ++all;
                // Frees the cell for the next round. No frame runs between rounds, so the next
                // Button_TestSpawn must already see all 40 cells as free, or the total below falls
                // short of 200.
                scene().destroy(b->gameObject());
            }
        }
        EXPECT_EQ(all, 200);
        return mystery;
    };
    EXPECT_EQ(countMystery(3, 1), 0);
    int withOffer = countMystery(3, 2);
    // 200 crates at a chance of 0.4 average 80, with a standard deviation of about 7. The bounds
    // lie 30 away on either side, over four deviations, so a random run very rarely falls outside.
    EXPECT_GT(withOffer, 50);
    EXPECT_LT(withOffer, 110);
}

TEST_F(Crates, CountdownLengthHalvesWithTheBoosterAndAgainWithTheShopOffer) {
    const struct {
        float base;
        // Divides the base: 5 seconds with a multiplier of 2 gives 2.5.
        int iap;
        float interval;
    } cases[] = {{10, 1, 10}, {5, 1, 5}, {10, 2, 5}, {5, 2, 2.5f}};
    for (const auto& c : cases) {
        layBoard({0}, 6);
        boxes()._boxSpawnInterval = c.base;
        gameData().setBoxIAPMultiplier(c.iap);
        EXPECT_FLOAT_EQ(boxes().boxSpawnInterval(), c.interval);
        wait(0.6);  // the first free-cell check
        // Set by hand after the first check, so that the two waits below measure one whole
        // interval from a known start: 0.1 seconds before its end there is no crate, 0.1 seconds
        // after it there is one.
        boxes().remainingTime = boxes().boxSpawnInterval();
        wait(c.interval - 0.1);
        EXPECT_EQ(crateCount(), 0) << c.interval;
        wait(0.2);
        EXPECT_EQ(crateCount(), 1) << c.interval;
        // The drop refills the countdown. About 0.1 seconds of the new interval have passed by
        // now, which the tolerance covers. Five of the six cells were free, so the board is not
        // full and the countdown goes on.
        EXPECT_NEAR(boxes().remainingTime, c.interval, 0.2f);
    }
}

TEST_F(Crates, ButtonShowsWholeSecondsAndTheBarFills) {
    layBoard({0}, 6);
    wait(0.6);
    wait(2.3);  // 10 - 2.3 = 7.7 left
    EXPECT_EQ(text("time_Text"), "8");
    auto* bar = scene().find("timebar_Image")->getComponent<engine::Image>();
    // The bar shows the elapsed share, not the remaining one: 2.3 of 10 seconds is 0.23.
    EXPECT_NEAR(bar->fillAmount, 0.23f, 0.02f);
    EXPECT_EQ(bar->sprite, "crate/normal/0");
    gameData().setCurrentBoxLevel(3);
    // The bar's sprite follows the crate level, and it is checked after this call because
    // UpdateBoxSprite is what applies the new level to it.
    boxes().UpdateBoxSprite();
    EXPECT_EQ(bar->sprite, "crate/normal/3");
}

TEST_F(Crates, TapWithHalfASecondLeftDropsTheCrateOnTheNextFrame) {
    layBoard({0}, 6);
    wait(0.6);
    boxes().remainingTime = 0.5f;
    EXPECT_EQ(crateCount(), 0);
    // The press and release are spelled out instead of using tap(), so that the test controls
    // exactly how many frames pass before the crate is expected.
    scene().pointerDown(scene().find("CreateBox_Button")->rect().canvasCenter());
    steps(1);
    scene().pointerUp(scene().find("CreateBox_Button")->rect().canvasCenter());
    steps(1);  // the click lands in this frame's events, the countdown step follows
    EXPECT_EQ(crateCount(), 1);
    // The tap takes 0.5 down to -0.5, which counts as run out. The overshoot is dropped, not
    // carried over: carrying it would leave 9.5 here, outside the tolerance.
    EXPECT_NEAR(boxes().remainingTime, 10, 0.05f);
    // Each tap takes one second off.
    tap("CreateBox_Button");
    EXPECT_NEAR(boxes().remainingTime, 9, 0.05f);
}

TEST_F(Crates, FullBoardStopsTheCountdownAndAFreedCellRestartsItFromTheFullInterval) {
    // Cells 1 and 2 hold the same kite so that they can merge later and free a cell. The other
    // kites differ.
    layBoard({3, 3, 1, 2, 4}, 6);  // one free cell
    wait(0.6);
    EXPECT_TRUE(boxes().startTimer);
    EXPECT_FALSE(active("fullText"));
    wait(10);
    ASSERT_EQ(crateCount(), 1);
    EXPECT_FALSE(boxes().startTimer);
    EXPECT_TRUE(active("fullText"));
    EXPECT_TRUE(active("BoxFrame"));
    EXPECT_FALSE(active("TimeGroup"));
    EXPECT_FLOAT_EQ(scene().find("timebar_Image")->getComponent<engine::Image>()->fillAmount, 0);
    // An exact comparison is possible because the countdown is refilled once and then stands
    // still. If it were still running, some frames would already have been taken off.
    EXPECT_FLOAT_EQ(boxes().remainingTime, 10);

    // A tap on a full board changes nothing.
    tap("CreateBox_Button");
    wait(5);
    EXPECT_FLOAT_EQ(boxes().remainingTime, 10);
    EXPECT_EQ(crateCount(), 1);

    // Kite 3 dropped on kite 3 makes kite 4 in cell 2 and empties cell 1. The state is checked
    // with no wait in between, so the merge itself must restart the countdown, not a later
    // periodic check.
    drag(1, 2);  // merge: one cell frees
    EXPECT_EQ(kiteAt(2), 4);
    EXPECT_TRUE(boxes().startTimer);
    EXPECT_FALSE(active("fullText"));
    EXPECT_FALSE(active("BoxFrame"));
    EXPECT_TRUE(active("TimeGroup"));
    // 9.8 seconds without a crate and one by 10.2 shows that the restart used the full interval.
    // The tap and the wait on the full board did not shorten it.
    wait(9.8);
    EXPECT_EQ(crateCount(), 1);
    wait(0.4);
    EXPECT_EQ(crateCount(), 2);
}

TEST_F(Crates, ALevelUpThatOpensACellOnAFullBoardRestartsTheCountdown) {
    // Five kites and a level-1 crate fill the six cells; the level bar is full, so the crate's
    // one level point raises the level, which opens cell 7.
    layCrates({2, 3, 4, 5, 6}, {{6, BoxType::Normal, 1, -1}}, 6,
              [&] { gameData().setPlayerLevelValue(10); });
    wait(0.6);
    ASSERT_TRUE(active("fullText"));
    tapCell(6);
    // The level point flies to the badge; the frame it lands in opens the cell.
    for (int i = 0; i < 180 && gameData().maxGridSlots() < 7; ++i) steps(1);
    ASSERT_EQ(gameData().maxGridSlots(), 7);
    // The test does not close this screen, so the countdown has to run with the level-up screen
    // up, unlike under the store.
    ASSERT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::LevelUp);
    EXPECT_FALSE(active("fullText")) << "the new cell is free";
    EXPECT_FALSE(active("BoxFrame"));
    EXPECT_TRUE(active("TimeGroup"));
    EXPECT_TRUE(boxes().startTimer);
    wait(9.8);
    EXPECT_EQ(boxAt(7), nullptr);
    wait(0.4);
    EXPECT_NE(boxAt(7), nullptr) << "a crate drops into the new cell after one full countdown";
    EXPECT_TRUE(active("fullText")) << "and the board is full again";
}

TEST_F(Crates, CountdownHoldsStillBeforeTheFirstTutorialAndWhileTheStoreIsOpen) {
    layBoard({0}, 6);
    wait(0.6);
    boxes().remainingTime = 6;
    wait(0.5);
    const float left = boxes().remainingTime;
    ASSERT_NEAR(left, 5.5f, 0.05f);

    Zephyra::TutorialFlags::set(store(), Zephyra::TutorialFlags::kTut1, false);
    // Twice the full interval of 10 seconds: a countdown that was merely slow would show here as a
    // changed value or a dropped crate.
    wait(20);
    EXPECT_FLOAT_EQ(boxes().remainingTime, left);
    Zephyra::TutorialFlags::set(store(), Zephyra::TutorialFlags::kTut1, true);

    // First the flag by itself, then the real store screen below: each has to hold the countdown.
    boxes().IsShopOpen = true;
    wait(20);
    EXPECT_FLOAT_EQ(boxes().remainingTime, left);
    boxes().IsShopOpen = false;

    tap("storeButton");
    ASSERT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::Store);
    const float inStore = boxes().remainingTime;  // the tap's own frame still counted
    wait(20);
    EXPECT_FLOAT_EQ(boxes().remainingTime, inStore);
    // A refusal of the store covers it; the store is still open beneath, so the crates wait.
    gui().OpenScreenExplicitly(Quorvane::UI::ScreenName::MessagePanel);
    gui().CURRENTPANEL()->getComponent<Quorvane::UI::MessagePanel>()->ShowMessage(
        "SORRY", "NOT ENOUGH SPACE!", "", nullptr, nullptr, false);
    wait(20);
    EXPECT_FLOAT_EQ(boxes().remainingTime, inStore) << "the dialog over the store";
    tap("MessagePanel/Card/defaultButton/Button_Confirm");
    // With the dialog gone the store is on top again, so closing the dialog must not let the
    // countdown go.
    wait(0.2);
    EXPECT_FLOAT_EQ(boxes().remainingTime, inStore);
    scene().backKey();  // the store's own page is built elsewhere: left as every player can
    wait(1);
    // The countdown resumes from where it stood: one second of waiting takes off one second. A
    // restart from the full interval would fail here.
    EXPECT_NEAR(boxes().remainingTime, inStore - 1, 0.05f);
    EXPECT_EQ(crateCount(), 0);
}

// The three kites leave three free cells, so asking for 5 places 3. Zero and a negative count
// place nothing, and the kites already on the board stay.
TEST_F(Crates, FillLandPlacesOneCratePerFreeCellUpToTheCount) {
    const struct { int ask, placed; } cases[] = {{5, 3}, {2, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        layBoard({0, 1, 2}, 6);
        wait(0.6);
        boxes().FillLand(c.ask);
        EXPECT_EQ(crateCount(), c.placed) << c.ask;
        EXPECT_EQ(kiteAt(1), 0);
        // The countdown stops in the same call that takes the last free cell. It is read with no
        // wait after FillLand, so a later check would come too late.
        EXPECT_EQ(boxes().startTimer, c.placed < 3);
    }
    layBoard({0, 1}, 6);
    boxes().Button_TestSpawn();
    EXPECT_EQ(crateCount(), 4);
    EXPECT_TRUE(active("fullText"));
    // A full board takes no more crates of any kind.
    boxes().CreateGiftBox();
    // Units are passed by pointer into the unit list. The test goes on to count crates, as a call
    // on a full board must return without placing one.
    boxes().CreateUnitBox(&units().units[4], true);
    boxes().FillLand(2);
    EXPECT_EQ(crateCount(), 4);
}

TEST_F(Crates, PlacedCratesAreSavedAndComeBackAsTheSameKindsAfterARestart) {
    layBoard({}, 8);
    gameData().setCurrentBoxLevel(2);
    // Goes into the cell it is given and takes the current crate level, 2. The three calls after
    // it choose their own cells, which is why the crates are compared as a set and not cell by
    // cell.
    boxes().SpawnBox(slot(1));
    boxes().CreateGiftBox();
    // The last argument selects the kind: true gives a FreeVideo crate and false a UnitSpawner,
    // both holding the given kite.
    boxes().CreateUnitBox(&units().units[7], true);
    boxes().CreateUnitBox(&units().units[5], false);
    struct Seen {
        BoxType kind;
        int level, kite;
        // std::set needs an ordering and the comparison of two sets needs equality; the defaulted
        // operator supplies both.
        auto operator<=>(const Seen&) const = default;
    };
    auto seen = [&] {
        std::set<Seen> s;
        for (int n = 1; n <= 8; ++n)
            if (Box* b = boxAt(n)) {
                s.insert({b->boxType, b->boxlevel, b->unit() ? b->unit()->id : -1});
                EXPECT_EQ(b->rect().anchoredPosition, boxes().offset) << n;
            }
        return s;
    };
    const std::set<Seen> before = seen();
    const std::set<Seen> expected = {{BoxType::Normal, 2, -1},
                                     {BoxType::Gift, 0, -1},
                                     {BoxType::UnitSpawner, 0, 5},
                                     {BoxType::FreeVideo, 0, 7}};
    EXPECT_EQ(before, expected);
    // The restart replaces the scene, so Box pointers taken before it must not be used afterwards.
    // seen() looks each crate up again.
    session->restartScene();
    steps(1);
    EXPECT_EQ(seen(), expected);
}

TEST_F(Crates, LowOrdinaryCratesAreRaisedToTheCrateLevelOnLoad) {
    layCrates({1}, {{2, BoxType::Normal, 2, -1}, {3, BoxType::Mystry, 0, -1}}, 6,
              [&] { gameData().setCurrentBoxLevel(3); });
    // Loose kites are raised as well: kite 1 becomes 3, the crate level.
    EXPECT_EQ(kiteAt(1), 3);
    ASSERT_NE(boxAt(2), nullptr);
    EXPECT_EQ(boxAt(2)->boxType, BoxType::Normal);
    EXPECT_EQ(boxAt(2)->boxlevel, 3);
    // The saved slot data has to change with the crate on screen, or the next load would bring
    // back the old level.
    EXPECT_EQ(slot(2)->slotData->boxLevel(), 3);
    ASSERT_NE(boxAt(3), nullptr);
    EXPECT_EQ(boxAt(3)->boxType, BoxType::Mystry);

    // A raise while playing swaps the crate in the scene too.
    gameData().setCurrentBoxLevel(4);
    grid().ReplaceUpdatedItems();
    ASSERT_NE(boxAt(2), nullptr);
    EXPECT_EQ(boxAt(2)->boxlevel, 4);
    // The count shows that the old crate was replaced: one left behind would add another child to
    // the cell.
    EXPECT_EQ(slot(2)->gameObject()->childCount(), 3);
}

TEST_F(Crates, AKiteDroppedOnACrateSwapsWithItAndTheCrateKeepsItsKite) {
    layCrates({9}, {{2, BoxType::FreeVideo, 0, 6}}, 6);
    // Different things do not merge, so the two trade places. The crate must also return to its
    // standard offset in the new cell.
    drag(1, 2);
    EXPECT_EQ(kiteAt(2), 9);
    ASSERT_NE(boxAt(1), nullptr);
    EXPECT_EQ(boxAt(1)->rect().anchoredPosition, boxes().offset);
    session->restartScene();
    steps(1);
    ASSERT_NE(boxAt(1), nullptr);
    EXPECT_EQ(boxAt(1)->boxType, BoxType::FreeVideo);
    ASSERT_NE(boxAt(1)->unit(), nullptr);
    EXPECT_EQ(boxAt(1)->unit()->id, 6);
    // Opening it after the restart shows that kite 6 went along through both the swap and the
    // save.
    tapCell(1);
    EXPECT_EQ(kiteAt(1), 6);
}

// A Normal crate opens into the kite numbered like its level, so level 3 gives kite 3; the other
// two kinds give the kite they hold. Each result is lower than 10, so the new kite is the lowest
// on the board in every case.
TEST_F(Crates, OpeningGivesTheCratesKiteAndOnlySomeKindsRunTheStuckCheck) {
    // Five different kites and a crate on six cells: once the crate opens into yet another
    // kite the board is stuck, and the stuck check turns the lowest kite into the next one.
    const struct {
        BoxType kind;
        int level, kite, opensInto;
        bool stuckCheck;
    } cases[] = {{BoxType::Normal, 0, -1, 0, true},
                 {BoxType::Normal, 3, -1, 3, true},
                 {BoxType::UnitSpawner, 0, 8, 8, true},
                 {BoxType::FreeVideo, 0, 8, 8, false}};
    for (const auto& c : cases) {
        std::vector<int> kites = {10, 11, 12, 13, 14};
        layCrates(kites, {{6, c.kind, c.level, c.kite}}, 6);
        wait(0.6);
        tapCell(6);
        EXPECT_EQ(boxAt(6), nullptr);
        EXPECT_EQ(kiteAt(6), c.opensInto);
        EXPECT_EQ(slot(6)->slotData->type(), Zephyra::SlotType::Unit);
        // The opened kite is checked before this wait and again after it, since the stuck check
        // runs with a delay. A FreeVideo crate skips it, and its kite 8 stays.
        wait(0.3);
        // The lowest kite (cell 6) becomes a copy of the second lowest (10, cell 1).
        EXPECT_EQ(kiteAt(6), c.stuckCheck ? 10 : c.opensInto) << static_cast<int>(c.kind);
    }
}

// The lower end can be drawn and the upper one cannot, unless they are equal. The other tests put
// MaxItemID four below the highest unlocked kite, so 10 gives 6 and draws of 1 to 5, while 5 gives
// 1 and leaves a single result with nothing to upgrade to.
TEST_F(Crates, MysteryAndGiftCratesDrawBetweenMinItemIdAndMaxItemId) {
    const struct {
        int highest;
        std::set<int> draws;
        bool offer;
    } cases[] = {{10, {1, 2, 3, 4, 5}, true}, {5, {1}, false}};
    for (const auto& c : cases) {
        for (BoxType kind : {BoxType::Mystry, BoxType::Gift}) {
            std::set<int> got;
            // Enough rounds to see each kite: if the five are equally likely, one of them stays
            // out of 30 draws with a chance of about 0.1 percent. The board is laid anew each time
            // because the crate stays until collected.
            for (int round = 0; round < 30; ++round) {
                layCrates({}, {{1, kind, 0, -1}}, 6,
                          [&] { gameData().setHighestUnitUnlocked(c.highest); });
                EXPECT_EQ(units().MinItemID(), 1);
                tapCell(1);
                EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MystryGiftBox);
                wait(1.1);
                got.insert(shownKite());
                EXPECT_EQ(offersUpgrade(), c.offer);
                EXPECT_NE(boxAt(1), nullptr);  // stays until collected
            }
            EXPECT_EQ(got, c.draws) << c.highest;
        }
    }
}

TEST_F(Crates, FourUpgradeVideosEndAtMaxItemIdAndCollectPlacesTheKite) {
    layCrates({}, {{1, BoxType::Mystry, 0, -1}}, 6,
              [&] { gameData().setHighestUnitUnlocked(20); });  // MaxItemID 16
    useScriptedAds();
    tapCell(1);
    wait(1.1);
    int last = shownKite();
    for (int video = 1; video <= 4; ++video) {
        ASSERT_TRUE(offersUpgrade()) << video;
        tap("upgrade_Button/Button_Confirm");
        ASSERT_EQ(ads.shown.size(), static_cast<size_t>(video));
        ads.finish(engine::AdResult::Finished);
        wait(1.1);
        if (video < 4) {
            EXPECT_GT(shownKite(), last);
        }
        last = shownKite();
        // A kite at HighestItemInStore ends the videos early, since there is no further offer to
        // assert on. The checks after the loop must hold either way.
        if (last >= Box::HighestItemInStore()) break;
    }
    EXPECT_EQ(shownKite(), units().MaxItemID());
    EXPECT_FALSE(offersUpgrade());
    EXPECT_TRUE(active("maxButton"));
    // Button_Cancel is the panel's collect button: tapping it puts the shown kite in the crate's
    // cell and closes the panel.
    tap("Card/Button_Cancel");
    EXPECT_EQ(kiteAt(1), 16);
    EXPECT_EQ(boxAt(1), nullptr);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MainMenu);
}

TEST_F(Crates, TheFourthVideoAlwaysGivesMaxItemId) {
    // A wide range: the draws stay below the top, yet the fourth video ends on it.
    layCrates({}, {{1, BoxType::Gift, 0, -1}}, 6,
              [&] { gameData().setHighestUnitUnlocked(44); });  // MaxItemID 40
    useScriptedAds();
    tapCell(1);
    wait(1.1);
    for (int video = 1; video <= 4; ++video) {
        ASSERT_TRUE(offersUpgrade()) << video;
        // Checked before each video, the fourth included, so the step to 40 can only come from the
        // fourth.
        EXPECT_LT(shownKite(), 40);
        tap("upgrade_Button/Button_Confirm");
        ads.finish(engine::AdResult::Finished);
        wait(1.1);
    }
    EXPECT_EQ(ads.shown.size(), 4u);
    EXPECT_EQ(shownKite(), 40);
    EXPECT_FALSE(offersUpgrade());
    EXPECT_FALSE(active("maxButton"));  // no marker above kite 34
    tap("Card/Button_Cancel");
    EXPECT_EQ(kiteAt(1), 40);
}

TEST_F(Crates, OnlyAFinishedRewardVideoUpgradesTheKite) {
    layCrates({}, {{1, BoxType::Mystry, 0, -1}}, 6, [&] { gameData().setHighestUnitUnlocked(20); });
    useScriptedAds();
    tapCell(1);
    wait(1.1);
    const int first = shownKite();
    for (engine::AdResult r : {engine::AdResult::Skipped, engine::AdResult::Failed}) {
        tap("upgrade_Button/Button_Confirm");
        ads.finish(r);
        wait(1.1);
        EXPECT_EQ(shownKite(), first);
        // The offer must survive a skipped or failed video, so that the player can try again.
        EXPECT_TRUE(offersUpgrade());
    }
    // No video ready: the notice opens over the panel and nothing else changes.
    ads.ready = false;
    // Taken before the tap to show that no video is even requested when none is ready.
    const size_t asked = ads.shown.size();
    tap("upgrade_Button/Button_Confirm");
    EXPECT_EQ(ads.shown.size(), asked);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MessagePanel);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "VIDEO NOT AVAILABLE");
    EXPECT_EQ(text("MessagePanel/Card/message_Text"), "TRY AGAIN LATER!");
    gui().Back();
    wait(0.2);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MystryGiftBox);
    EXPECT_EQ(shownKite(), first);
    EXPECT_NE(boxAt(1), nullptr);

    ads.ready = true;
    tap("upgrade_Button/Button_Confirm");
    ads.finish(engine::AdResult::Finished);
    wait(1.1);
    EXPECT_GT(shownKite(), first);
}

TEST_F(Crates, LeavingWithThePanelOpenKeepsTheCrateForANewDraw) {
    layCrates({}, {{1, BoxType::Mystry, 0, -1}}, 6, [&] { gameData().setHighestUnitUnlocked(20); });
    tapCell(1);
    wait(1.1);
    session->restartScene();
    steps(1);
    ASSERT_NE(boxAt(1), nullptr);
    EXPECT_EQ(boxAt(1)->boxType, BoxType::Mystry);
    // The drawn kite is not written to the slot while the panel is open, so the saved cell still
    // holds a crate.
    EXPECT_EQ(slot(1)->slotData->type(), Zephyra::SlotType::Box);
}

// The period runs from start to start: the animation begins at 2.5 seconds, has ended by 3.55 and
// is running again by 5.05. Counting 2.5 seconds from its end would miss the last check.
TEST_F(Crates, TheIdleAnimationPlaysEveryTwoAndAHalfSeconds) {
    layCrates({}, {{1, BoxType::Normal, 0, -1}}, 6);
    auto* anim = boxAt(1)->gameObject()->getComponent<engine::AnimationPlayer>();
    ASSERT_NE(anim, nullptr);
    wait(2.4);
    EXPECT_FALSE(anim->isPlaying());
    wait(0.15);
    EXPECT_TRUE(anim->isPlaying(Box::kRotationState));
    wait(1.0);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(boxAt(1)->rect().rotation, 0);
    wait(1.5);
    EXPECT_TRUE(anim->isPlaying(Box::kRotationState));
}

TEST_F(Crates, UpgradeBoxStopsAtTheLastTemplate) {
    for (int from : {0, 3, 4}) {
        gameData().setCurrentBoxLevel(from);
        boxes().UpgradeBox();
        // Level 3 goes to 4, and level 4 stays at 4, the last crate template.
        EXPECT_EQ(gameData().currentBoxLevel(), std::min(from + 1, 4));
    }
}

TEST_F(Crates, ARewardArrivingUnderAnOverlayStillUpgradesTheOpenPanel) {
    layCrates({}, {{1, BoxType::Mystry, 0, -1}}, 6, [&] { gameData().setHighestUnitUnlocked(20); });
    useScriptedAds();
    tapCell(1);
    wait(1.1);
    const int first = shownKite();
    tap("upgrade_Button/Button_Confirm");
    gui().OpenScreenExplicitly(Quorvane::UI::ScreenName::MessagePanel);  // an overlay on top
    // The reward comes while the overlay is the current screen, so it has to reach the gift panel
    // that asked for it and not whatever is on top.
    ads.finish(engine::AdResult::Finished);
    gui().Back();
    wait(1.2);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MystryGiftBox);
    EXPECT_GT(shownKite(), first);
}

TEST_F(Crates, CratesFitTheirCellsOnSmallAndFullBoardsAndRefitWhenACellOpens) {
    // Touching edges count as inside.
    auto inside = [](const engine::Rect& in, const engine::Rect& out) {
        return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w &&
               in.y + in.h <= out.y + out.h;
    };
    for (int open : {6, 40}) {
        layBoard({}, open);
        steps(1);
        boxes().Button_TestSpawn();
        boxes().CreateGiftBox();  // full: nothing
        steps(1);
        ASSERT_EQ(crateCount(), open);
        // The crate takes the full size of its cell and is drawn at 0.8 of it: 510 by 376 appears
        // as 408 by about 301. That margin leaves room for the offset.
        const engine::Vec2 cellSize = open == 6 ? engine::Vec2{510, 376} : engine::Vec2{162, 154};
        for (int n = 1; n <= open; ++n) {
            Box* b = boxAt(n);
            EXPECT_EQ(b->rect().sizeDelta, cellSize) << n;
            EXPECT_EQ(b->rect().localScale.x, 0.8f);
            EXPECT_EQ(b->rect().anchoredPosition, boxes().offset) << n;
            EXPECT_TRUE(inside(b->rect().canvasBounds(), cell(n)->rect().canvasBounds()))
                << open << " cells, cell " << n;
        }
    }
    layCrates({}, {{1, BoxType::Normal, 2, -1}, {2, BoxType::Gift, 0, -1}}, 6);
    // The seventh cell narrows the cells from 510 to 336 at the same height, so crates already
    // placed must be resized too. The frame after it lets the new layout take effect.
    grid().UnlockNewGridSlot();
    steps(1);
    for (int n : {1, 2}) {
        EXPECT_EQ(boxAt(n)->rect().sizeDelta, engine::Vec2(336, 376)) << n;
        EXPECT_EQ(boxAt(n)->rect().anchoredPosition, boxes().offset) << n;
        EXPECT_TRUE(inside(boxAt(n)->rect().canvasBounds(), cell(n)->rect().canvasBounds()));
    }
}

// A player quick enough to tap COLLECT in the panel's first tenth of a second still gets the
// kite and the board back, not a panel whose crate is gone.
TEST_F(Crates, ACollectTheMomentTheGiftPanelOpensClosesIt) {
    // The first mystery crate's achievement was announced before: only the panel opens.
    layCrates({}, {{1, BoxType::Mystry, 0, -1}}, 6, [&] {
        gameData().setHighestUnitUnlocked(20);
        // Marks the achievement as already reported, so that its announcement does not open over
        // the gift panel and take the tap.
        store().writeInt("isAchievementOpenMystery1Reported", 1);
    });
    tapCell(1);
    tap("Card/Button_Cancel");
    EXPECT_EQ(boxAt(1), nullptr);
    // The kite is a random draw, so the test checks that the cell holds something, not which kite.
    EXPECT_NE(slot(1)->item(), nullptr);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MainMenu);
    // Long enough for the panel's opening steps to have run out: one that was still pending must
    // not bring the closed panel or its button back.
    wait(1.2);
    EXPECT_FALSE(active("Card/Button_Cancel"));
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MainMenu);
}
