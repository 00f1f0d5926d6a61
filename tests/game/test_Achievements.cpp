// Achievements as the player meets them: counters that grow with play, the popup that announces
// a reached tier once, the badge on the trophy button, and the list with its bars, stars,
// ribbons and the claim that pays seconds of the board's income.
#include <map>
#include <string>
#include <vector>

#include "CrateGame.h"
#include "economy/CurrencyShortHand.h"
#include "progression/AchievementsManager.h"
#include "ui/Screen.h"

using Quorvane::UI::ScreenName;
using Zephyra::AchievementsManager;
using Zephyra::AchievementType;

namespace {

// The list items are named by their tier's ID (data/achievements.json): the merge set's tiers
// are 10, 11 and 12, targets 10, 500 and 6000; the buy set's first tier is 7, target 3.
class Achievements : public CrateGame {
  protected:
    AchievementsManager& manager() { return *AchievementsManager::instance.get(); }

    // A saved game on player level `levelNo` with `kites` on the board and the given store
    // values (counters, tier flags), loaded the way a new run would; the list is built after
    // the first half second. Kites up to level 5 are known, so merges open no new-kite dialog.
    void startAt(int levelNo, const std::map<std::string, int>& saved,
                 const std::vector<int>& kites = {0, 0}) {
        layBoard(kites, 6, [&] {
            gameData().setCurrentPlayerLevelIndex(levelNo - 1);
            knowKitesUpTo(5);
            for (const auto& [key, value] : saved) store().writeInt(key, value);
        });
        wait(0.6);
    }
    void knowKitesUpTo(int id) {
        auto catalogue = session->records()->units();
        for (int i = 0; i <= id; ++i)
            catalogue[static_cast<size_t>(i)].setStatus(Zephyra::UnitStatus::unlocked);
    }
    void openList() {
        tap("achievementsButton");
        steps(2);  // the list is rebuilt on the frame after the tap
    }
    std::string sprite(const std::string& path) {
        std::string why;
        engine::GameObject* o = automation::resolvePath(scene(), path, false, &why);
        auto* img = o ? o->getComponent<engine::Image>() : nullptr;
        return img ? img->sprite : "<" + why + ">";
    }
    float fill(const std::string& item) {
        std::string why;
        engine::GameObject* o =
            automation::resolvePath(scene(), item + "/Image_ProgressFg", false, &why);
        auto* img = o ? o->getComponent<engine::Image>() : nullptr;
        return img ? img->fillAmount : -1;
    }
    // How many times the popup stands on the screen stack.
    int popupsOnStack() {
        int n = 0;
        for (const auto& h : gui().navPanel)
            n += h->getComponent<Quorvane::UI::Screen>()->screenName ==
                 ScreenName::AchievementUnlocked;
        return n;
    }
    bool popupUp() { return gui().CURRENTSCREENNAME() == ScreenName::AchievementUnlocked; }
    int stored(const std::string& key) { return store().readInt(key, -1); }
};

TEST_F(Achievements, CountersWriteTheirDefaultsOnFirstReadAndTheListShowsThem) {
    // A new game on level 1: nothing counted yet, and no key until the list's first build.
    const struct {
        const char* key;
        int first;
        const char* item;
        const char* label;
    } counters[] = {
        {"ACH_DATA_ITEMSUNLOCKED", 1, "1", "1 / 4"},   {"ACH_DATA_LEVELREACHED", 1, "4", "1 / 3"},
        {"ACH_DATA_ITEMSBOUGHT", 0, "7", "0 / 3"},     {"ACH_DATA_MERGES", 0, "10", "0 / 10"},
        {"ACH_DATA_TAPS", 0, "13", "0 / 20"},          {"ACH_DATA_CRATESOPENED", 0, "16", "0 / 10"},
        {"ACH_DATA_MYSTERIESOPENED", 0, "19", "0 / 1"}};
    for (const auto& c : counters) EXPECT_FALSE(store().hasKey(c.key)) << c.key;
    wait(0.6);
    for (const auto& c : counters) {
        EXPECT_EQ(stored(c.key), c.first) << c.key;
        EXPECT_EQ(text(std::string("gridRoot/") + c.item + "/Text_Label_Progress"), c.label);
    }
    // The list holds seven items, one per set, in the sets' order.
    engine::GameObject* root = scene().find("gridRoot");
    ASSERT_EQ(root->childCount(), 7u);
    EXPECT_EQ(root->child(0)->name(), "1");
    EXPECT_EQ(root->child(6)->name(), "19");
    // Level 1 keeps the button hidden.
    EXPECT_FALSE(active("achievementsButton"));
}

TEST_F(Achievements, TheBarAndLabelFollowTheCounterWithASliverWhenUntouched) {
    const struct {
        int merges;
        const char* label;
        float fill;
        const char* face;
    } cases[] = {{0, "0 / 10", 0.01f, "ui/button/grey"},
                 {1, "1 / 10", 0.1f, "ui/button/grey"},
                 {9, "9 / 10", 0.9f, "ui/button/grey"},
                 {10, "10 / 10", 1.0f, "ui/button"},
                 {12, "10 / 10", 1.0f, "ui/button"}};
    for (const auto& c : cases) {
        startAt(2, {{"ACH_DATA_MERGES", c.merges}});
        openList();
        EXPECT_EQ(text("gridRoot/10/Text_Label_Progress"), c.label) << c.merges;
        EXPECT_NEAR(fill("gridRoot/10"), c.fill, 1e-4f) << c.merges;
        EXPECT_EQ(sprite("gridRoot/10/Button_Reward"), c.face) << c.merges;
        EXPECT_EQ(sprite("gridRoot/10/Image_AchivementRibbon"), "achievement/ribbon/1");
        for (const char* star : {"Star1", "Star2", "Star3"})
            EXPECT_EQ(sprite(std::string("gridRoot/10/") + star), "ui/star/grey");
    }
}

TEST_F(Achievements, TheMergeThatReachesATargetShowsThePopupOnceAndItClosesItself) {
    startAt(2, {{"ACH_DATA_MERGES", 9}}, {0, 0, 1, 1});
    EXPECT_FALSE(active("achievementsButton/Badge"));
    drag(1, 2);
    EXPECT_EQ(stored("ACH_DATA_MERGES"), 10);
    EXPECT_TRUE(popupUp());
    EXPECT_EQ(stored("isAchievementMerge1Reported"), 1);
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "1");
    wait(1.7);
    EXPECT_TRUE(popupUp());
    wait(0.2);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(popupsOnStack(), 0);
    // More merges before the claim: no second popup, the badge still counts one.
    drag(3, 4);
    EXPECT_EQ(stored("ACH_DATA_MERGES"), 11);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "1");
    // A restart does not announce it again either.
    session->restartScene();
    wait(0.6);
    EXPECT_FALSE(popupUp());
    EXPECT_TRUE(active("achievementsButton/Badge"));
}

TEST_F(Achievements, OnePassReachingTwoSetsMarksBothButShowsOnePopup) {
    // Two tiers reached while the game was closed: the first build's pass finds both.
    startAt(2, {{"ACH_DATA_MERGES", 10}, {"ACH_DATA_CRATESOPENED", 10}});
    EXPECT_EQ(stored("isAchievementMerge1Reported"), 1);
    EXPECT_EQ(stored("isAchievementOpenCrate1Reported"), 1);
    EXPECT_EQ(popupsOnStack(), 1);
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "2");
    // A tier reached while that popup is still up is marked without a popup of its own.
    session.reset();  // a new game
    start();
    startAt(2, {{"ACH_DATA_MERGES", 9}, {"ACH_DATA_TAPS", 19}}, {0, 0});
    drag(1, 2);
    ASSERT_TRUE(popupUp());
    manager().IncrementAchievementEvent(AchievementType::TAP);
    EXPECT_EQ(stored("isAchievementTap1Reported"), 1);
    EXPECT_EQ(popupsOnStack(), 1);
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "2");
    wait(2);
    EXPECT_EQ(popupsOnStack(), 0);
}

TEST_F(Achievements, TheNewKiteDialogOfTheSameMergeWaitsForThePopupToCloseItself) {
    // The merge that reaches the tier also makes the first kite of level 1: one dialog at a
    // time, the popup first.
    layBoard({0, 0}, 6, [&] {
        gameData().setCurrentPlayerLevelIndex(1);
        store().writeInt("ACH_DATA_MERGES", 9);
    });
    wait(0.6);
    drag(1, 2);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::AchievementUnlocked);
    EXPECT_EQ(popupsOnStack(), 1);
    wait(2);
    EXPECT_EQ(popupsOnStack(), 0);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::NewUnit);
    gui().Back();
    steps(2);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), ScreenName::MainMenu);
}

// A toast for a trophy the player cannot reach yet would only interrupt: on level 1 the tier
// is counted and waits, and is announced (by name) once the trophy button shows.
TEST_F(Achievements, OnLevelOneTheButtonStaysHiddenAndPopupsWaitForIt) {
    startAt(1, {{"ACH_DATA_MERGES", 9}});
    EXPECT_FALSE(active("achievementsButton"));
    drag(1, 2);
    wait(0.5);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(stored("isAchievementMerge1Reported"), -1) << "not announced yet";
    EXPECT_FALSE(active("achievementsButton"));
    // The level-up to 2 shows it, with the reward waiting, and now the toast comes.
    gameData().setPlayerLevelValue(10);
    Zephyra::LevelManager::instance->IncLevelValue(1);
    EXPECT_EQ(stored("ACH_DATA_LEVELREACHED"), 2);
    EXPECT_TRUE(active("achievementsButton"));
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "1");
    EXPECT_EQ(stored("isAchievementMerge1Reported"), 1);
    bool seen = false;
    for (int k = 0; k < 40 && !seen; ++k) {
        seen = popupUp();
        if (!seen) {
            // The level-up card first: the toast waits its turn behind it.
            if (gui().CURRENTSCREENNAME() == ScreenName::LevelUp)
                tap("LevelUp/Card/Button_ConfirmClickedFromLevelUp");
            wait(0.1);
        }
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(text("AchievementUnlocked/container/name_Text"), "Perfect Pair");
}

TEST_F(Achievements, AClaimPaysTheRewardFixedAtTheLastBuildAndMovesTheSetOn) {
    // Two kites of level 0 earn 2 x 1 / 2.5 = 0.8 coins a second; the first merge tier pays
    // 180 seconds of it.
    startAt(2, {{"ACH_DATA_MERGES", 10}}, {0, 0});
    wait(2);  // the popup closes
    openList();
    EXPECT_EQ(text("gridRoot/10/Button_Reward/Amount"), "144");
    // Income that rises while the list is open does not change the offer.
    gameData().setPlayerCoinsMultiplier(2);
    gameData().setPlayerCoins(1000);
    tap("gridRoot/10/Button_Reward");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 1144);
    EXPECT_EQ(stored("isAchievementMerge1Achieved"), 1);
    steps(1);
    // The rebuilt list shows the second tier at the income of now.
    EXPECT_EQ(text("gridRoot/11/Text_AchievementName"), "Master Merger");
    EXPECT_EQ(text("gridRoot/11/Text_Label_Progress"), "10 / 500");
    EXPECT_EQ(text("gridRoot/11/Button_Reward/Amount"), "1.44K");
    EXPECT_EQ(sprite("gridRoot/11/Image_AchivementRibbon"), "achievement/ribbon/2");
    EXPECT_EQ(sprite("gridRoot/11/Star1"), "ui/star");
    EXPECT_EQ(sprite("gridRoot/11/Star2"), "ui/star/grey");
    EXPECT_FALSE(active("achievementsButton/Badge"));
}

// A board that earns nothing still pays a claim: seconds of the best kite's income.
TEST_F(Achievements, AClaimWithAnEmptyBoardPaysTheBestKitesIncome) {
    startAt(2, {{"ACH_DATA_MERGES", 10}}, {});
    gameData().setHighestUnitUnlocked(3);
    ASSERT_FLOAT_EQ(grid().CoinsPerSec(), 0);
    wait(2);  // the popup closes
    openList();
    const float perSecond = session->records()->units()[3].perSecondReward();
    ASSERT_GT(perSecond, 0);
    EXPECT_EQ(text("gridRoot/10/Button_Reward/Amount"),
              Zephyra::CurrencyShortHand::ToShortHandString(perSecond * 180));
    gameData().setPlayerCoins(1000);
    tap("gridRoot/10/Button_Reward");
    EXPECT_NEAR(gameData().playerCoins(), 1000 + perSecond * 180, 0.5);
    EXPECT_EQ(stored("isAchievementMerge1Achieved"), 1);
}

TEST_F(Achievements, AClaimWhoseNextTierIsReachedShowsItsPopupAtOnceAndKeepsTheBadge) {
    startAt(2, {{"ACH_DATA_MERGES", 600}, {"isAchievementMerge1Reported", 1}});
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "1");
    openList();
    tap("gridRoot/10/Button_Reward");
    steps(1);
    EXPECT_TRUE(popupUp());
    EXPECT_EQ(stored("isAchievementMerge2Reported"), 1);
    EXPECT_EQ(text("achievementsButton/Badge/Text"), "1");
    EXPECT_EQ(sprite("gridRoot/11/Button_Reward"), "ui/button");
}

TEST_F(Achievements, ClaimsThatMustNotPayOnlyPlayTheRefusal) {
    startAt(2, {{"ACH_DATA_MERGES", 10}});
    wait(5);  // past the quiet start
    openList();
    gameData().setPlayerCoins(50);
    // Not reached yet: the buy set's first tier.
    tap("gridRoot/7/Button_Reward");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 50);
    EXPECT_EQ(sounds.count("error"), 1);
    // A second tap on a claimed tier before the list is rebuilt pays nothing more.
    engine::Button* claim =
        automation::resolvePath(scene(), "gridRoot/10/Button_Reward", true, nullptr)
            ->getComponent<engine::Button>();
    claim->click();
    const float paid = gameData().playerCoins();
    EXPECT_GT(paid, 50);
    claim->click();
    EXPECT_FLOAT_EQ(gameData().playerCoins(), paid);
    EXPECT_EQ(sounds.count("reward"), 1);
    EXPECT_EQ(sounds.count("error"), 2);
}

TEST_F(Achievements, AFinishedSetShowsGoldStarsTheThirdRibbonAndItsLastTierAndPaysNothing) {
    startAt(2, {{"ACH_DATA_MERGES", 6500},
                {"isAchievementMerge1Achieved", 1},
                {"isAchievementMerge2Achieved", 1},
                {"isAchievementMerge3Achieved", 1}});
    openList();
    EXPECT_EQ(scene().find("gridRoot")->child(3)->name(), "12");
    EXPECT_EQ(text("gridRoot/12/Text_AchievementName"), "Merge Maestro");
    EXPECT_EQ(text("gridRoot/12/Text_AchivementDescription"), "Merge kites 6000 times");
    EXPECT_EQ(text("gridRoot/12/Text_Label_Progress"), "6000 / 6000");
    EXPECT_FLOAT_EQ(fill("gridRoot/12"), 1);
    EXPECT_EQ(sprite("gridRoot/12/Image_AchivementRibbon"), "achievement/ribbon/3");
    for (const char* star : {"Star1", "Star2", "Star3"})
        EXPECT_EQ(sprite(std::string("gridRoot/12/") + star), "ui/star");
    EXPECT_EQ(sprite("gridRoot/12/Button_Reward"), "achievement/complete");
    for (const char* part : {"Icon", "Text", "Amount"})
        EXPECT_FALSE(active(std::string("gridRoot/12/Button_Reward/") + part)) << part;
    const float coins = gameData().playerCoins();
    tap("gridRoot/12/Button_Reward");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), coins);
    EXPECT_FALSE(active("achievementsButton/Badge"));
}

TEST_F(Achievements, PlayCountsMergesUnlocksTapsCratesMysteriesAndLevels) {
    layCrates({0, 0, 1, 1}, {{5, Zephyra::BoxType::Normal, 0, -1}}, 6, [&] { knowKitesUpTo(1); });
    wait(0.6);
    drag(3, 4);  // the first kite of level 2
    EXPECT_EQ(stored("ACH_DATA_MERGES"), 1);
    EXPECT_EQ(stored("ACH_DATA_ITEMSUNLOCKED"), 2);
    gui().Back();  // the new-kite dialog
    steps(1);
    drag(1, 2);  // level 1 is known already
    EXPECT_EQ(stored("ACH_DATA_MERGES"), 2);
    EXPECT_EQ(stored("ACH_DATA_ITEMSUNLOCKED"), 2);
    tap("CreateBox_Button");
    tap("CreateBox_Button");
    EXPECT_EQ(stored("ACH_DATA_TAPS"), 2);
    tapCell(5);
    EXPECT_EQ(stored("ACH_DATA_CRATESOPENED"), 1);
    EXPECT_EQ(stored("ACH_DATA_MYSTERIESOPENED"), 0);
    layCrates({}, {{1, Zephyra::BoxType::Mystry, 0, -1}, {2, Zephyra::BoxType::Gift, 0, -1}}, 6);
    wait(0.6);
    tapCell(1);
    gui().Back();
    steps(1);
    tapCell(2);
    EXPECT_EQ(stored("ACH_DATA_MYSTERIESOPENED"), 1);
    EXPECT_EQ(stored("ACH_DATA_CRATESOPENED"), 1);
    EXPECT_EQ(stored("ACH_DATA_LEVELREACHED"), 1);
    Zephyra::LevelManager& level = *Zephyra::LevelManager::instance.get();
    level.IncLevelValue(level.currentLevel().MaxRange + 1);  // one level-up
    EXPECT_EQ(stored("ACH_DATA_LEVELREACHED"), 2);
}

}  // namespace

namespace {

// What can be claimed now comes first in the list, above the fold, whatever the list's order.
TEST_F(Achievements, ClaimableAchievementsComeFirstInTheList) {
    auto faces = [&] {
        std::vector<bool> claim;
        for (engine::GameObject* item : manager().gridRoot.get()->children()) {
            engine::GameObject* b = item->findDeep("Button_Reward");
            auto* img = b ? b->getComponent<engine::Image>() : nullptr;
            claim.push_back(img && img->sprite == manager().rewardClaim);
        }
        return claim;
    };
    // Each set in turn the only one to claim: it is the first item.
    const std::vector<std::string> counters = {"ACH_DATA_MERGES", "ACH_DATA_TAPS",
                                               "ACH_DATA_CRATESOPENED",
                                               "ACH_DATA_MYSTERIESOPENED", "ACH_DATA_ITEMSBOUGHT"};
    for (const std::string& counter : counters) {
        SCOPED_TRACE(counter);
        std::map<std::string, int> saved;
        for (const std::string& c : counters) saved[c] = c == counter ? 100000 : 0;
        startAt(2, saved);
        openList();
        const std::vector<bool> claim = faces();
        ASSERT_GE(claim.size(), 2u);
        EXPECT_TRUE(claim[0]) << "the claimable set leads";
        for (size_t k = 1; k < claim.size(); ++k) EXPECT_FALSE(claim[k]) << k;
        runScript("back\nwait 0.3\n");
    }
}

}  // namespace
