#include <string>
#include <vector>

#include "CrateGame.h"
#include "economy/StoreChangeIcon.h"
#include "economy/UnitStore.h"
#include "engine/ScrollView.h"

using Zephyra::Box;
using Zephyra::BoxType;
using Zephyra::UnitStatus;

namespace {

// The unit store played as a player plays it: the store button, the rows' buttons, the board.
class UnitStoreTest : public CrateGame {
  protected:
    static std::string row(int id) { return "Item_UnitStore - (" + std::to_string(id) + ")"; }

    void openStore() {
        tap("storeButton");
        ASSERT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::Store);
    }
    Zephyra::Unit& kite(int id) { return units().units[static_cast<size_t>(id)]; }
    void unlockUpTo(int id) {
        for (int i = 0; i <= id; ++i) kite(i).setStatus(UnitStatus::unlocked);
        gameData().setHighestUnitUnlocked(id);
    }
    // The crates on the board that hold a kite, by kind: (kind, kite id) per crate.
    std::vector<std::pair<BoxType, int>> kiteCrates() {
        std::vector<std::pair<BoxType, int>> out;
        for (int n = 1; n <= gameData().maxGridSlots(); ++n)
            if (Box* b = boxAt(n);
                b && (b->boxType == BoxType::UnitSpawner || b->boxType == BoxType::FreeVideo))
                out.emplace_back(b->boxType, b->unit() ? b->unit()->id : -1);
        return out;
    }
    bool rowShown(int id) { return scene().find(row(id))->activeSelf(); }
    std::string face(int id) {
        return scene().find(row(id))->find("buy_Button")->getComponent<engine::Image>()->sprite;
    }
    bool badgeShown() { return scene().find("storeChangeIcon")->activeInHierarchy(); }
    // A part of a row, found by its name anywhere in the row.
    engine::GameObject* part(int id, const std::string& name) {
        engine::GameObject* o = scene().find(row(id))->findDeep(name);
        EXPECT_TRUE(o) << row(id) << " has no " << name;
        return o;
    }
    bool shows(int id, const std::string& name) {
        engine::GameObject* o = part(id, name);
        return o && o->activeInHierarchy();
    }
    std::string says(int id, const std::string& name) {
        engine::GameObject* o = part(id, name);
        return o ? o->getComponent<engine::Text>()->text : "";
    }
    // The back key closes the dialog on top, as a player would close it.
    void closeDialog() {
        wait(0.2);
        scene().backKey();
        steps(1);
    }
    std::string message(const std::string& name) {
        return scene().find("MessagePanel")->findDeep(name)->getComponent<engine::Text>()->text;
    }
};

TEST_F(UnitStoreTest, BuyingAtExactlyThePriceLeavesNothingAndDropsTheKitesCrate) {
    unlockUpTo(1);
    openStore();
    EXPECT_EQ(says(1, "itemName_Text"), "SKY DART");
    EXPECT_EQ(says(1, "price_Text"), "7.51K");
    wait(5.1);                                   // past the quiet start, so the purchase is heard
    gameData().setPlayerCoins(kite(1).price());  // 7510, the catalogue's price
    tap(row(1) + "/buy_Button");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 0);
    EXPECT_EQ(kiteCrates(), (std::vector<std::pair<BoxType, int>>{{BoxType::UnitSpawner, 1}}));
    EXPECT_FLOAT_EQ(store().readFloat("unitPrice1", 0), 7510.0f * 5180 / 4500);
    EXPECT_EQ(says(1, "price_Text"), "8.64K");
    EXPECT_EQ(sounds.count("purchase"), 1);
}

TEST_F(UnitStoreTest, PricesGrowByAFactorOf5180Over4500AndShowInShortHand) {
    unlockUpTo(1);
    store().writeFloat("unitPrice1", 4500);
    gameData().setPlayerCoins(20000);
    openStore();
    EXPECT_EQ(says(1, "price_Text"), "4.50K");
    tap(row(1) + "/buy_Button");
    EXPECT_FLOAT_EQ(store().readFloat("unitPrice1", 0), 5180);
    EXPECT_EQ(says(1, "price_Text"), "5.18K");
    tap(row(1) + "/buy_Button");
    EXPECT_NEAR(store().readFloat("unitPrice1", 0), 5962.76f, 0.01f);
    EXPECT_EQ(says(1, "price_Text"), "5.96K");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 20000 - 4500 - 5180);
    EXPECT_EQ(kiteCrates().size(), 2u);

    // The price follows the saved key the next time the store is shown.
    tap("Button_CrossClicked");
    store().writeFloat("unitPrice1", 1500);
    openStore();
    EXPECT_EQ(says(1, "price_Text"), "1.50K");
}

TEST_F(UnitStoreTest, TooFewCoinsOnlySoundsTheRefusalAndTheButtonShowsIt) {
    unlockUpTo(1);
    openStore();
    wait(5.1);
    // The kites on the board pay on: the coins are set after the wait.
    gameData().setPlayerCoins(7509);
    steps(1);
    // Not affordable: the grey face, the price on the button's own label.
    EXPECT_EQ(face(1), "ui/button/grey");
    EXPECT_TRUE(shows(1, "buyText"));
    EXPECT_FALSE(shows(1, "price_Text"));
    EXPECT_EQ(says(1, "buyText"), "7.51K");
    EXPECT_TRUE(shows(1, "Coin"));
    tap(row(1) + "/buy_Button");
    EXPECT_EQ(sounds.count("error"), 1);
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 7509);
    EXPECT_TRUE(kiteCrates().empty());
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::Store) << "no message";

    // One coin more and the next frame shows it can be bought.
    gameData().setPlayerCoins(7510);
    steps(1);
    EXPECT_EQ(face(1), "ui/button");
    EXPECT_FALSE(shows(1, "buyText"));
    EXPECT_TRUE(shows(1, "price_Text"));
}

TEST_F(UnitStoreTest, AFullBoardRefusesBeforeAnythingIsCharged) {
    layBoard(std::vector<int>(6, 0));
    unlockUpTo(3);
    gameData().setPlayerCoins(1e6f);
    openStore();
    tap(row(2) + "/buy_Button");
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MessagePanel);
    EXPECT_EQ(message("title_Text"), "SORRY");
    EXPECT_EQ(message("message_Text"), "NOT ENOUGH SPACE!");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 1e6f);
    EXPECT_FALSE(store().hasKey("unitPrice2"));
    // The video row refuses the same way before any video is asked for.
    useScriptedAds();
    closeDialog();
    gameData().setHighestUnitUnlocked(8);  // row 3 is the video row
    tap("Button_CrossClicked");
    openStore();
    tap(row(3) + "/FreeItem_Unit");
    EXPECT_EQ(message("message_Text"), "NOT ENOUGH SPACE!");
    EXPECT_TRUE(ads.shown.empty() || ads.shown.back() != "rewardedVideo");
}

TEST_F(UnitStoreTest, LockedKitesShowThePlaceholderAndNoPrice) {
    unlockUpTo(2);
    openStore();
    EXPECT_TRUE(shows(2, "item_Image"));
    EXPECT_FALSE(shows(2, "default_Image"));
    EXPECT_TRUE(shows(2, "buy_Button"));
    EXPECT_FALSE(shows(3, "item_Image"));
    EXPECT_TRUE(shows(3, "default_Image"));
    EXPECT_TRUE(shows(3, "locked_Button"));
    EXPECT_FALSE(shows(3, "buy_Button"));
    EXPECT_EQ(says(3, "itemName_Text"), "????");
    EXPECT_EQ(says(3, "price_Text"), " ");
}

TEST_F(UnitStoreTest, RowsBelowTheCrateLevelAreHidden) {
    const struct {
        int crateLevel;
        std::vector<int> hidden, shown;
    } cases[] = {{0, {0}, {1, 2, 44}}, {3, {0, 1, 2}, {3, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("crate level " + std::to_string(c.crateLevel));
        session->restartScene([&] { gameData().setCurrentBoxLevel(c.crateLevel); });
        steps(1);
        openStore();
        for (int id : c.hidden) EXPECT_FALSE(rowShown(id)) << id;
        for (int id : c.shown) EXPECT_TRUE(rowShown(id)) << id;
        tap("Button_CrossClicked");
    }
}

TEST_F(UnitStoreTest, TheGiftAndThe4XEntriesComeWithThePlayerLevel) {
    const struct {
        int level;
        bool gift, boost;
    } cases[] = {{1, false, false}, {2, false, true}, {3, true, true}, {6, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        setPlayerLevel(c.level);
        openStore();
        EXPECT_EQ(active("giftBoxItem"), c.gift);
        EXPECT_EQ(active("cash4xBooster"), c.boost);
        tap("Button_CrossClicked");
    }
}

TEST_F(UnitStoreTest, TheBadgeRisesForKitesWellAboveTheCrateLevelAndSurvivesARestart) {
    // Two 4s make the first 5: four above crate level 0 is news; two 3s make a 4, which is not.
    layBoard({3, 3, 4, 4});
    unlockUpTo(4);
    drag(1, 2);
    EXPECT_FALSE(badgeShown());
    EXPECT_FALSE(store().hasKey("storeItemStatus"));
    drag(3, 4);
    ASSERT_EQ(kite(5).status(), UnitStatus::unlocked);
    EXPECT_TRUE(badgeShown());
    EXPECT_EQ(store().readInt("storeItemStatus", 0), 1);

    session->restartScene();
    steps(1);
    EXPECT_TRUE(badgeShown()) << "shown again after a restart";
    openStore();
    tap("Button_CrossClicked");
    EXPECT_FALSE(badgeShown()) << "opening the store lowers it";
    EXPECT_FALSE(store().hasKey("storeItemStatus"));
}

TEST_F(UnitStoreTest, TheVideoRowGivesItsKiteInAFreeCrateAndKeepsThePrice) {
    useScriptedAds();
    unlockUpTo(7);  // the video row is 7 - 5 = 2
    openStore();
    for (int id : {1, 2, 3, 7}) EXPECT_EQ(shows(id, "FreeItem_Unit"), id == 2) << id;
    tap(row(2) + "/FreeItem_Unit");
    ASSERT_EQ(ads.shown, std::vector<std::string>{"rewardedVideo"});
    ads.finish(engine::AdResult::Skipped);
    steps(1);
    EXPECT_TRUE(kiteCrates().empty()) << "a video closed early gives nothing";
    tap(row(2) + "/FreeItem_Unit");
    ads.finish(engine::AdResult::Finished);
    steps(1);
    EXPECT_EQ(kiteCrates(), (std::vector<std::pair<BoxType, int>>{{BoxType::FreeVideo, 2}}));
    EXPECT_FALSE(store().hasKey("unitPrice2"));

    ads.ready = false;
    tap(row(2) + "/FreeItem_Unit");
    EXPECT_EQ(message("title_Text"), "VIDEO NOT AVAILABLE");
    EXPECT_EQ(message("message_Text"), "TRY AGAIN LATER!");
    closeDialog();
    setPlayerLevel(2);
    tap("Button_CrossClicked");
    openStore();
    tap("Button_FreeCash4xAdClicked");
    EXPECT_EQ(message("title_Text"), "VIDEO NOT AVAILABLE");
}

TEST_F(UnitStoreTest, TheFreeGiftDropsACrateAndStartsTheNextHour) {
    setPlayerLevel(5);
    openStore();
    wait(1.1);  // the gift timer's once-a-second step opens the button
    ASSERT_TRUE(scene().find("Button_FreeGiftBox")->getComponent<engine::Button>()->interactable());
    tap("Button_FreeGiftBox");
    int gifts = 0;
    for (int n = 1; n <= gameData().maxGridSlots(); ++n)
        gifts += boxAt(n) && boxAt(n)->boxType == BoxType::Gift;
    EXPECT_EQ(gifts, 1);
    EXPECT_EQ(store().readString("giftboxTime"), "2026-12-22 11:00:01");
    EXPECT_TRUE(active("Button_FreeGiftBox")) << "stays, closed, for the next hour";
    EXPECT_FALSE(
        scene().find("Button_FreeGiftBox")->getComponent<engine::Button>()->interactable());
    tap("Button_FreeGiftBox");  // a second tap gives nothing
    gifts = 0;
    for (int n = 1; n <= gameData().maxGridSlots(); ++n)
        gifts += boxAt(n) && boxAt(n)->boxType == BoxType::Gift;
    EXPECT_EQ(gifts, 1);
}

TEST_F(UnitStoreTest, TheCrateCountdownHoldsWhileTheStoreIsOpen) {
    layBoard({0});
    wait(1);
    openStore();
    EXPECT_TRUE(boxes().IsShopOpen);
    const float left = boxes().remainingTime;
    wait(12);
    EXPECT_FLOAT_EQ(boxes().remainingTime, left);
    EXPECT_EQ(crateCount(), 0);
    tap("Button_CrossClicked");
    EXPECT_FALSE(boxes().IsShopOpen);
    wait(1);
    EXPECT_LT(boxes().remainingTime, left);
}

TEST_F(UnitStoreTest, TheListScrollsByDragAndWheelToItsLastRow) {
    unlockUpTo(44);
    openStore();
    engine::GameObject* view = scene().find("Store")->find("Scroll View");
    auto* sv = view->getComponent<engine::ScrollView>();
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1);
    const engine::Vec2 mid = view->rect().canvasCenter();
    for (int i = 0; i < 200; ++i) scene().pointerScroll(mid, {0, -1});
    steps(1);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 0);
    // The last row is now in view, and can be bought.
    gameData().setPlayerCoins(1e30f);
    tap(row(44) + "/buy_Button");
    EXPECT_EQ(kiteCrates().size(), 1u);
    // Dragging the list down brings it back up.
    scene().pointerDown(mid);
    steps(1);
    for (int k = 1; k <= 40; ++k) {
        scene().pointerMove(mid + engine::Vec2{0, 20.0f * k});
        steps(1);
    }
    scene().pointerUp(mid + engine::Vec2{0, 800});
    steps(1);
    EXPECT_GT(sv->normalizedPosition(), 0);
    // The store opens at the top again.
    tap("Button_CrossClicked");
    openStore();
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1);
}

}  // namespace

// The 4X entry's video starts the 4X booster: the kites pay four times, the entry shows the time
// left where its video button was, and buying a kite counts for the achievements.
TEST_F(UnitStoreTest, The4XVideoStartsTheBoosterAndTheEntryCountsItDown) {
    useScriptedAds();
    setPlayerLevel(2);
    unlockUpTo(1);
    openStore();
    engine::GameObject* button = scene().find("cash4xBooster")->find("Button_FreeCash4xAdClicked");
    EXPECT_TRUE(button->activeInHierarchy());
    tap("Button_FreeCash4xAdClicked");
    ASSERT_EQ(ads.shown, std::vector<std::string>{"rewardedVideo"});
    ads.finish(engine::AdResult::Finished);
    wait(2.1);
    EXPECT_EQ(gameData().playerCoinsMultiplier(), 4);
    EXPECT_FALSE(button->activeInHierarchy());
    const std::string left = scene()
                                 .find("cash4xBooster")
                                 ->find("text_label_coin4xItemTimer")
                                 ->getComponent<engine::Text>()
                                 ->text;
    EXPECT_EQ(left.substr(0, 7), "00:02:5") << left;

    gameData().setPlayerCoins(1e6f);
    tap(row(1) + "/buy_Button");
    EXPECT_EQ(store().readInt("ACH_DATA_ITEMSBOUGHT", -1), 1);
}
