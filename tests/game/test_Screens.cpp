#include <algorithm>
#include <functional>
#include <set>

#include "ScreensFixture.h"
#include "progression/AchievementsManager.h"
#include "ui/Screen.h"

using Quorvane::UI::ScreenName;

namespace {

const char* name(ScreenName n) {
    return Quorvane::UI::screenNameText(n).data();
}

}  // namespace

TEST_F(ScreensTest, EveryScreenHasExactlyOnePanelNamedByItsScreen) {
    engine::GameObject* canvas = scene().find("Canvas");
    std::multiset<int> seen;
    for (engine::GameObject* child : canvas->children())
        if (auto* s = child->getComponent<Quorvane::UI::Screen>()) {
            seen.insert(static_cast<int>(s->screenName));
            EXPECT_EQ(child->name(), Quorvane::UI::screenNameText(s->screenName));
        }
    for (int i = 0; i < Quorvane::UI::kScreenNameCount; ++i)
        EXPECT_EQ(seen.count(i), 1u) << name(static_cast<ScreenName>(i));
    EXPECT_EQ(gui().panels.size(), static_cast<size_t>(Quorvane::UI::kScreenNameCount));
    // The quit dialog and the information popup stand beside the stack, not on it.
    EXPECT_EQ(gui().OutPanel.get(), scene().find("OutPanel"));
    EXPECT_EQ(gui().itemInformationScreen.get(), scene().find("itemInformationScreen"));
    EXPECT_FALSE(scene().find("OutPanel")->getComponent<Quorvane::UI::Screen>());
}

TEST_F(ScreensTest, StartShowsOnlyTheMainScreen) {
    ASSERT_EQ(gui().navPanel.size(), 1u) << "the first screen is the default one: pushed once";
    EXPECT_EQ(top(), ScreenName::MainMenu);
    for (const auto& p : gui().panels)
        EXPECT_EQ(p->activeSelf(), p->name() == "MainMenu") << p->name();
    EXPECT_FALSE(shown("OutPanel"));
    EXPECT_FALSE(shown("itemInformationScreen"));
}

TEST_F(ScreensTest, OverlaysKeepTheScreenBeneathAndFullScreensHideIt) {
    tap("storeButton");
    EXPECT_EQ(top(), ScreenName::Store);
    EXPECT_FALSE(shown("MainMenu")) << "the store is a full-screen page";
    wait(0.2);
    gui().OpenScreenExplicitly(ScreenName::MessagePanel);
    EXPECT_TRUE(shown("Store")) << "a dialog is an overlay";
    EXPECT_TRUE(shown("MessagePanel"));
    wait(0.2);
    gui().Back();
    EXPECT_EQ(top(), ScreenName::Store);
    wait(0.2);
    gui().Back();
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_TRUE(shown("MainMenu")) << "back shows the page beneath again";
    EXPECT_FALSE(shown("Store"));

    // The main screen's other buttons lead to their pages.
    tap("settingsButton");
    EXPECT_EQ(top(), ScreenName::Settings);
    wait(0.2);
    tap("Settings/Header/Button_Back");
    EXPECT_EQ(top(), ScreenName::MainMenu);
    wait(0.2);
    // The trophy button shows from level 2 on, as the level-up's refresh finds.
    EXPECT_FALSE(shown("achievementsButton"));
    atLevel(2);
    Zephyra::AchievementsManager::instance->CaterAchivementsButton();
    tap("achievementsButton");
    EXPECT_EQ(top(), ScreenName::Achievements);
}

TEST_F(ScreensTest, OpeningTheScreenOnTopPushesNothingAndTheFillGoesToTheOpenDialog) {
    gui().OpenScreenExplicitly(ScreenName::MessagePanel);
    auto* dialog = gui().CURRENTPANEL()->getComponent<Quorvane::UI::MessagePanel>();
    dialog->ShowMessage("SORRY", "NOT ENOUGH SPACE!", "", nullptr, nullptr, false);
    gui().OpenScreenExplicitly(ScreenName::MessagePanel);
    EXPECT_EQ(gui().navPanel.size(), 2u);
    gui().CURRENTPANEL()->getComponent<Quorvane::UI::MessagePanel>()->ShowMessage(
        "VIDEO NOT AVAILABLE", "TRY AGAIN LATER!", "", nullptr, nullptr, false);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "VIDEO NOT AVAILABLE");
}

TEST_F(ScreensTest, TheBottomPanelIsNeverPopped) {
    gui().OpenScreenExplicitly(ScreenName::LevelUp);
    wait(0.2);
    // A fast double press: the second comes while AnyPanel is still set.
    gui().Back();
    gui().Back();
    backKey();
    ASSERT_EQ(gui().navPanel.size(), 1u);
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_TRUE(shown("MainMenu"));
    wait(0.2);
    EXPECT_FALSE(gui().AnyPanel) << "cleared 0.1 s after the stack is down to one";

    // An empty stack opens nothing.
    gui().navPanel.clear();
    gui().OpenScreenExplicitly(ScreenName::Store);
    EXPECT_TRUE(gui().navPanel.empty());
    EXPECT_FALSE(shown("Store"));
    gui().StartGUI();
    EXPECT_EQ(top(), ScreenName::MainMenu);
}

TEST_F(ScreensTest, BackKeyStates) {
    struct Case {
        const char* what;
        std::function<void()> before;  // brings the screens into the state
        bool quitShown;                // after one more press of the back key
        ScreenName top;
    };
    auto press = [this] { backKey(); };
    auto openStore = [this] { gui().OpenScreenExplicitly(ScreenName::Store); };
    const Case cases[] = {
        {"bottom screen only: asks whether to quit", [] {}, true, ScreenName::MainMenu},
        {"quit dialog opening: a second press right after does nothing", press, true,
         ScreenName::MainMenu},
        {"quit dialog open: the press closes it",
         [&] {
             press();
             wait(0.2);
         },
         false, ScreenName::MainMenu},
        {"quit dialog closing: a press right after does not reopen it",
         [&] {
             press();
             wait(0.2);
             press();
         },
         false, ScreenName::MainMenu},
        {"quit dialog closed a while ago: asks again",
         [&] {
             press();
             wait(0.2);
             press();
             wait(0.2);
         },
         true, ScreenName::MainMenu},
        {"panel open: the press closes it",
         [&] {
             openStore();
             wait(0.2);
         },
         false, ScreenName::MainMenu},
        {"panel opened less than 0.1 s ago: asks whether to quit over it",
         [&] {
             openStore();
             steps(1);
         },
         true, ScreenName::Store},
        {"tutorial: the press neither closes the panel nor asks",
         [&] {
             openStore();
             wait(0.2);
             gui().pTutorial = true;
         },
         false, ScreenName::Store},
        {"last panel closed a moment ago: the press does nothing",
         [&] {
             openStore();
             wait(0.2);
             press();
         },
         false, ScreenName::MainMenu},
        {"last panel closed a while ago: asks whether to quit",
         [&] {
             openStore();
             wait(0.2);
             press();
             wait(0.2);
         },
         true, ScreenName::MainMenu},
    };
    for (const Case& c : cases) {
        newGame();
        c.before();
        backKey();
        EXPECT_EQ(shown("OutPanel"), c.quitShown) << c.what;
        EXPECT_EQ(gui().isExitingNow, c.quitShown) << c.what;
        EXPECT_EQ(top(), c.top) << c.what;
        EXPECT_TRUE(shown(name(c.top))) << c.what;
        EXPECT_FALSE(session->quitRequested()) << c.what;
    }
}

TEST_F(ScreensTest, QuitDialogButtons) {
    backKey();
    wait(0.2);
    tap("OutPanel/Card/Button_ExitNo");
    EXPECT_FALSE(shown("OutPanel"));
    EXPECT_FALSE(session->quitRequested());
    gui().ExitYes();
    EXPECT_FALSE(session->quitRequested()) << "yes only counts while the dialog is shown";
    wait(0.2);
    backKey();
    wait(0.2);
    tap("OutPanel/Card/Button_ExitYes");
    EXPECT_TRUE(session->quitRequested());
}

TEST_F(ScreensTest, KiteShineCrossesInTwentyStepsAndRestsTwoSeconds) {
    layBoard({0, 1, 2});
    // Every kite picture on the board and in the dialogs shares the one material.
    std::vector<engine::Image*> images;
    for (engine::GameObject* root : scene().roots()) root->getComponentsInChildren(images);
    int kites = 0;
    for (engine::Image* img : images)
        if (img->sprite.rfind("kite/", 0) == 0) {
            ++kites;
            EXPECT_EQ(img->material, gui().kMaterial) << img->gameObject()->name();
        }
    EXPECT_GE(kites, 5) << "three on the board, the new-kite dialog and the information popup";

    // One value per frame from the (new) scene's start: the band's steps, the rest, the next run.
    ASSERT_TRUE(gui().kMaterial);
    std::vector<float> values;
    std::vector<int> frameOf;
    float last = -1;
    for (int f = 0; f < 200; ++f) {
        float v = gui().kMaterial->getFloat(Quorvane::UI::GUIManager::kShineLocation, -1);
        if (v != last) {
            values.push_back(v);
            frameOf.push_back(f);
        }
        last = v;
        steps(1);
    }
    std::vector<float> expected;
    for (int k = 0; k < 20; ++k) expected.push_back(k * 0.05f);
    expected.push_back(1);
    expected.push_back(0);
    // The first sample may still be the material's resting value 1 from before the first step.
    if (!values.empty() && values.front() == 1) {
        values.erase(values.begin());
        frameOf.erase(frameOf.begin());
    }
    ASSERT_GE(values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
    // The second run starts 3.05 s after the first: 183 frames, give or take the frame a wait
    // ends in.
    EXPECT_NEAR(frameOf[21] - frameOf[0], 183, 2);
}

TEST_F(ScreensTest, ADialogAskedForWhileAnotherShowsWaitsItsTurn) {
    // Announcements that arrive while the new-kite card is up: a level, then the rate question,
    // then the same level again. They wait, in the order asked, each once.
    gui().OpenScreenExplicitly(ScreenName::NewUnit);
    wait(0.2);
    gui().OpenScreenExplicitly(ScreenName::LevelUp);
    gui().OpenScreenExplicitly(ScreenName::RateUs);
    // A caller that fills its dialog as it opens: the newer fill is the one that runs, later.
    engine::GameObject* filled = nullptr;
    gui().OpenScreenExplicitly(ScreenName::LevelUp, [&](engine::GameObject* p) { filled = p; });
    wait(0.2);
    EXPECT_FALSE(filled);
    EXPECT_EQ(top(), ScreenName::NewUnit);
    EXPECT_EQ(gui().navPanel.size(), 2u);
    EXPECT_FALSE(shown("LevelUp"));
    EXPECT_FALSE(shown("RateUs"));
    engine::GameObject* hit = scene().events().raycast({540, 960});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isChildOf(scene().find("NewUnit"))) << "the player touches the one card";

    // An answer to the card on top (a refusal) comes at once, and the others go on waiting
    // until no dialog is left above the board.
    gui().OpenScreenExplicitly(ScreenName::MessagePanel);
    EXPECT_EQ(top(), ScreenName::MessagePanel);
    wait(0.2);
    tap("MessagePanel/Card/defaultButton/Button_Confirm");
    EXPECT_EQ(top(), ScreenName::NewUnit);
    EXPECT_FALSE(shown("LevelUp"));

    // The back key closes the new-kite card; the level-up card opens in its place, drawn and
    // touched above every other panel though it comes first in the scene.
    wait(0.2);
    backKey();
    EXPECT_EQ(top(), ScreenName::LevelUp);
    EXPECT_FALSE(shown("NewUnit"));
    EXPECT_TRUE(shown("LevelUp"));
    EXPECT_EQ(filled, scene().find("LevelUp"));
    const auto& order = scene().find("Canvas")->children();
    auto place = [&](const char* n) {
        return std::find(order.begin(), order.end(), scene().find(n)) - order.begin();
    };
    EXPECT_GT(place("LevelUp"), place("NewUnit"));
    EXPECT_LT(place("LevelUp"), place("itemInformationScreen"))
        << "the popups beside the stack stay above every panel";
    EXPECT_LT(place("LevelUp"), place("OutPanel"));
    wait(0.2);
    tap("LevelUp/Card/Button_ConfirmClickedFromLevelUp");
    EXPECT_EQ(top(), ScreenName::RateUs);
    wait(0.2);
    tap("RateUs/Card/Button_Back");
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(gui().navPanel.size(), 1u);
    EXPECT_TRUE(gui().waiting.empty());
    wait(0.2);
    backKey();
    EXPECT_TRUE(shown("OutPanel")) << "the back key is the board's again";
}

TEST_F(ScreensTest, APageThePlayerOpensFromADialogComesAtOnce) {
    gui().OpenScreenExplicitly(ScreenName::LevelUp);
    wait(0.2);
    gui().OpenScreenExplicitly(ScreenName::Store);
    EXPECT_EQ(top(), ScreenName::Store);
    gui().OpenScreenExplicitly(ScreenName::RateUs);  // over a page, not over a dialog
    EXPECT_EQ(top(), ScreenName::RateUs);
    EXPECT_TRUE(gui().waiting.empty());
}
