#include "TestGame.h"
#include "ScreensFixture.h"
#include "board/DeleteItemManager.h"
#include "board/PosTempGridSlot.h"
#include "crates/Box.h"
#include "economy/Coin2XManager.h"
#include "ui/GUIManager.h"

using Zephyra::SlotType;

TEST_F(TestGame, NewGameBoardHasTwoFirstKitesInSixOpenCells) {
    EXPECT_EQ(kiteAt(1), 0);
    EXPECT_EQ(kiteAt(2), 0);
    for (int n = 3; n <= 6; ++n) EXPECT_EQ(kiteAt(n), -1);
    EXPECT_TRUE(cell(6)->activeSelf());
    EXPECT_FALSE(cell(7)->activeSelf());
    EXPECT_EQ(grid().slots.size(), 6u);
    EXPECT_EQ(grid().FREESLOTS(), 4);
}

TEST_F(TestGame, NearestCellPicksTheLastOfTiedCellsAndMarksThemAll) {
    // Cells 3 and 4 sit side by side in the second row; halfway between them is a tie.
    engine::Vec2 mid = engine::lerp(slot(3)->rect().position(), slot(4)->rect().position(), 0.5f);
    Zephyra::Slot* s = grid().GetDestination(mid);
    EXPECT_EQ(s, slot(4));
    EXPECT_TRUE(slot(3)->destinationMarker()->activeSelf());
    EXPECT_TRUE(slot(4)->destinationMarker()->activeSelf());
    EXPECT_FALSE(slot(5)->destinationMarker()->activeSelf());
    grid().ResetGrid();
    EXPECT_FALSE(slot(4)->destinationMarker()->activeSelf());
}

TEST_F(TestGame, PressingAKiteLightsEqualKitesButNeverItsOwnCell) {
    layBoard({3, 3, 5, 3, -1, 3});
    scene().pointerDown(centre(1));
    steps(1);
    EXPECT_FALSE(slot(1)->highlightMarker()->activeSelf());
    EXPECT_TRUE(slot(2)->highlightMarker()->activeSelf());
    EXPECT_FALSE(slot(3)->highlightMarker()->activeSelf());
    EXPECT_TRUE(slot(4)->highlightMarker()->activeSelf());
    EXPECT_TRUE(slot(6)->highlightMarker()->activeSelf());
    scene().pointerUp(centre(1));
    steps(1);
    EXPECT_FALSE(slot(2)->highlightMarker()->activeSelf()) << "release clears the board";
}

TEST_F(TestGame, DropOutcomes) {
    struct Case {
        const char* what;
        std::vector<int> board;
        int from, to;
        std::vector<int> expect;  // kites of cells 1..6 afterwards
    } cases[] = {
        {"equal kites merge into the next level", {5, 5}, 1, 2, {-1, 6, -1, -1, -1, -1}},
        {"different levels swap", {2, 7}, 1, 2, {7, 2, -1, -1, -1, -1}},
        {"onto an empty cell it moves", {4}, 1, 5, {-1, -1, -1, -1, 4, -1}},
        {"back on its own cell it stays", {4, 4}, 1, 1, {4, 4, -1, -1, -1, -1}},
        {"the last level never merges", {44, 44}, 1, 2, {44, 44, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        layBoard(c.board);
        if (c.from != c.to) {
            drag(c.from, c.to);
        } else {
            // Really lifted (a drag starts only past 10 units), carried over cell 3, brought home.
            scene().pointerDown(centre(c.from));
            steps(1);
            scene().pointerMove(centre(3));
            steps(1);
            EXPECT_TRUE(Zephyra::DragableUnit::itemBeingDraged) << c.what;
            scene().pointerMove(centre(c.from));
            steps(1);
            scene().pointerUp(centre(c.from));
            steps(1);
        }
        std::vector<int> got;
        for (int n = 1; n <= 6; ++n) got.push_back(kiteAt(n));
        EXPECT_EQ(got, c.expect) << c.what;
        // The store holds what the board shows.
        auto slots = session->records()->slots();
        for (int n = 1; n <= 6; ++n) {
            Zephyra::SlotData& rec = slots[static_cast<size_t>(n - 1)];
            EXPECT_EQ(store().readInt("slotTypeSlot" + std::to_string(n)), c.expect[n - 1] >= 0 ? 1 : 0)
                << c.what << " cell " << n;
            if (c.expect[n - 1] >= 0) {
                EXPECT_EQ(rec.unit()->id, c.expect[n - 1]) << c.what;
            }
        }
        EXPECT_FALSE(Zephyra::DragableUnit::itemBeingDraged) << c.what;
        EXPECT_FALSE(grid().slotNotFree) << c.what;
    }
}

TEST_F(TestGame, FirstMergeIntoALevelUnlocksItOnce) {
    layBoard({6, 6, 6, 6});
    EXPECT_EQ(session->records()->units()[7].status(), Zephyra::UnitStatus::locked);
    drag(1, 2);
    EXPECT_EQ(kiteAt(2), 7);
    EXPECT_EQ(gameData().highestUnitUnlocked(), 7);
    EXPECT_EQ(store().readInt("unitStatus7", 1), 0);
    // The new-kite dialog is up; the player closes it.
    auto* gui = Quorvane::UI::GUIManager::Instance.get();
    EXPECT_EQ(gui->CURRENTSCREENNAME(), Quorvane::UI::ScreenName::NewUnit);
    wait(0.2);
    gui->Back();
    gameData().setHighestUnitUnlocked(3);  // a marker: a second unlock would raise it again
    drag(3, 4);
    EXPECT_EQ(kiteAt(4), 7);
    EXPECT_EQ(gameData().highestUnitUnlocked(), 3);
    EXPECT_TRUE(slot(2)->item()->find("MergeShine")->activeSelf());
}

TEST_F(TestGame, ADraggedKiteKeepsEarningAndItsCellCountsAsTaken) {
    layBoard({3, -1, 2, 2, 2, 2});
    float before = grid().CoinsPerSec();
    engine::Vec2 from = centre(1);
    scene().pointerDown(from);
    steps(1);
    for (int k = 1; k <= 10; ++k) {
        scene().pointerMove(from + engine::Vec2{0, 30.0f * k});
        steps(1);
    }
    EXPECT_TRUE(Zephyra::DragableUnit::itemBeingDraged);
    EXPECT_FLOAT_EQ(grid().CoinsPerSec(), before);
    EXPECT_EQ(slot(1)->item(), nullptr);
    EXPECT_TRUE(grid().hasFreeSlot()) << "cell 2 is free";
    layBoard({});  // (ends the drag by rebuilding the scene)
    layBoard({3, 2, 2, 2, 2, 2});
    scene().pointerDown(centre(1));
    steps(1);
    for (int k = 1; k <= 10; ++k) {
        scene().pointerMove(centre(1) + engine::Vec2{0, 30.0f * k});
        steps(1);
    }
    EXPECT_FALSE(grid().hasFreeSlot()) << "the only empty cell is the one the kite came from";
    EXPECT_EQ(grid().FREESLOTS(), 1);
}

TEST_F(TestGame, FreeCellsCountOnlyTheOpenCells) {
    layBoard({1, -1, 1}, 6);
    auto slots = session->records()->slots();
    slots[9].setType(SlotType::Empty);  // a closed cell's record never counts
    EXPECT_EQ(grid().FREESLOTS(), 4);
    for (int i = 0; i < 200; ++i) {
        Zephyra::Slot* s = grid().GetRandomFreeSlot();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->item(), nullptr);
        EXPECT_TRUE(s != slot(1) && s != slot(3));
    }
}

TEST_F(TestGame, RaisingTheCrateLevelRaisesLowKitesAndOrdinaryCratesOnly) {
    auto slots = session->records()->slots();
    auto catalogue = session->records()->units();
    layBoard({1, -1, -1, 5}, 6, [&] {
        slots[1].setType(SlotType::Box);
        slots[1].setBoxType(Zephyra::BoxType::Normal);
        slots[1].setBoxLevel(2);
        slots[2].setType(SlotType::Box);
        slots[2].setBoxType(Zephyra::BoxType::Mystry);
        slots[2].setBoxLevel(0);
        gameData().setCurrentBoxLevel(3);
    });
    EXPECT_EQ(kiteAt(1), 3);
    EXPECT_EQ(slots[0].unit(), &catalogue[3]);
    EXPECT_EQ(slots[1].boxLevel(), 3);
    EXPECT_EQ(slots[2].boxLevel(), 0) << "a mystery crate stays as it is";
    EXPECT_EQ(kiteAt(4), 5);
    // While the game runs: a kite in the scene is replaced by a raised one.
    gameData().setCurrentBoxLevel(6);
    grid().ReplaceUpdatedItems();
    steps(1);
    EXPECT_EQ(kiteAt(1), 6);
    EXPECT_EQ(kiteAt(4), 6);
}

TEST_F(TestGame, UnlockingCellsStopsAtForty) {
    layBoard({0}, 38);
    grid().UnlockNewGridSlot();
    EXPECT_EQ(gameData().maxGridSlots(), 39);
    EXPECT_TRUE(cell(39)->activeSelf());
    grid().UnlockNewGridSlot();
    grid().UnlockNewGridSlot();
    EXPECT_EQ(gameData().maxGridSlots(), 40);
    EXPECT_TRUE(cell(40)->activeSelf());
    EXPECT_EQ(grid().slots.size(), 40u);
    steps(1);
    EXPECT_EQ(grid().FREESLOTS(), 39);
}

TEST_F(TestGame, StuckBoardCheck) {
    struct Case {
        const char* what;
        std::vector<int> board;
        bool tutorialsDone;
        std::vector<int> expect;
    } cases[] = {
        {"lowest kite becomes the second lowest", {0, 4, 1, 7, 2, 5}, true, {1, 4, 1, 7, 2, 5}},
        {"an empty cell: not stuck", {0, 4, 1, 7, 2, -1}, true, {0, 4, 1, 7, 2, -1}},
        {"two equal kites: not stuck", {0, 4, 1, 7, 2, 4}, true, {0, 4, 1, 7, 2, 4}},
        {"kites of 38 and above are never chosen", {37, 38, 39, 40, 41, 42}, true,
         {37, 38, 39, 40, 41, 42}},
        {"tutorials not done: no check", {0, 4, 1, 7, 2, 5}, false, {0, 4, 1, 7, 2, 5}},
    };
    for (const auto& c : cases) {
        layBoard(c.board);
        if (!c.tutorialsDone) store().deleteKey("TUT_2_COMPLETE");
        grid().CheckForUniqueItems();
        std::vector<int> got;
        for (int n = 1; n <= 6; ++n) got.push_back(kiteAt(n));
        EXPECT_EQ(got, c.expect) << c.what;
        store().writeInt("TUT_2_COMPLETE", 1);
    }
    // The board runs the check by itself 0.4 s after it starts.
    layBoard({0, 4, 1, 7, 2, 5});
    EXPECT_EQ(kiteAt(1), 0);
    wait(0.4);
    EXPECT_EQ(kiteAt(1), 1);
}

TEST_F(TestGame, DeletingAKiteEmptiesAndSavesItsCell) {
    layBoard({1, 2, 3, 4, 5, 6});
    float before = grid().CoinsPerSec();
    grid().DeleteItemFromGrid(5);
    EXPECT_EQ(kiteAt(5), -1);
    EXPECT_EQ(store().readInt("slotTypeSlot5"), 0);
    EXPECT_EQ(kiteAt(4), 4);
    EXPECT_FLOAT_EQ(grid().CoinsPerSec(),
                    before - session->records()->units()[5].perSecondReward());
}

TEST_F(ScreensTest, DroppingOnTheDeleteTargetAsksFirst) {
    layBoard({2, 3});
    engine::GameObject* bin = scene().find("deleteItemObject");
    EXPECT_FALSE(bin->activeSelf()) << "hidden on player level 1";
    atLevel(2);
    engine::Vec2 from = centre(1);
    scene().pointerDown(from);
    steps(1);
    scene().pointerMove(from + engine::Vec2{0, -30});
    steps(1);
    EXPECT_TRUE(bin->activeSelf()) << "offered from level 2 while a kite is dragged";
    engine::Vec2 at = bin->rect().canvasCenter();
    for (int k = 1; k <= 20; ++k) {
        scene().pointerMove(engine::lerp(from, at, k / 20.0f));
        steps(1);
    }
    auto* del = Zephyra::DeleteItemManager::Instance.get();
    EXPECT_TRUE(del->isDraggedOnTrashCan);
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(slot(n)->destinationMarker()->activeSelf())
            << "cell " << n << " marked as the drop target while the kite is over the bin";
    EXPECT_FLOAT_EQ(
        Zephyra::DragableUnit::itemBeingDraged->getComponent<engine::CanvasGroup>()->alpha, 0.4f)
        << "the kite fades over the target";
    scene().pointerUp(at);
    steps(1);
    // The question is up; the kite waits in the hand and is whole again.
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MessagePanel);
    EXPECT_EQ(kiteAt(1), -1);
    EXPECT_FALSE(bin->activeSelf());
    EXPECT_FALSE(del->isDraggedOnTrashCan);
    EXPECT_FLOAT_EQ(
        Zephyra::DragableUnit::itemBeingDraged->getComponent<engine::CanvasGroup>()->alpha, 1.0f);
    wait(0.3);
    tap("MessagePanel/Card/backButton/Button_Cancel");
    EXPECT_EQ(kiteAt(1), 2);
    EXPECT_FLOAT_EQ(slot(1)->item()->getComponent<engine::CanvasGroup>()->alpha, 1.0f);
}

// The game may close at any moment, also with a kite in the hand: until the kite lands, or its
// delete is confirmed, the store keeps it in the cell it was lifted from.
TEST_F(ScreensTest, AKiteInTheHandWhenTheGameClosesIsInItsCellWhenItOpensAgain) {
    enum class Hold { Dragged, AskedToDelete, DeleteConfirmed };
    struct Case {
        const char* what;
        Hold hold;
        int cell1;  // the kite of cell 1 after the restart
    } cases[] = {
        {"dragged over the board", Hold::Dragged, 2},
        {"waiting on the delete question", Hold::AskedToDelete, 2},
        {"deleted once the question is confirmed", Hold::DeleteConfirmed, -1},
    };
    for (const Case& c : cases) {
        layBoard({2, 3});
        atLevel(2);
        if (c.hold == Hold::Dragged) {
            const engine::Vec2 from = centre(1);
            scene().pointerDown(from);
            steps(1);
            for (int k = 1; k <= 10; ++k) {
                scene().pointerMove(from + engine::Vec2{0, 30.0f * k});
                steps(1);
            }
            ASSERT_TRUE(Zephyra::DragableUnit::itemBeingDraged) << c.what;
        } else {
            dropOnDeleteTarget(1);
            ASSERT_EQ(top(), Quorvane::UI::ScreenName::MessagePanel) << c.what;
            if (c.hold == Hold::DeleteConfirmed) {
                wait(0.3);
                tap("MessagePanel/Card/textButton/Button_Confirm");
            }
        }
        wait(1);  // many frames go by with the kite off the board
        ASSERT_EQ(kiteAt(1), -1) << c.what;
        EXPECT_EQ(store().readInt("slotTypeSlot1"), c.cell1 >= 0 ? 1 : 0) << c.what;
        // The game closes here and opens again on the same save.
        session->restartScene();
        steps(1);
        EXPECT_EQ(kiteAt(1), c.cell1) << c.what;
        EXPECT_EQ(kiteAt(2), 3) << c.what;
    }
}

// The back key while the player holds a kite lets go of it: the kite goes home and the key opens
// nothing, neither the quit dialog (beneath the information popup) nor, on the release over the
// bin, the delete question as well.
TEST_F(ScreensTest, TheBackKeyWhileAKiteIsHeldSendsItHomeAndOpensNothing) {
    enum class Where { HeldStill, OverTheBoard, OverTheBin };
    struct Case {
        const char* what;
        Where where;
    } cases[] = {
        {"pressed until its information shows", Where::HeldStill},
        {"dragged over the board", Where::OverTheBoard},
        {"dragged over the bin", Where::OverTheBin},
    };
    for (const Case& c : cases) {
        layBoard({2, 3});
        atLevel(2);
        const engine::Vec2 from = centre(1);
        engine::Vec2 to = from;
        scene().pointerDown(from);
        steps(1);
        if (c.where == Where::HeldStill) {
            wait(0.5);
            ASSERT_TRUE(shown("itemInformationScreen")) << c.what;
        } else {
            scene().pointerMove(from + engine::Vec2{0, -30});
            steps(1);
            to = c.where == Where::OverTheBin ? object("deleteItemObject")->rect().canvasCenter()
                                              : centre(4);
            for (int k = 1; k <= 20; ++k) {
                scene().pointerMove(engine::lerp(from, to, k / 20.0f));
                steps(1);
            }
            ASSERT_TRUE(Zephyra::DragableUnit::itemBeingDraged) << c.what;
        }
        backKey();
        EXPECT_EQ(kiteAt(1), 2) << c.what << ": home at once";
        EXPECT_FALSE(Zephyra::DragableUnit::itemBeingDraged) << c.what;
        EXPECT_FALSE(grid().slotNotFree) << c.what;
        EXPECT_FALSE(shown("itemInformationScreen")) << c.what;
        EXPECT_FALSE(shown("deleteItemObject")) << c.what;
        EXPECT_FALSE(slot(4)->destinationMarker()->activeSelf()) << c.what;
        // The rest of the touch does nothing: the finger moves on and lifts (over the bin there).
        const engine::Vec2 end = c.where == Where::OverTheBin ? to : centre(5);
        scene().pointerMove(end);
        steps(1);
        scene().pointerUp(end);
        steps(1);
        wait(0.3);
        EXPECT_EQ(kiteAt(1), 2) << c.what;
        EXPECT_EQ(kiteAt(5), -1) << c.what;
        if (engine::GameObject* kite = slot(1)->item()) {
            EXPECT_FLOAT_EQ(kite->getComponent<engine::CanvasGroup>()->alpha, 1.0f) << c.what;
        }
        EXPECT_EQ(top(), Quorvane::UI::ScreenName::MainMenu) << c.what << ": no delete question";
        EXPECT_FALSE(shown("OutPanel")) << c.what << ": no quit dialog";
        EXPECT_EQ(store().readInt("slotTypeSlot1"), 1) << c.what;
        // With the kite let go, the back key asks whether to quit again.
        backKey();
        EXPECT_TRUE(shown("OutPanel")) << c.what;
    }
}

// The bin shows while a kite is dragged; the player still sees the coins, the income and the
// level on the top bar, and every cell the kite could be dropped in.
TEST_F(ScreensTest, TheBinCoversNeitherTheTopBarsFiguresNorACell) {
    layBoard({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 40);
    atLevel(2);
    engine::Vec2 from = centre(1);
    scene().pointerDown(from);
    steps(1);
    scene().pointerMove(from + engine::Vec2{0, 60});
    steps(1);
    engine::GameObject* bin = scene().find("deleteItemObject");
    ASSERT_TRUE(bin->activeInHierarchy());
    const engine::Rect b = bin->rect().canvasBounds();
    auto overlaps = [&](const engine::Rect& r) {
        return b.x < r.x + r.w && r.x < b.x + b.w && b.y < r.y + r.h && r.y < b.y + b.h;
    };
    for (const char* name :
         {"LevelNoObject", "LevelBar", "CoinIcon", "playerCoins_Text", "coinPerSec_Text"})
        EXPECT_FALSE(overlaps(object(name)->rect().canvasBounds())) << name;
    for (int n = 1; n <= 40; ++n) EXPECT_FALSE(overlaps(cell(n)->rect().canvasBounds())) << n;
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.w, 1080);
    EXPECT_LE(b.y + b.h, 1920);
    scene().pointerUp(from);
    steps(1);
}

TEST_F(TestGame, KitesPayOnTheirOwnTimersStaggeredAtStart) {
    // Kites placed at load pay first within 0.5 to 2.3 s.
    layBoard({0, 0, 0, 0, 0, 0});
    gameData().setPlayerCoins(0);
    wait(0.45);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 0);
    wait(2.3 - 0.45);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 6 * session->records()->units()[0].rewardMoney);
    // A kite made after the first 5 s pays first after its full interval.
    layBoard({});
    wait(6);
    gameData().setPlayerCoins(0);
    units().SpawnUnit(slot(3), 2);
    float pay = session->records()->units()[2].rewardCoins();
    wait(2.4);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 0);
    wait(0.2);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), pay);
    // The booster manager keeps the multiplier in line with its boosters: 2 holds while a 2X
    // booster runs.
    Zephyra::Coin2XManager::instance.get()->remainingSeconds = 3600;
    gameData().setPlayerCoinsMultiplier(2);
    wait(2.5);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), pay * 3) << "the multiplier counts at payout time";
}

TEST_F(TestGame, CrateAndOfferRange) {
    struct Case {
        int boxLevel, highest, min, max;
    } cases[] = {{0, 10, 1, 6}, {0, 3, 1, 1}, {2, 10, 3, 6}, {5, 7, 6, 6}, {0, 44, 1, 40}};
    for (const auto& c : cases) {
        gameData().setCurrentBoxLevel(c.boxLevel);
        gameData().setHighestUnitUnlocked(c.highest);
        EXPECT_EQ(units().MinItemID(), c.min) << c.boxLevel << " " << c.highest;
        EXPECT_EQ(units().MaxItemID(), c.max) << c.boxLevel << " " << c.highest;
    }
}

// Full-screen pages (the store, settings...) hide the main screen; the board's own timed work
// and its count of open cells must not stop with it.
TEST_F(TestGame, TheBoardKeepsWorkingWhileAFullScreenPageHidesIt) {
    // Each laid board is a new scene with its own screen manager.
    auto gui = [] { return Quorvane::UI::GUIManager::Instance.get(); };
    layBoard({0, 4, 1, 7, 2, 5});
    gui()->OpenScreenExplicitly(Quorvane::UI::ScreenName::Settings);
    steps(1);
    ASSERT_FALSE(cell(1)->activeInHierarchy()) << "the page hides the board";
    wait(0.5);
    EXPECT_EQ(kiteAt(1), 1) << "the start-up stuck check ran behind the page";

    layBoard({1, 2, 3, 4, 5, 6});
    gui()->OpenScreenExplicitly(Quorvane::UI::ScreenName::Settings);
    steps(1);
    EXPECT_FALSE(grid().hasFreeSlot());
    grid().UnlockNewGridSlot();
    EXPECT_EQ(grid().FREESLOTS(), 1);
    EXPECT_TRUE(grid().hasFreeSlot()) << "the new cell counts as free while the board is hidden";
    EXPECT_EQ(grid().GetRandomFreeSlot(), slot(7));
    // The countdown runs on behind the page and drops its crate into the new cell; when the
    // board shows again, that cell holds the one crate, not the crate and a copy of its record.
    wait(12);
    ASSERT_NE(slot(7)->item(), nullptr);
    gui()->Back();
    steps(2);
    EXPECT_EQ(cell(7)->childCount(), 3) << "the two markers and one crate";
}

// A level-up can land while a kite is in the hand (its points fly for a moment after a merge);
// the cells shrink meanwhile, and the kite must fit its new cell when it lands.
TEST_F(TestGame, AKiteHeldWhileACellOpensFitsTheNewCellsWhenDropped) {
    layBoard({3});
    const engine::Vec2 from = centre(1);
    scene().pointerDown(from);
    steps(1);
    scene().pointerMove(from + engine::Vec2{30, 30});
    steps(1);
    grid().UnlockNewGridSlot();  // 6 to 7 cells: narrower cells
    steps(2);
    const engine::Vec2 to = centre(5);
    scene().pointerMove(to);
    steps(1);
    scene().pointerUp(to);
    steps(2);
    ASSERT_EQ(kiteAt(5), 3);
    EXPECT_EQ(slot(5)->item()->rect().sizeDelta, slot(5)->rect().size());
}

TEST_F(TestGame, TheTutorialCrateOverlayHidesACrateInItsCellThatItsTapOpens) {
    struct Case {
        const char* what;
        std::vector<int> board;  // kite id per cell, -1 empty
        bool handsOnly;
        bool crateAppears;       // a hidden crate waits in cell 3 once the overlay shows
        int kiteAfterTap;        // what cell 3 holds after the tap, -1 nothing
    } cases[] = {
        {"crate placed and opened", {0, 0}, false, true, 0},
        {"hands only: nothing placed, the tap opens nothing", {0, 0}, true, false, -1},
        {"a cell already holding a kite keeps it", {0, 0, 4}, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layBoard(c.board);
        engine::GameObject* overlay = scene().find("PosTempGridSlot");
        ASSERT_NE(overlay, nullptr);
        overlay->getComponent<Zephyra::PosTempGridSlot>()->handsOnly = c.handsOnly;
        overlay->parent()->setActive(true);  // its tutorial panel, as the tutorial shows it
        steps(1);
        EXPECT_EQ(overlay->rect().canvasCenter(), centre(3));
        engine::GameObject* item = slot(3)->item();
        auto* crate = item ? item->getComponent<Zephyra::Box>() : nullptr;
        EXPECT_EQ(crate != nullptr, c.crateAppears);
        if (crate) {
            auto* group = crate->gameObject()->getComponent<engine::CanvasGroup>();
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->alpha, 0) << "the crate shows only with the tap";
            EXPECT_EQ(store().readInt("slotTypeSlot3", 0), 2) << "the crate is saved";
        }

        scene().pointerDown(centre(3));
        steps(1);
        scene().pointerUp(centre(3));
        wait(0.2);
        EXPECT_EQ(kiteAt(3), c.kiteAfterTap);
        EXPECT_EQ(store().readInt("slotTypeSlot3", 0), c.kiteAfterTap >= 0 ? 1 : 0);
        overlay->parent()->setActive(false);
    }
}
