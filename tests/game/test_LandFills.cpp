/*
 * Checks the button that turns free board cells into crates at the cost of one saved fill. Tests
 * set up a board and a fill count, tap through the real screens, then compare the badge, the
 * stored count, the cells and the screen on top. That screen tells the outcomes apart: the
 * tutorial, the video offer, or the main menu when nothing opened.
 */
#include <gtest/gtest.h>

#include "CrateGame.h"
#include "economy/LandFillManager.h"
#include "progression/LevelManager.h"

using Quorvane::UI::ScreenName;
using Zephyra::LandFillManager;

namespace {

class LandFills : public CrateGame {
  protected:
    std::string count() { return text("FillLand_Button/CountBadge/fillsText"); }
    void fill() { tap("FillLand_Button"); }
    // A board of six open cells with kites in `kites` (-1 empty) and `fills` land fills saved.
    void board(const std::vector<int>& kites, int fills) {
        // The count goes straight into the store, so a test starts from a saved value and not from
        // fills it had to earn or spend.
        layBoard(kites, 6, [&] { store().writeInt(LandFillManager::kTotalFills, fills); });
    }
};

TEST_F(LandFills, ANewPlayerHoldsThreeFills) {
    // The key is still missing while the badge shows 3, so the starting amount is a default and
    // not something saved.
    EXPECT_FALSE(store().hasKey(LandFillManager::kTotalFills));
    EXPECT_EQ(count(), "3");
}

TEST_F(LandFills, TheLastFillFillsEveryFreeCellThenTheButtonOffersAVideo) {
    board({0, 0, 2, -1, -1, -1}, 1);
    ASSERT_EQ(freeCount(), 3);
    fill();
    EXPECT_EQ(freeCount(), 0);
    EXPECT_EQ(crateCount(), 3);
    EXPECT_EQ(count(), "0");
    // The fallback of -1 keeps a missing key from passing as a saved 0.
    EXPECT_EQ(store().readInt(LandFillManager::kTotalFills, -1), 0);
    // The first tap explains land fills, once.
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::LandFillTUT);
    tap("LandFillTUT/Card/Button_Back");
    steps(10);

    // Room again (a merge), no fills: the offer instead of a fill.
    drag(1, 2);
    steps(30);
    // Three kites and three crates filled the six cells; merging two kites into one leaves five
    // taken.
    ASSERT_EQ(freeCount(), 1);
    tap("NewUnit/Card/Button_Back");  // the merge made a new kite
    steps(10);
    const int freeBefore = freeCount();
    fill();
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::AutoLandFill);
    EXPECT_EQ(freeCount(), freeBefore);
}

TEST_F(LandFills, AFullBoardSpendsNothing) {
    board({0, 1, 2, 3, 4, 5}, 2);
    fill();
    EXPECT_EQ(count(), "2");
    EXPECT_EQ(store().readInt(LandFillManager::kTotalFills, -1), 2);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::LandFillTUT) << "the first tap explains";
    tap("LandFillTUT/Card/Button_Back");
    // With the tutorial out of the way, this tap shows that a full board with fills left brings up
    // no video offer either.
    fill();
    EXPECT_EQ(count(), "2");
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
}

// FILL explains itself on its first tap, whatever fills are left, and never again.
TEST_F(LandFills, TheFirstTapExplainsFillOnce) {
    board({0, 1, -1, -1, -1, -1}, 3);
    fill();
    EXPECT_EQ(count(), "2");
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::LandFillTUT);
    EXPECT_EQ(store().readInt(Zephyra::LevelManager::kAutoFillTutorialShown), 1);
    tap("LandFillTUT/Card/Button_Back");
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
    drag(1, 3);  // room again
    steps(30);
    // The dialog depends on what the drag produced, so it is closed only if open; the next tap
    // must start from the main menu.
    if (gui().CURRENTSCREENNAME() == ScreenName::NewUnit) tap("NewUnit/Card/Button_Back");
    fill();
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
}

TEST_F(LandFills, TheTutorialScreenClosesItselfOnceItsKeyExists) {
    store().writeInt(Zephyra::LevelManager::kAutoFillTutorialShown, 1);
    gui().OpenScreenExplicitly(ScreenName::LandFillTUT);
    steps(3);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
    EXPECT_FALSE(active("LandFillTUT"));
    // Running out later opens no tutorial either.
    board({0, -1, 1, 2, 3, 4}, 1);
    fill();
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
}

TEST_F(LandFills, TheOffersVideoAddsTenOrSaysNoVideo) {
    const struct {
        bool ready;
        const char* expectCount;
        ScreenName expectScreen;
    } cases[] = {{true, "10", ScreenName::MainMenu}, {false, "0", ScreenName::MessagePanel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ready);
        useScriptedAds();
        // Has to be set before the wait below, during which the ad network starts.
        ads.ready = c.ready;
        board({0, 1, 2, 3, 4, -1}, 0);
        wait(2.5);  // the hub starts the ad network a second after it starts
        fill();
        ASSERT_EQ(gui().CURRENTSCREENNAME(), ScreenName::AutoLandFill);
        steps(10);
        tap("AutoLandFill/Card/WatchVideoToFillLand_Button");
        // Both rows report a finished video, yet without a ready one the count must stay 0.
        ads.finish(engine::AdResult::Finished);
        steps(10);
        EXPECT_EQ(count(), c.expectCount);
        EXPECT_EQ(gui().CURRENTSCREENNAME(), c.expectScreen);
        if (!c.ready) {
            EXPECT_EQ(text("MessagePanel/Card/title_Text"), "VIDEO NOT AVAILABLE");
        }
        // More than one screen may be open, so this goes back until the main menu shows and the
        // next row starts there.
        while (gui().CURRENTSCREENNAME() != ScreenName::MainMenu) {
            gui().Back();
            steps(10);
        }
    }
}

}  // namespace
