// Every text of every screen fits its rectangle, measured with the real font the window draws
// with: the game in the states that fill its labels longest (the largest coin amounts, every
// kite found, the top level, the longest messages).

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "art/SpriteCache.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "platform/sdl/Screenshot.h"
#include "records/DataProvider.h"
#include "records/Unit.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"
#include "ui/NewUnitMessage.h"
#include "ui/SettingsManager.h"

namespace {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

// The path of `o` from the canvas, for the failure message.
std::string pathOf(engine::GameObject* o) {
    std::string p = o->name();
    // Walks up to the root and puts each parent's name in front, so a label "Title" under "Shop"
    // under "Canvas" comes out as "Canvas/Shop/Title".
    for (engine::GameObject* up = o->parent(); up; up = up->parent()) p = up->name() + "/" + p;
    return p;
}

// Appends to `out`, parents before children. An object that is switched off ends the walk for its
// whole subtree, so only labels whose parents below the starting object are all on get measured.
void collect(engine::GameObject* o, std::vector<engine::Text*>& out) {
    if (!o->activeSelf()) return;
    if (auto* t = o->getComponent<engine::Text>(); t && t->enabled() && !t->text.empty())
        out.push_back(t);
    for (engine::GameObject* c : o->children()) collect(c, out);
}

// Owns one game and one off-screen canvas per test. `canvas` keeps a callback into `sprites`, so
// it is declared after it: members are destroyed in reverse order, and the canvas goes first.
class TextFit : public ::testing::Test {
  protected:
    std::unique_ptr<app::GameSession> session;
    art::SpriteCache sprites;
    std::unique_ptr<sdl::OffscreenCanvas> canvas;

    // A fatal assertion here keeps the test body from running, which is why the tests use
    // `session` and `canvas` without null checks.
    void SetUp() override {
        app::GameSession::Config config;
        config.inMemoryStore = true;
        config.seed = 3;
        config.skipTutorials = true;
        config.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        std::string why;
        session = app::GameSession::create(config, &why);
        ASSERT_TRUE(session) << why;
        steps(60);
        canvas = sdl::OffscreenCanvas::create(
            session->scene().canvasSize(), [&](std::string_view n) { return sprites.find(n); },
            &why);
        ASSERT_TRUE(canvas) << why;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) session->step();
    }
    // The longest state: the largest amounts the short-hand writes, every kite found, the top
    // level, then a fresh scene so every label is filled from it.
    void fillLongest() {
        session->restartScene([&] {
            Zephyra::GameData& g = session->records()->gameData();
            g.setPlayerCoins(888.88e15f);
            // The highest unit is one below the list's size, so a list of 41 gives 40. The cast
            // comes first to keep the subtraction signed.
            g.setHighestUnitUnlocked(static_cast<int>(session->records()->units().size()) - 1);
            g.setCurrentPlayerLevelIndex(33);
            g.setMaxGridSlots(40);
        });
        steps(60);
    }
    // Texts on screen now that do not fit their rectangle even at their floor size.
    std::vector<std::string> misfits() {
        std::vector<engine::Text*> texts;
        collect(session->scene().find("Canvas"), texts);
        std::vector<std::string> out;
        for (engine::Text* t : texts) {
            const engine::FittedText& f = canvas->renderer().fit(*t, 1.0f);
            if (f.fits) continue;
            std::ostringstream s;
            engine::Rect r = t->rect().localRect();
            // Stays 0 when the fitter returned no lines.
            float widest = 0;
            for (float w : f.widths) widest = std::max(widest, w);
            // A failure reads like: Canvas/Shop/Title "COINS" in 200 x 40: 2 line(s), 230 x 48 at
            // 12. The box comes first, then what the text needed and the size reached.
            s << pathOf(t->gameObject()) << " \"" << t->text << "\" in " << r.w << " x " << r.h
              << ": " << f.lines.size() << " line(s), " << widest << " x " << f.blockHeight
              << " at " << f.px;
            out.push_back(s.str());
        }
        return out;
    }
};

TEST_F(TextFit, EveryTextOfEveryScreenFitsItsBoxWithTheRealFont) {
    fillLongest();
    // Fetched after fillLongest(), because that restarts the scene; a reference taken earlier
    // could belong to the previous one.
    GUIManager& gui = *GUIManager::Instance.get();
    struct Case {
        ScreenName screen;
        std::function<void()> fill;
    };
    // Builds a fill step that runs later, once its panel is the current one. The two pointers are
    // captured by value, since the parameters are gone by then; the literals they point to live
    // on.
    auto message = [&](const char* title, const char* body) {
        return [&gui, title, body] {
            if (auto* mp = gui.CURRENTPANEL()->getComponent<Quorvane::UI::MessagePanel>())
                mp->ShowMessage(title, body, "", nullptr, nullptr, false);
        };
    };
    const std::vector<Case> cases = {
        {ScreenName::MainMenu, {}},
        {ScreenName::Store, {}},
        {ScreenName::Settings, {}},
        {ScreenName::Settings,  // with the maintenance buttons shown
         [] {
             // A null pointer here skips the fill quietly; the check on
             // dummyButton_AddVirtualCurrency in the loop turns that into a failure.
             if (auto* sm = Zephyra::SettingsManager::instance.get())
                 if (engine::Toggle* t = sm->toggle_dummyButtons.get()) {
                     t->setIsOn(true, false);
                     sm->Button_ToggleDummyButtons();
                 }
         }},
        {ScreenName::NewUnit,  // with the kite of the longest name
         [&] {
             auto units = session->records()->units();
             Zephyra::Unit* longest = &units[0];
             // The strict comparison keeps the first of equals: lengths 8, 11, 11 pick the second
             // entry. The list must hold at least one unit.
             for (Zephyra::Unit& u : units)
                 if (u.name.size() > longest->name.size()) longest = &u;
             if (auto* m = gui.CURRENTPANEL()->getComponent<Quorvane::UI::NewUnitMessage>())
                 m->ShowMessage(longest);
         }},
        {ScreenName::DoubleCoin, {}},
        {ScreenName::Shop, {}},
        {ScreenName::WelcomeBack, {}},
        {ScreenName::AutoLandFill, {}},
        {ScreenName::LandFillTUT, {}},
        {ScreenName::LevelUp, {}},
        {ScreenName::Achievements, {}},
        {ScreenName::RateUs, {}},
        {ScreenName::MessagePanel,
         message(Zephyra::SettingsManager::kSaveCodeCopiedTitle,
                 Zephyra::SettingsManager::kSaveCodeCopiedMessage)},
        {ScreenName::MessagePanel, message("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!")},
        {ScreenName::MessagePanel, message("DOUBLED", "Amount Earned: 888.88Q")},
        {ScreenName::MessagePanel,
         message("THANK YOU!", "Your starter pack is here: triple coins and better crates, and "
                               "no more ads.\nFREE IN THIS EDITION")},
    };
    for (const Case& c : cases) {
        const std::string name(Quorvane::UI::screenNameText(c.screen));
        SCOPED_TRACE(name);
        if (c.screen != ScreenName::MainMenu) gui.OpenScreenExplicitly(c.screen);
        // Runs after the screen is opened, because several fills look up their component on the
        // current panel.
        if (c.fill) c.fill();
        steps(60);
        canvas->draw(session->scene());
        // Settings is listed twice; only the entry with a fill has the maintenance buttons on.
        if (c.screen == ScreenName::Settings && c.fill) {
            engine::GameObject* coins = session->scene().find("dummyButton_AddVirtualCurrency");
            EXPECT_TRUE(coins && coins->activeInHierarchy()) << "the maintenance buttons show";
        }
        // Non-fatal, so one run reports the misfits of every screen, each under its screen's name.
        for (const std::string& m : misfits()) ADD_FAILURE() << m;
        // Returns to the main menu so the next case starts from there. The size check ends the
        // loop when a single panel is left, even if that is not the main menu.
        while (gui.CURRENTSCREENNAME() != ScreenName::MainMenu && gui.navPanel.size() > 1)
            gui.Back();
        steps(30);
    }
}

}  // namespace
