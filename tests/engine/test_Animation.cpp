/*
 * Drives tweens, named animation states, grid layout, sounds and rectangle conversions through a
 * real scene, advancing it in fixed steps of 1/60 second. Expected values come from counting
 * steps, so 30 steps are half a second of real time. Game time follows the scene's time scale, and
 * sound stands still while audio is paused. The last test looks at the state before any step has
 * run.
 */
#include "EngineFixture.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tween.h"

using engine::GameObject;
using engine::Vec2;

TEST_F(EngineTest, TweenPlaysForwardResetsAndReportsItsEnd) {
    GameObject* o = scene.createObject("Kite");
    auto* t = o->addComponent<engine::TweenScale>();
    t->from = {1, 1};
    t->to = {2, 2};
    t->duration = 0.5f;
    int finished = 0;
    t->onFinished = [&] { ++finished; };
    // 15 steps are 0.25 s, half of the 0.5 s duration, so the scale is halfway between 1 and 2.
    // The next 15 reach the end.
    steps(15);
    EXPECT_NEAR(o->rect().localScale.x, 1.5f, 1e-4);
    steps(15);
    EXPECT_FLOAT_EQ(o->rect().localScale.x, 2.0f);
    EXPECT_FALSE(t->enabled()) << "switches itself off at the end";
    EXPECT_EQ(finished, 1);
    // Resetting writes the start value at once but leaves the tween switched off, so the 10 steps
    // that follow change nothing. `playForward` is what starts it again, and the end callback
    // fires a second time.
    t->resetToBeginning();
    EXPECT_FLOAT_EQ(o->rect().localScale.x, 1.0f);
    steps(10);
    EXPECT_FLOAT_EQ(o->rect().localScale.x, 1.0f) << "off: stands still";
    t->playForward();
    steps(30);
    EXPECT_EQ(finished, 2);
}

TEST_F(EngineTest, TweensOfPositionRotationAndAlphaAndTheirTimeScale) {
    GameObject* o = scene.createObject("O");
    o->addComponent<engine::CanvasGroup>();
    auto* pos = o->addComponent<engine::TweenPosition>();
    pos->from = {0, 0};
    pos->to = {100, 0};
    pos->duration = 1;
    auto* rot = o->addComponent<engine::TweenRotation>();
    rot->to = 90;
    rot->duration = 1;
    rot->style = engine::Tween::Style::PingPong;
    auto* alpha = o->addComponent<engine::TweenAlpha>();
    alpha->from = 1;
    alpha->to = 0;
    alpha->duration = 1;
    alpha->ignoreTimeScale = true;
    // With game time stopped, 30 steps move only the alpha tween, which ignores the scale and gets
    // halfway from 1 to 0. The position tween must not have advanced.
    scene.time().timeScale = 0;
    steps(30);
    EXPECT_FLOAT_EQ(o->rect().anchoredPosition.x, 0.0f);
    EXPECT_NEAR(o->getComponent<engine::CanvasGroup>()->alpha, 0.5f, 1e-4);
    scene.time().timeScale = 1;
    // The position tween ended at 1 s and holds its target. The rotation reached 90 at 1 s and has
    // spent 0.5 s coming back, which leaves 45.
    steps(90);  // game time 1.5 s
    EXPECT_FLOAT_EQ(o->rect().anchoredPosition.x, 100.0f);
    EXPECT_NEAR(o->rect().rotation, 45.0f, 1e-3) << "ping-pong on its way back";
}

TEST_F(EngineTest, AnimationPlayerPlaysNamedStates) {
    GameObject* o = scene.createObject("Crate");
    auto* anim = o->addComponent<engine::AnimationPlayer>();
    std::vector<std::string> done;
    anim->onFinished = [&](const std::string& s) { done.push_back(s); };
    // `t` is the fraction of the state that has played, not seconds: the 0.5 s state must end at
    // scale 2, so the last sample is taken at `t` = 1.
    anim->addState("Open", 0.5f, false, [](GameObject& g, float t) {
        g.rect().localScale = {1 + t, 1 + t};
    });
    anim->addState("Idle", 1.0f, true, [](GameObject& g, float t) { g.rect().rotation = t * 10; });
    anim->play("Open");
    steps(15);
    EXPECT_TRUE(anim->isPlaying("Open"));
    steps(15);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(o->rect().localScale.x, 2.0f);
    EXPECT_EQ(done, (std::vector<std::string>{"Open"}));
    anim->play("Idle");
    // 90 steps are 1.5 s of a looping 1 s state. The fraction wraps to 0.5, so the rotation is 5
    // and the state is still playing.
    steps(90);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    EXPECT_NEAR(o->rect().rotation, 5.0f, 1e-3);
}

TEST_F(EngineTest, LayoutPassesRunOnceInTheFrameAfterMarkingAndOnChildChanges) {
    // Records the order of the layout calls. Only the horizontal placement passes on to the base
    // class, and the cells still get both coordinates right, so the base class places x and y in
    // that one call.
    struct Counting : engine::GridLayoutGroup {
        std::vector<std::string> passes;
        void calculateLayoutInputHorizontal() override { passes.push_back("inH"); }
        void calculateLayoutInputVertical() override { passes.push_back("inV"); }
        void setLayoutHorizontal() override {
            passes.push_back("setH");
            GridLayoutGroup::setLayoutHorizontal();
        }
        void setLayoutVertical() override { passes.push_back("setV"); }
    };
    GameObject* grid = scene.createObject("Grid");
    // Corner anchor, corner pivot and no offset make the grid's own coordinates equal to canvas
    // coordinates, which keeps the sums below simple.
    grid->rect().place({0, 0}, {0, 0}, {600, 600}, {0, 0});
    auto* layout = grid->addComponent<Counting>();
    layout->cellSize = {100, 100};
    layout->columns = 3;
    layout->spacing = {10, 10};
    for (int i = 0; i < 5; ++i) scene.createObject("Cell" + std::to_string(i), grid);
    layout->markForRebuild();
    // Marked twice on purpose: requests made before a step must merge into a single pass.
    layout->markForRebuild();
    steps(1);
    EXPECT_EQ(layout->passes, (std::vector<std::string>{"inH", "inV", "setH", "setV"}));
    // Cell 4 is in row 1, column 1: its centre in canvas space.
    Vec2 c = grid->child(4)->rect().canvasCenter();
    // Index 4 in 3 columns is row 1, column 1. One cell plus one gap is 110, and half a cell more
    // is the centre at 160.
    EXPECT_FLOAT_EQ(c.x, 110 + 50);
    EXPECT_FLOAT_EQ(c.y, 110 + 50);
    layout->passes.clear();
    steps(1);
    EXPECT_TRUE(layout->passes.empty());
    // No explicit mark here: hiding a child must trigger the pass by itself. The hidden child
    // gives up its place, so child 1 moves into the first cell, whose centre is 50.
    grid->child(0)->setActive(false);
    steps(1);
    EXPECT_EQ(layout->passes.size(), 4u);
    EXPECT_FLOAT_EQ(grid->child(1)->rect().canvasCenter().x, 50);
}

TEST_F(EngineTest, AudioSourceIsPlayingFollowsTheClipLengthOnTheFrameClock) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "merge";
    clip->length = 0.5f;
    auto* src = scene.createObject("SFX")->addComponent<engine::AudioSource>();
    src->playOneShot(clip);
    EXPECT_TRUE(src->isPlaying());
    // 29 steps are about 0.483 s, just short of the 0.5 s clip. The 60 paused steps must not
    // count, so a single step after the pause finishes it.
    steps(29);
    EXPECT_TRUE(src->isPlaying());
    scene.audio().setPaused(true);
    steps(60);
    EXPECT_TRUE(src->isPlaying()) << "a global pause holds the sound";
    scene.audio().setPaused(false);
    steps(1);
    EXPECT_FALSE(src->isPlaying());
    // `play` uses the source's own clip, whereas `playOneShot` was handed one. 120 steps are four
    // lengths of the clip, so only looping keeps it going.
    src->clip = clip;
    src->loop = true;
    src->play();
    steps(120);
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(EngineTest, RectTransformAnchorsPivotAndCanvasConversions) {
    GameObject* panel = scene.createObject("Panel");
    panel->rect().stretchToParent(40);  // 1000 x 1840 centred
    GameObject* badge = scene.createObject("Badge", panel);
    badge->rect().place({1, 0}, {-50, 50}, {100, 100});  // top-right corner, inset
    EXPECT_EQ(panel->rect().size(), (Vec2{1000, 1840}));
    // The panel's top right corner is at (1040, 40) on the canvas, with y growing downwards. The
    // badge's centre lies 50 inside both edges, at (990, 90).
    EXPECT_EQ(badge->rect().canvasCenter(), (Vec2{1040 - 50, 40 + 50}));
    panel->rect().localScale = {0.5f, 0.5f};
    Vec2 c = badge->rect().canvasCenter();
    // The panel shrinks around its centre at x = 540. The badge was 450 to the right of it and is
    // now 225, at 765.
    EXPECT_FLOAT_EQ(c.x, 540 + (500 - 50) * 0.5f);
    Vec2 local = badge->rect().canvasToLocal(c);
    EXPECT_NEAR(local.x, 0, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    // The position is given in canvas space while the parent is at half scale, so setting it has
    // to undo that scale for the value to read back the same.
    badge->rect().setPosition({100, 100});
    EXPECT_NEAR(badge->rect().position().x, 100, 1e-3);
    EXPECT_NEAR(badge->rect().position().y, 100, 1e-3);
}

// A window presents a frame as soon as it opens, before the first step: what the load built
// must already be in place, and a tween already at its start.
TEST_F(EngineTest, ALoadedSceneIsLaidOutAndTweenedBeforeTheFirstStep) {
    scene.load([](engine::Scene& s) {
        GameObject* grid = s.createObject("Grid");
        grid->rect().place({0, 0}, {0, 0}, {600, 600}, {0, 0});
        auto* layout = grid->addComponent<engine::GridLayoutGroup>();
        layout->cellSize = {100, 100};
        layout->columns = 3;
        layout->spacing = {10, 10};
        for (int i = 0; i < 5; ++i) s.createObject("Cell" + std::to_string(i), grid);
        layout->markForRebuild();
        GameObject* logo = s.createObject("Logo");
        auto* grow = logo->addComponent<engine::TweenScale>();
        grow->from = {0.6f, 0.6f};
        grow->to = {1, 1};
        grow->duration = 0.5f;
    });
    // `load` runs the builder and then finishes layout and tween starts before it returns. No step
    // has run yet, so a missing pass would show here as an unplaced cell.
    EXPECT_FLOAT_EQ(scene.find("Cell4")->rect().canvasCenter().x, 110 + 50);
    EXPECT_FLOAT_EQ(scene.find("Logo")->rect().localScale.x, 0.6f);

    // The same for an object shown later: it appears at the tween's start, not at full size.
    GameObject* card = scene.createObject("Card", nullptr, false);
    auto* pop = card->addComponent<engine::TweenScale>();
    pop->from = {0.85f, 0.85f};
    pop->to = {1, 1};
    pop->duration = 0.2f;
    // The card was created inactive so that the tween's values could be set before it is switched
    // on. Activation alone must apply the start scale of 0.85.
    card->setActive(true);
    EXPECT_FLOAT_EQ(card->rect().localScale.x, 0.85f);
}
