// The two first-play tutorials on the real scene, played as a new player would: what each step
// lets through and what it holds back, what its tap does, the back key at every step, and a
// restart in the middle.
#include "ScreensFixture.h"
#include "crates/Box.h"
#include "economy/UnitStore.h"
#include "progression/PlayTime.h"
#include "ui/GameManager.h"
#include "ui/TutorialManager.h"

namespace {

using Quorvane::UI::ScreenName;
using Zephyra::TutorialManager;

class TutorialTest : public ScreensTest {
  protected:
    // A first start asks for consent before anything else; the player answers it.
    void SetUp() override {
        start(false);
        answerConsent();
        // The start's logo goes before the first step shows.
        EXPECT_EQ(panelShown(), "") << "nothing under the logo";
        wait(Zephyra::GameManager::kShowSeconds + 0.1);
    }
    void answerConsent() {
        if (engine::GameObject* q = scene().find("ConsentPopUpPortrait"); q && q->activeInHierarchy())
            tap("ConsentPopUpPortrait/Card/Button_ConsentYes");
    }

    TutorialManager& tut() { return *TutorialManager::instance.get(); }
    float timeScale() { return scene().time().timeScale; }
    void tapCell(int n) {
        scene().pointerDown(centre(n));
        steps(1);
        scene().pointerUp(centre(n));
        steps(1);
    }
    // The tutorial panel shown now ("Tut1_Panel - (2)", ...), or "" for none.
    std::string panelShown() {
        std::string found;
        for (const char* t : {"Tut1_Panel", "Tut2_Panel"})
            for (int i = 1; i <= 4; ++i) {
                std::string name = std::string(t) + " - (" + std::to_string(i) + ")";
                if (engine::GameObject* p = scene().find(name); p && p->activeInHierarchy())
                    found += (found.empty() ? "" : " ") + name;
            }
        return found;
    }
    // The pointing hands on screen, by their objects' paths.
    std::vector<std::string> handsShown() {
        std::vector<std::string> out;
        std::vector<engine::GameObject*> todo{scene().find("Canvas")};
        while (!todo.empty()) {
            engine::GameObject* o = todo.back();
            todo.pop_back();
            if (!o || !o->activeInHierarchy()) continue;
            if (auto* img = o->getComponent<engine::Image>(); img && img->sprite == "ui/hand")
                out.push_back((o->parent() ? o->parent()->name() + "/" : "") + o->name());
            for (engine::GameObject* c : o->children()) todo.push_back(c);
        }
        return out;
    }
    int crateCell() {
        for (int n = 1; n <= gameData().maxGridSlots(); ++n)
            if (engine::GameObject* it = slot(n)->item(); it && it->getComponent<Zephyra::Box>())
                return n;
        return -1;
    }
    int freeCells() {
        int c = 0;
        for (int n = 1; n <= gameData().maxGridSlots(); ++n) c += slot(n)->item() ? 0 : 1;
        return c;
    }
    // The first cell holding kite `id`, after cell `after`.
    int cellWith(int id, int after = 0) {
        for (int n = after + 1; n <= gameData().maxGridSlots(); ++n)
            if (kiteAt(n) == id) return n;
        return -1;
    }

    // Plays step k of tutorial 1 (1: the crate button, 2: the crate, 3: the merge, which opens
    // the new-kite dialog, 4: that dialog's button, which brings the closing panel, 5: that
    // panel's button).
    void playStep(int k) {
        switch (k) {
            case 1:
                tap("CrateButton/CreateBox_Button");
                break;
            case 2:
                tap("Tut1_Panel - (2)/PosTempGridSlot");
                break;
            case 3: {
                const int a = cellWith(0);
                drag(a, cellWith(0, a));
                break;
            }
            case 4:
                tap("NewUnit/Card/Button_Back");
                break;
            case 5:
                tap("Tut1_Panel - (4)/Card/CompleteTask_TUT1");
                break;
        }
        wait(0.3);
    }
    void playTutorial1(int upTo) {
        for (int k = 1; k <= upTo; ++k) playStep(k);
    }
    float tut2Price() {
        auto* store = scene().find("Store")->getComponent<Zephyra::UnitStore>();
        return store->lockedItems[1]->unit->price();
    }
};

TEST_F(TutorialTest, AFirstStartErasesTheSaveAndLaysANewBoard) {
    EXPECT_EQ(panelShown(), "Tut1_Panel - (1)");
    EXPECT_EQ(kiteAt(1), 0);
    EXPECT_EQ(kiteAt(2), 0);
    EXPECT_EQ(freeCells(), gameData().maxGridSlots() - 2) << "the rest of the board is empty";
    EXPECT_FALSE(shown("MainMenu/BottomBar")) << "the store, fill and booster buttons wait";
    EXPECT_TRUE(shown("MainMenu/CrateButton"));

    // A run left in the middle of the first tutorial: its progress does not count.
    gameData().setPlayerCoins(5000);
    store().writeInt("giftboxTime", 7);
    session->restartScene();
    steps(1);
    EXPECT_FALSE(store().hasKey("giftboxTime"));
    EXPECT_EQ(gameData().playerCoins(), 0);
    wait(Zephyra::GameManager::kShowSeconds + 0.1);  // after the logo
    EXPECT_EQ(panelShown(), "Tut1_Panel - (1)");
}

TEST_F(TutorialTest, EachStepOfTutorial1LetsThroughOnlyWhatItAsksFor) {
    // Step 1: the board, the settings button and the level badge are under the dim.
    const int cells = freeCells();
    tapCell(3);
    tap("MainMenu/TopBar/settingsButton");
    wait(2);
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(freeCells(), cells) << "no crate drops on its own before the tutorial is done";
    EXPECT_EQ(panelShown(), "Tut1_Panel - (1)");
    tap("CrateButton/CreateBox_Button");
    const int crate = crateCell();
    ASSERT_GT(crate, 2) << "the tap drops a crate at once";
    EXPECT_EQ(panelShown(), "Tut1_Panel - (2)");

    // Step 2: the crate button and the kites are held back; the overlay lies on the crate.
    tap("CrateButton/CreateBox_Button");
    drag(1, 2);
    EXPECT_EQ(freeCells(), cells - 1);
    EXPECT_EQ(kiteAt(1), 0);
    EXPECT_EQ(kiteAt(2), 0) << "no merge through the dim";
    EXPECT_EQ(object("Tut1_Panel - (2)/PosTempGridSlot")->rect().canvasCenter(), centre(crate));
    tapCell(crate);
    wait(0.3);
    EXPECT_EQ(kiteAt(crate), 0) << "the crate opened";
    EXPECT_EQ(panelShown(), "Tut1_Panel - (3)");

    // Step 3: only a merge goes on.
    tap("CrateButton/CreateBox_Button");
    EXPECT_EQ(crateCell(), -1);
    drag(1, 2);
    wait(0.3);
    EXPECT_EQ(kiteAt(2), 1);
    EXPECT_EQ(panelShown(), "");
    EXPECT_EQ(top(), ScreenName::NewUnit);
    EXPECT_TRUE(shown("NewUnit/Card/Button_Back/TutorialHand"));
    EXPECT_TRUE(shown("MainMenu/BottomBar"));
    EXPECT_FALSE(store().hasKey("TUT_1_COMPLETE"));

    // The new-kite dialog's button ends tutorial 1: the closing panel over a paused game.
    tap("NewUnit/Card/Button_Back");
    EXPECT_EQ(panelShown(), "Tut1_Panel - (4)");
    EXPECT_EQ(store().readInt("TUT_1_COMPLETE", 0), 1) << "written as the closing panel shows";
    EXPECT_EQ(timeScale(), 0);
    EXPECT_FALSE(shown("StartOverlay"));
    const float coins = gameData().playerCoins();
    wait(5);
    EXPECT_EQ(gameData().playerCoins(), coins) << "no kite pays while the game stands still";
    tap("Tut1_Panel - (4)/Card/CompleteTask_TUT1");
    EXPECT_EQ(panelShown(), "");
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(tut().TUT_2_Inprogress);
    EXPECT_FALSE(shown("MainMenu/BottomBar/storeButton"));
    wait(12);
    EXPECT_GE(crateCell(), 1) << "crates drop on their own now";
}

TEST_F(TutorialTest, AMergeIntoAKnownKiteEndsTheNewKiteStepWithoutADialog) {
    playTutorial1(2);
    session->records()->units()[1].setStatus(Zephyra::UnitStatus::unlocked);
    const int a = cellWith(0);
    drag(a, cellWith(0, a));
    wait(0.3);
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(panelShown(), "Tut1_Panel - (4)");
}

TEST_F(TutorialTest, TheBackKeyAtEveryStepChangesNothingAndTheTutorialsStillFinish) {
    struct Step {
        int played;
        const char* panel;
        ScreenName screen;
    } steps1[] = {
        {0, "Tut1_Panel - (1)", ScreenName::MainMenu},
        {1, "Tut1_Panel - (2)", ScreenName::MainMenu},
        {2, "Tut1_Panel - (3)", ScreenName::MainMenu},
        {3, "", ScreenName::NewUnit},
        {4, "Tut1_Panel - (4)", ScreenName::MainMenu},
    };
    int played = 0;
    for (const Step& s : steps1) {
        SCOPED_TRACE(s.panel);
        while (played < s.played) playStep(++played);
        for (int k = 0; k < 3; ++k) {
            backKey();
            wait(0.2);
        }
        EXPECT_EQ(panelShown(), s.panel);
        EXPECT_EQ(top(), s.screen);
        EXPECT_FALSE(shown("OutPanel")) << "no quit question over a tutorial";
    }
    tap("Tut1_Panel - (4)/Card/CompleteTask_TUT1");
    wait(0.5);

    gameData().setPlayerCoins(tut2Price());
    wait(0.2);
    const char* steps2[] = {"Tut2_Panel - (1)/Focus/CompleteTask_TUT2",
                            "Tut2_Panel - (2)/Focus/CompleteTask_TUT2",
                            "Tut2_Panel - (3)/Focus/CompleteTask_TUT2"};
    const ScreenName screens[] = {ScreenName::MainMenu, ScreenName::Store, ScreenName::Store};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(steps2[i]);
        for (int k = 0; k < 3; ++k) {
            backKey();
            wait(0.2);
        }
        EXPECT_FALSE(shown("OutPanel"));
        EXPECT_EQ(top(), screens[i]);
        EXPECT_TRUE(shown(steps2[i]));
        tap(steps2[i]);
        wait(0.2);
    }
    EXPECT_TRUE(tut().TUTCompleted());
    EXPECT_EQ(top(), ScreenName::MainMenu);
}

TEST_F(TutorialTest, Tutorial2WaitsForCoinsForAKiteAFreeCellAndTheBoard) {
    playTutorial1(5);
    const float price = tut2Price();
    ASSERT_GT(price, TutorialManager::kTut2Coins);
    EXPECT_EQ(tut().tut2CoinsNeeded(), price);
    // 1000 coins buy no kite of this store: the tutorial waits on.
    gameData().setPlayerCoins(TutorialManager::kTut2Coins);
    wait(0.5);
    EXPECT_EQ(panelShown(), "");
    // While it waits the game is ordinary play: the back key asks whether to quit.
    backKey();
    EXPECT_TRUE(shown("OutPanel"));
    wait(0.2);
    backKey();
    EXPECT_FALSE(shown("OutPanel"));
    // The crate button's hint is up as the coins come: it makes way for the step's own hand.
    object("boxTapHand")->setActive(true);
    // Enough coins, but another page is up.
    gui().OpenScreenExplicitly(ScreenName::Settings);
    gameData().setPlayerCoins(price);
    wait(0.5);
    EXPECT_EQ(panelShown(), "");
    gui().Back();
    wait(0.2);
    EXPECT_EQ(panelShown(), "Tut2_Panel - (1)");
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(handsShown().size(), 1u) << ::testing::PrintToString(handsShown());

    // Step 1: the store button's place opens the store; the store button shows from then on.
    tapCell(1);
    EXPECT_EQ(top(), ScreenName::MainMenu) << "the board is under the dim";
    tap("Tut2_Panel - (1)/Focus/CompleteTask_TUT2");
    EXPECT_EQ(top(), ScreenName::Store);
    EXPECT_TRUE(object("MainMenu/BottomBar/storeButton")->activeSelf());
    EXPECT_EQ(panelShown(), "Tut2_Panel - (2)");
    EXPECT_EQ(timeScale(), 0);

    // Step 2: the focus lies on the first kite on sale; its tap buys it.
    engine::GameObject* buy =
        object("Store")->findDeep("Item_UnitStore - (1)")->findDeep("buy_Button");
    wait(0.1);
    EXPECT_EQ(object("Tut2_Panel - (2)/Focus")->rect().canvasCenter(), buy->rect().canvasCenter());
    EXPECT_EQ(handsShown().size(), 1u) << ::testing::PrintToString(handsShown());
    const int free = freeCells();
    tap("Tut2_Panel - (2)/Focus/CompleteTask_TUT2");
    EXPECT_EQ(gameData().playerCoins(), 0);
    EXPECT_EQ(freeCells(), free - 1) << "the kite's crate is on the board";
    EXPECT_EQ(panelShown(), "Tut2_Panel - (3)");
    wait(0.1);
    EXPECT_EQ(handsShown().size(), 1u) << ::testing::PrintToString(handsShown());

    // Step 3: back to the board; tutorial 2 is done.
    tap("Tut2_Panel - (3)/Focus/CompleteTask_TUT2");
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(panelShown(), "");
    EXPECT_EQ(store().readInt("TUT_2_COMPLETE", 0), 1);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(gui().pTutorial);
    EXPECT_TRUE(shown("MainMenu/BottomBar/storeButton"));
}

// The coins come while Settings is up and crates fill the board meanwhile: going back shows no
// buy step that could only be refused; it comes once a cell is free. A buy refused all the same
// (the board filled under the step) counts nothing and lets the player go.
TEST_F(TutorialTest, Tutorial2AsksForABuyOnlyWhenItCanBeMadeAndCountsOnlyABuy) {
    playTutorial1(5);
    const float price = tut2Price();
    gui().OpenScreenExplicitly(ScreenName::Settings);
    gameData().setPlayerCoins(price);
    for (int k = 0; k < 600 && freeCells() > 0; ++k) wait(1);
    ASSERT_EQ(freeCells(), 0) << "crates keep dropping behind Settings";
    gui().Back();
    wait(0.5);
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(panelShown(), "") << "no store step over a full board";
    EXPECT_EQ(timeScale(), 1);

    // The player opens the crates and a merge frees a cell: now the step comes.
    for (int k = 0; k < 60 && crateCell() > 0; ++k) {
        tapCell(crateCell());
        wait(0.5);
    }
    bool merged = false;
    for (int a = 1; a <= gameData().maxGridSlots() && !merged; ++a)
        for (int b = a + 1; b <= gameData().maxGridSlots() && !merged; ++b)
            if (kiteAt(a) >= 0 && kiteAt(a) == kiteAt(b)) {
                drag(a, b);
                merged = true;
            }
    ASSERT_TRUE(merged);
    wait(0.3);
    if (gameData().playerCoins() < price) gameData().setPlayerCoins(price);
    wait(0.3);
    EXPECT_EQ(panelShown(), "Tut2_Panel - (1)");
    tap("Tut2_Panel - (1)/Focus/CompleteTask_TUT2");
    wait(0.1);
    ASSERT_EQ(panelShown(), "Tut2_Panel - (2)");

    // The board fills under the buy step: the buy is refused and nothing counts.
    for (int n = 1; n <= gameData().maxGridSlots(); ++n)
        if (!slot(n)->item()) units().SpawnUnit(slot(n), 0);
    ASSERT_EQ(freeCells(), 0);
    const float coins = gameData().playerCoins();
    tap("Tut2_Panel - (2)/Focus/CompleteTask_TUT2");
    wait(0.1);
    EXPECT_GE(gameData().playerCoins(), coins) << "nothing bought (the kites pay on)";
    EXPECT_EQ(panelShown(), "") << "no further step over the refusal";
    EXPECT_EQ(top(), ScreenName::MessagePanel);
    EXPECT_FALSE(store().hasKey("TUT_2_COMPLETE"));
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(gui().pTutorial);
}

TEST_F(TutorialTest, ARestartKeepsAFinishedTutorialAndTheBoardItLeft) {
    struct Case {
        int played;     // steps of tutorial 1 played before the restart
        bool tut1Kept;  // "TUT_1_COMPLETE" survives: no new game
    } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        session.reset();
        start(false);
        answerConsent();
        wait(Zephyra::GameManager::kShowSeconds + 0.1);
        playTutorial1(c.played);
        std::vector<int> board;
        for (int n = 1; n <= gameData().maxGridSlots(); ++n) board.push_back(kiteAt(n));
        session->restartScene();
        steps(2);
        if (!c.tut1Kept) {
            wait(Zephyra::GameManager::kShowSeconds + 0.1);  // after the logo
            EXPECT_EQ(panelShown(), "Tut1_Panel - (1)");
            EXPECT_EQ(kiteAt(1), 0);
            EXPECT_EQ(kiteAt(2), 0);
            EXPECT_EQ(crateCell(), -1);
            EXPECT_EQ(freeCells(), gameData().maxGridSlots() - 2);
            continue;
        }
        EXPECT_EQ(panelShown(), "");
        EXPECT_EQ(timeScale(), 1);
        for (int n = 1; n <= gameData().maxGridSlots(); ++n)
            EXPECT_EQ(kiteAt(n), board[static_cast<size_t>(n - 1)]) << n;
        EXPECT_TRUE(tut().TUT_2_Inprogress) << "tutorial 2 begins again from its wait";
        EXPECT_FALSE(shown("MainMenu/BottomBar/storeButton"));
        EXPECT_TRUE(shown("MainMenu/BottomBar"));
    }
}

}  // namespace

namespace {

// A first session as a new player plays it, with the game's own adverts: the consent question,
// both tutorials, then crates opened, kites merged, the store visited now and then (a break an
// advert may take) and every card closed as it comes, for fifteen minutes of play. What came
// unasked is counted: no advert and no rating request in that time, and the cards stay few.
class FirstSession : public TutorialTest {
  protected:
    void SetUp() override {
        adService = nullptr;  // the house adverts
        TutorialTest::SetUp();
    }
    std::map<std::string, int> cards;  // screens that opened over the board, by name
    int adverts = 0;
    bool advertUp = false;
    ScreenName last = ScreenName::MainMenu;
    std::vector<std::string> unnamedToasts;

    void watch() {
        const ScreenName now = top();
        if (now != last && now != ScreenName::MainMenu) {
            ++cards[std::string(Quorvane::UI::screenNameText(now))];
            if (now == ScreenName::AchievementUnlocked) {
                const std::string name = text("AchievementUnlocked/container/name_Text");
                if (name.empty()) unnamedToasts.push_back(name);
            }
        }
        last = now;
        engine::GameObject* ad = scene().find("HouseAd");
        const bool up = ad && ad->activeInHierarchy();
        if (up && !advertUp) ++adverts;
        advertUp = up;
    }
    void play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            steps(1);
            watch();
        }
    }
    // One move of the player: the tutorial's own tap, a card closed, a crate opened or a merge.
    void move(int turn) {
        if (advertUp) {  // watched to its end, then closed
            if (engine::GameObject* close = scene().find("HouseAd_Close");
                close && close->activeInHierarchy())
                tap("HouseAd_Close");
            return;
        }
        const std::string panel = panelShown();
        if (panel.rfind("Tut2_Panel", 0) == 0) {
            tap(panel + "/Focus/CompleteTask_TUT2");
            return;
        }
        switch (top()) {
            case ScreenName::MainMenu:
                break;
            case ScreenName::NewUnit:
                tap("NewUnit/Card/Button_Back");
                return;
            case ScreenName::LevelUp:
                tap("LevelUp/Card/Button_ConfirmClickedFromLevelUp");
                return;
            case ScreenName::AchievementUnlocked:
                return;  // it goes by itself
            case ScreenName::MystryGiftBox:
                tap("MystryGiftBox/Card/Button_Cancel");  // the kite as it is
                return;
            case ScreenName::Store:
                tap("Store/Header/Button_CrossClicked");  // a break
                return;
            default:
                backKey();
                return;
        }
        if (turn % 120 == 0) {
            gui().OpenScreenExplicitly(ScreenName::Store);
            return;
        }
        if (int c = crateCell(); c > 0) {
            tapCell(c);
            return;
        }
        for (int a = 1; a <= gameData().maxGridSlots(); ++a)
            for (int b = a + 1; b <= gameData().maxGridSlots(); ++b)
                if (kiteAt(a) >= 0 && kiteAt(a) == kiteAt(b)) {
                    drag(a, b);
                    return;
                }
        tap("CrateButton/CreateBox_Button");
    }
};

TEST_F(FirstSession, FifteenMinutesBringNoAdvertNoRatingRequestAndFewCards) {
    playTutorial1(5);
    const double minutes = 15;
    for (int turn = 1; Zephyra::PlayTime::Seconds() < minutes * 60 && turn < 4000; ++turn) {
        move(turn);
        play(0.5);
    }
    std::string seen;
    int total = 0;
    for (const auto& [name, n] : cards) {
        seen += name + " x" + std::to_string(n) + " ";
        if (name != "Store" && name != "MystryGiftBox") total += n;  // the player's own taps
    }
    EXPECT_EQ(adverts, 0) << seen;
    EXPECT_EQ(cards.count("RateUs"), 0u) << seen;
    EXPECT_TRUE(unnamedToasts.empty()) << "every toast names its achievement";
    EXPECT_EQ(store().readInt("TUT_2_COMPLETE", 0), 1) << "the store tutorial was played";
    EXPECT_LE(total, 30) << seen;
    std::printf("first fifteen minutes: %s\n", seen.c_str());
}

}  // namespace
