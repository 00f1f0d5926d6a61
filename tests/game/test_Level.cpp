// The player level as the player meets it: points that fill the bar, level-ups that open cells
// and show the level-up dialog, the rate question at level 3 and the land-fill tutorial key.
#include "ScriptedAds.h"
#include "TestGame.h"
#include "progression/LevelManager.h"
#include "services/VideoAds.h"
#include "ui/GUIManager.h"
#include "ui/Screen.h"

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;
using Zephyra::LevelManager;

namespace {

class LevelTest : public TestGame {
  protected:
    // An ad service a test may hand in; it outlives the session (see TestGame::TearDown).
    ScriptedAds ads;
    LevelManager& level() { return *LevelManager::instance.get(); }
    GUIManager& gui() { return *GUIManager::Instance.get(); }
    std::string shown(const char* label) {
        return scene().find(label)->getComponent<engine::Text>()->text;
    }
    float bar() {
        return scene().find("levelVal_Image")->getComponent<engine::Image>()->fillAmount;
    }
    // A saved game at level index `index` holding `value` points, with `open` cells.
    void startAt(int index, int value, int open = 6, const std::vector<int>& kites = {0, 0},
                 const std::function<void()>& more = {}) {
        layBoard(kites, open, [&] {
            gameData().setCurrentPlayerLevelIndex(index);
            gameData().setPlayerLevelValue(value);
            if (more) more();
        });
    }
    // The screens open, bottom first.
    std::vector<ScreenName> stack() {
        std::vector<ScreenName> out;
        for (auto& h : gui().navPanel)
            out.push_back(h->getComponent<Quorvane::UI::Screen>()->screenName);
        return out;
    }
};

}  // namespace

TEST_F(LevelTest, TheTableHas35RisingLevelsThatTakeManyHoursToOpenEveryCell) {
    const auto& t = level().playerLevels;
    ASSERT_EQ(t.size(), 35u);
    long total = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].levelNo, static_cast<int>(i) + 1);
        EXPECT_GT(t[i].MaxRange, 0);
        if (i > 0) {
            EXPECT_GT(t[i].MaxRange, t[i - 1].MaxRange) << "level " << i + 1;
        }
        if (i < 34) total += t[i].MaxRange;  // levels 1..34 open cells 7..40
    }
    // At about 720 points an hour (a crate every 10 s at crate level 0), many hours.
    EXPECT_GT(total / 720.0, 20.0);
    // A new game starts on level 1 with the record's default of one point.
    EXPECT_EQ(shown("levelNo_Text"), "1");
    EXPECT_EQ(shown("levelVal_Text"), "1/10");
}

TEST_F(LevelTest, DeliveriesFillTheBarCarryTheSurplusAndRiseOneLevelAtATime) {
    struct Case {
        const char* what;
        int index, value;
        std::vector<int> deliveries;  // 0: TestLevelInc, a whole range
        int index2, value2;
        const char* label;
        const char* number;
    } cases[] = {
        {"a full range fills without levelling up", 0, 0, {0}, 0, 10, "10/10", "1"},
        {"the next delivery rises, carrying the range", 0, 0, {0, 0}, 1, 10, "10/26", "2"},
        {"one point past the range rises with 1", 0, 0, {11}, 1, 1, "1/26", "2"},
        {"a large carry stays above the new range", 0, 0, {50}, 1, 40, "40/26", "2"},
        {"... and the next delivery rises with the rest", 0, 0, {50, 1}, 2, 15, "15/48", "3"},
        {"the last level keeps exactly its range", 34, 0, {100000}, 34, 3920, "MAX", "35"},
        {"a full last level reads MAX", 34, 3919, {1}, 34, 3920, "MAX", "35"},
        {"level 34 to 35 keeps the carry", 33, 3700, {10}, 34, 4, "4/3920", "35"},
    };
    for (const Case& c : cases) {
        startAt(c.index, c.value, 40);
        for (int d : c.deliveries) {
            if (d == 0)
                level().TestLevelInc();
            else
                level().IncLevelValue(d);
        }
        EXPECT_EQ(gameData().currentPlayerLevelIndex(), c.index2) << c.what;
        EXPECT_EQ(gameData().playerLevelValue(), c.value2) << c.what;
        EXPECT_EQ(shown("levelVal_Text"), c.label) << c.what;
        EXPECT_EQ(shown("levelNo_Text"), c.number) << c.what;
        const float f = static_cast<float>(c.value2) / level().currentLevel().MaxRange;
        EXPECT_FLOAT_EQ(bar(), std::min(f, 1.0f)) << c.what;
    }
}

TEST_F(LevelTest, MergesRaiseTheLevelWhichOpensACellAndShowsTheDialog) {
    // Six kites of level 3: each merge sends 4 points; the level starts at 1 of 10.
    layBoard({3, 3, 3, 3, 3, 3}, 6,
             [&] { session->records()->units()[4].setStatus(Zephyra::UnitStatus::unlocked); });
    wait(6);
    drag(1, 2);
    drag(3, 4);
    wait(1);
    EXPECT_EQ(gameData().playerLevelValue(), 9);
    drag(5, 6);
    EXPECT_EQ(gameData().currentPlayerLevelIndex(), 0) << "not before the points land";
    EXPECT_FALSE(cell(7)->activeSelf());
    wait(1);
    EXPECT_EQ(gameData().currentPlayerLevelIndex(), 1);
    EXPECT_EQ(gameData().playerLevelValue(), 3);
    EXPECT_EQ(gameData().maxGridSlots(), 7);
    EXPECT_TRUE(cell(7)->activeInHierarchy());
    EXPECT_EQ(shown("levelVal_Text"), "3/26");
    EXPECT_EQ(sounds.count("levelup"), 1);

    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::LevelUp);
    engine::GameObject* dialog = gui().CURRENTPANEL();
    EXPECT_EQ(dialog->find("Card")
                  ->find("LevelBadge")
                  ->find("levelNo_Text")
                  ->getComponent<engine::Text>()
                  ->text,
              "2");
    runScript("tap LevelUp/Card/Button_ConfirmClickedFromLevelUp\nwait 0.2\n");
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(store().hasKey(LevelManager::kAutoFillTutorialShown)) << "only from level 9";
}

// The rating question waits for a player who has come back: from level 6, on a later day than
// the first start, once; it comes after the level-up dialog is closed.
TEST_F(LevelTest, ALevelFromSixOnALaterDayAsksForARatingOnceTheLevelUpDialogIsClosed) {
    struct Case {
        const char* what;
        int index;              // the level index before the level-up
        const char* firstDate;  // "FirstPlayDate"; the clock is at 2026-12-22 10:00
        bool asks;
    } cases[] = {
        {"level 6 on the first day", 4, "2026-12-22 00:00:00", false},
        {"level 5 on the second day", 3, "2026-12-21 00:00:00", false},
        {"level 6 on the second day", 4, "2026-12-21 00:00:00", true},
        {"level 9 a week later", 7, "2026-12-15 00:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(c.index, 0, 12, {0, 0}, [&] {
            store().writeString("FirstPlayDate", c.firstDate);
            store().deleteKey(LevelManager::kAskedToRate);
            for (const char* k : {"isAchievementReach1Reported", "isAchievementReach2Reported",
                                  "isAchievementReach3Reported"})
                store().writeInt(k, 1);
        });
        wait(1);
        level().IncLevelValue(level().currentLevel().MaxRange + 1);
        EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::LevelUp}));
        wait(0.2);
        runScript("tap LevelUp/Card/Button_ConfirmClickedFromLevelUp\nwait 0.2\n");
        if (!c.asks) {
            EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu}));
            continue;
        }
        EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::RateUs}));
        runScript("tap RateUs/Card/Button_Back\nwait 0.2\n");
        EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu}));
        // Asked once: the next level-up brings its dialog alone.
        level().IncLevelValue(level().currentLevel().MaxRange + 1);
        wait(0.2);
        runScript("tap LevelUp/Card/Button_ConfirmClickedFromLevelUp\nwait 0.2\n");
        EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu}));
        EXPECT_TRUE(gui().waiting.empty());
    }
}

// Rising again while the level-up dialog is still up: it stays, showing the newer level, and
// the rate question waits behind it.
TEST_F(LevelTest, TheRateQuestionWaitsBehindALevelUpDialogStillUp) {
    startAt(3, 0, 12, {0, 0}, [&] {
        store().writeString("FirstPlayDate", "2026-12-21 00:00:00");
        store().writeInt("isAchievementReach1Reported", 1);
        store().writeInt("isAchievementReach2Reported", 1);
    });
    wait(1);
    level().IncLevelValue(level().currentLevel().MaxRange + 1);  // to level 5: the dialog alone
    EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::LevelUp}));
    wait(0.2);
    level().IncLevelValue(level().currentLevel().MaxRange + 1);  // to level 6
    steps(1);
    EXPECT_EQ(level().currentLevel().levelNo, 6);
    EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::LevelUp}));
    EXPECT_EQ(gui()
                  .panelOf(ScreenName::LevelUp)
                  ->findDeep("levelNo_Text")
                  ->getComponent<engine::Text>()
                  ->text,
              "6");
    EXPECT_FALSE(gui().panelOf(ScreenName::RateUs)->activeSelf()) << "one dialog at a time";
    runScript("tap LevelUp/Card/Button_ConfirmClickedFromLevelUp\nwait 0.2\n");
    EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::RateUs}));
    EXPECT_FALSE(gui().panelOf(ScreenName::LevelUp)->activeSelf());
    runScript("tap RateUs/Card/Button_Back\nwait 0.2\n");
    EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu}));
    EXPECT_TRUE(gui().waiting.empty());
}

// A merge that brings a new kite and the points that end the level: the new-kite card first,
// the level-up card when the player has closed it.
TEST_F(LevelTest, ANewKiteAndALevelFromOneMergeComeOneAfterTheOther) {
    startAt(0, 10, 6, {6, 6});
    wait(1);
    drag(1, 2);
    ASSERT_EQ(gui().CURRENTSCREENNAME(), ScreenName::NewUnit);
    EXPECT_EQ(
        scene().find("NewUnit")->findDeep("unitName_Text")->getComponent<engine::Text>()->text,
        session->records()->units()[7].name);
    wait(3);  // the merge's level points land on the badge
    ASSERT_EQ(level().currentLevel().levelNo, 2);
    EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::NewUnit}));
    EXPECT_FALSE(gui().panelOf(ScreenName::LevelUp)->activeSelf());
    runScript("tap NewUnit/Card/Button_Back\nwait 0.2\n");
    EXPECT_EQ(stack(), (std::vector<ScreenName>{ScreenName::MainMenu, ScreenName::LevelUp}));
}

TEST_F(LevelTest, TheLastCellsLevelUpsOpenNoDialog) {
    // No level achievement is announced between the level-ups.
    startAt(10, 0, 39, {0, 0}, [&] { store().writeInt("isAchievementReach1Reported", 1); });
    wait(6);
    const int range = level().currentLevel().MaxRange;
    level().IncLevelValue(range + 1);  // opens the 40th cell
    EXPECT_EQ(gameData().maxGridSlots(), 40);
    EXPECT_TRUE(cell(40)->activeInHierarchy());
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
    EXPECT_EQ(sounds.count("levelup"), 1);

    level().IncLevelValue(level().currentLevel().MaxRange + 1);  // a board already full
    EXPECT_EQ(gameData().currentPlayerLevelIndex(), 12);
    EXPECT_EQ(gameData().maxGridSlots(), 40);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
    EXPECT_EQ(sounds.count("levelup"), 2) << "the sound still plays";
}

TEST_F(LevelTest, ALevelUpInTheFirstFiveSecondsIsSilent) {
    startAt(0, 10);
    level().IncLevelValue(1);
    EXPECT_EQ(gameData().currentPlayerLevelIndex(), 1);
    EXPECT_EQ(sounds.count("levelup"), 0);
}

TEST_F(LevelTest, TheLandFillTutorialRetiresFromLevelNine) {
    // At start: from level 9 on the key is written at once.
    struct Case {
        int index;
        bool key;
    } cases[] = {{7, false}, {8, true}, {20, true}};
    for (const Case& c : cases) {
        startAt(c.index, 0, 20, {0, 0},
                [&] { store().deleteKey(LevelManager::kAutoFillTutorialShown); });
        EXPECT_EQ(store().hasKey(LevelManager::kAutoFillTutorialShown), c.key) << c.index;
    }

    // Rising to level 9 with the unit store open: confirming the dialog closes both.
    startAt(7, 0, 20, {0, 0}, [&] { store().deleteKey(LevelManager::kAutoFillTutorialShown); });
    gui().OpenScreenExplicitly(ScreenName::Store);
    wait(0.2);
    level().IncLevelValue(level().currentLevel().MaxRange + 1);
    EXPECT_EQ(level().currentLevel().levelNo, 9);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::LevelUp);
    EXPECT_FALSE(store().hasKey(LevelManager::kAutoFillTutorialShown)) << "not before the confirm";
    wait(0.2);
    level().Button_ConfirmClickedFromLevelUp();
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
    EXPECT_EQ(store().readInt(LevelManager::kAutoFillTutorialShown), 1);
}

// The full-screen advert comes at the game's own break (closing the kite store), for a player
// with 15 minutes of play behind them, and never straight after a level-up card.
TEST_F(LevelTest, NoAdvertFollowsALevelUpAndTheFirstComesAfterFifteenMinutesOfPlay) {
    adService = &ads;
    start();
    struct Case {
        const char* what;
        float played;   // "PlaySeconds" before the run
        bool levelUp;   // a level-up card just before the store is closed
        bool advert;
    } cases[] = {
        {"a new player", 0, false, false},
        {"14 minutes in", 14 * 60, false, false},
        {"15 minutes in", 15 * 60 + 5, false, true},
        {"15 minutes in, just after a level-up", 15 * 60 + 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(0, 10, 6, {0, 0}, [&] { store().writeFloat("PlaySeconds", c.played); });
        wait(2);
        ads.shown.clear();
        if (c.levelUp) {
            level().IncLevelValue(1);  // to level 2
            wait(0.2);
            runScript("tap LevelUp/Card/Button_ConfirmClickedFromLevelUp\n");
            EXPECT_TRUE(ads.shown.empty()) << "no advert after the level-up card";
            EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
        }
        gui().OpenScreenExplicitly(ScreenName::Store);
        wait(0.3);
        runScript("tap Store/Header/Button_CrossClicked\n");
        EXPECT_EQ(ads.shown, c.advert ? std::vector<std::string>{""} : std::vector<std::string>{});
    }
}

TEST_F(LevelTest, ANewGamesLevelUpsOpenCellsSevenToFortyAndTheLastShowsNoDialog) {
    // Six cells at the start and one per level-up: level 35 is reached with the 40th cell, and
    // that level-up, the last in the table, shows no dialog.
    startAt(0, 0, 6);
    wait(6);
    for (int levelNo = 2; levelNo <= 35; ++levelNo) {
        level().IncLevelValue(level().currentLevel().MaxRange + 1);
        ASSERT_EQ(level().currentLevel().levelNo, levelNo);
        ASSERT_EQ(gameData().maxGridSlots(), levelNo + 5);
        ASSERT_TRUE(cell(levelNo + 5)->activeInHierarchy()) << levelNo;
        ASSERT_EQ(gui().CURRENTSCREENNAME() != ScreenName::MainMenu, levelNo < 35) << levelNo;
        wait(0.2);
        while (gui().CURRENTSCREENNAME() != ScreenName::MainMenu) {
            gui().Back();
            wait(0.2);
        }
    }
    EXPECT_EQ(sounds.count("levelup"), 34);
    level().IncLevelValue(100000);
    EXPECT_EQ(gameData().currentPlayerLevelIndex(), 34) << "no level past the table";
    EXPECT_EQ(gameData().maxGridSlots(), 40);
    EXPECT_EQ(shown("levelVal_Text"), "MAX");
}
