#include "EngineFixture.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Pointer.h"
#include "engine/ScrollView.h"

using engine::GameObject;
using engine::PointerEvent;
using engine::Vec2;

namespace {
// Logs every pointer event it receives.
struct Probe : engine::Component,
               engine::IPointerDownHandler,
               engine::IPointerUpHandler,
               engine::IPointerClickHandler,
               engine::IBeginDragHandler,
               engine::IDragHandler,
               engine::IEndDragHandler,
               engine::IDropHandler,
               engine::IPointerEnterHandler,
               engine::IPointerExitHandler {
    // A reference to the test's log, which must outlive the component.
    std::vector<std::string>& log;
    std::string n;
    Probe(std::vector<std::string>& l, std::string name) : log(l), n(std::move(name)) {}
    void onPointerDown(PointerEvent&) override { log.push_back(n + ".down"); }
    void onPointerUp(PointerEvent&) override { log.push_back(n + ".up"); }
    void onPointerClick(PointerEvent&) override { log.push_back(n + ".click"); }
    void onBeginDrag(PointerEvent&) override { log.push_back(n + ".beginDrag"); }
    void onDrag(PointerEvent& e) override {
        log.push_back(n + ".drag");
        // Dragged objects follow the pointer, the way a kite does.
        rect().setPosition(e.position);
    }
    void onEndDrag(PointerEvent&) override { log.push_back(n + ".endDrag"); }
    void onDrop(PointerEvent&) override { log.push_back(n + ".drop"); }
    void onPointerEnter(PointerEvent&) override { log.push_back(n + ".enter"); }
    void onPointerExit(PointerEvent&) override { log.push_back(n + ".exit"); }
};

int count(const std::vector<std::string>& log, const std::string& s) {
    return static_cast<int>(std::count(log.begin(), log.end(), s));
}
}  // namespace

// Adds boxes that catch the pointer and one-frame input helpers to the engine fixture.
class PointerTest : public EngineTest {
protected:
    // The centre is measured from the parent's lower corner, not from its middle: a child at (200,
    // 200) in a 400 by 400 parent sits exactly in its centre. The Image is what makes the box
    // catch the pointer.
    GameObject* box(const char* name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
        GameObject* o = scene.createObject(name, parent);
        o->rect().place({0, 0}, center, size);
        o->addComponent<engine::Image>();
        return o;
    }
    // Each helper runs a frame after its input, so the events have been handed out by the time the
    // test checks the log, and moves in a row land in separate frames.
    void down(Vec2 p) { scene.pointerDown(p); steps(1); }
    void move(Vec2 p) { scene.pointerMove(p); steps(1); }
    void up(Vec2 p) { scene.pointerUp(p); steps(1); }
};

TEST_F(PointerTest, TopmostCatcherGetsThePressAndEventsBubbleToTheFirstHandler) {
    GameObject* back = box("Back", {500, 500}, {400, 400});
    back->addComponent<Probe>(log, "back");
    // Back spans 300 to 700, so Panel is centred on (500, 500), right under the press. It is hit
    // first, and the event has to climb from it to Back.
    GameObject* panel = box("Panel", {200, 200}, {200, 200}, back);  // no handler of its own
    (void)panel;
    GameObject* label = scene.createObject("Label", panel);
    label->addComponent<engine::Text>("hi");  // texts do not catch the pointer
    down({500, 500});
    up({500, 500});
    EXPECT_EQ(count(log, "back.down"), 1);
    EXPECT_EQ(count(log, "back.click"), 1);
    // The raycast names the object that was hit, Panel, and not the one that handled the event.
    EXPECT_EQ(scene.events().raycast({500, 500}), panel);
    EXPECT_EQ(scene.events().raycast({10, 10}), nullptr);
}

TEST_F(PointerTest, ClickNeedsReleaseOverTheSameObjectAndNoDrag) {
    GameObject* b = box("B", {300, 300}, {200, 200});
    b->addComponent<Probe>(log, "b");
    down({300, 300});
    // The box spans 200 to 400 on both axes, so this release is far outside it.
    up({900, 900});
    EXPECT_EQ(count(log, "b.click"), 0);
    down({300, 300});
    move({330, 300});  // beyond the drag threshold
    // Back at the pressed point, so only the drag in between can rule out the click. The probe
    // follows the pointer, so this also returns the box to its place for the third gesture.
    move({300, 300});
    up({300, 300});
    EXPECT_EQ(count(log, "b.click"), 0);
    EXPECT_EQ(count(log, "b.beginDrag"), 1);
    down({300, 300});
    move({305, 300});  // within the threshold: still a tap
    up({305, 300});
    EXPECT_EQ(count(log, "b.click"), 1);
}

TEST_F(PointerTest, DropTargetSeesEnterAndExitWhileADraggedObjectThatDoesNotCatchThePointerMoves) {
    // Target spans x from 500 to 700. The kite is created later and so lies above it.
    GameObject* target = box("Target", {600, 300}, {200, 200});
    target->addComponent<Probe>(log, "target");
    GameObject* kite = box("Kite", {200, 300}, {150, 150});
    kite->addComponent<Probe>(log, "kite");
    // The press comes before raycastTarget is turned off, because the kite has to catch the
    // pointer to become the pressed object.
    down({200, 300});
    // While dragged, the kite lets the pointer through to what lies beneath.
    kite->getComponent<engine::Image>()->raycastTarget = false;
    // One crossing of the target's edge in 40 moves must give a single enter, not one per move.
    // The next loop leaves past x = 700 in the same way.
    for (float x = 210; x <= 600; x += 10) move({x, 300});
    EXPECT_EQ(count(log, "target.enter"), 1);
    for (float x = 600; x <= 900; x += 10) move({x, 300});
    EXPECT_EQ(count(log, "target.exit"), 1);
    // Comes back over the target, which accounts for the second enter and puts the release where a
    // drop can happen.
    move({600, 300});
    up({600, 300});
    EXPECT_EQ(count(log, "kite.beginDrag"), 1);
    // The test sends 72 moves in all; the lower bound leaves room for those that come before the
    // drag begins, whatever the exact threshold.
    EXPECT_GT(count(log, "kite.drag"), 60);
    EXPECT_EQ(count(log, "kite.endDrag"), 1);
    EXPECT_EQ(count(log, "target.enter"), 2);
    EXPECT_EQ(count(log, "target.drop"), 1);
    // Order at release: up to the pressed object, drop on the target, then end of drag.
    auto up = std::find(log.begin(), log.end(), "kite.up");
    auto drop = std::find(log.begin(), log.end(), "target.drop");
    auto end = std::find(log.begin(), log.end(), "kite.endDrag");
    // A missing entry would be found as log.end(); the counts above already demand one drop and
    // one endDrag. The local named up hides the helper up() for the rest of this test.
    EXPECT_TRUE(up < drop && drop < end);
}

TEST_F(PointerTest, CanvasGroupThatDoesNotBlockLetsThePointerThroughAndMaskClips) {
    GameObject* under = box("Under", {500, 500}, {300, 300});
    under->addComponent<Probe>(log, "under");
    // Created last at the same place, Over would take the hit if its group blocked raycasts.
    GameObject* over = box("Over", {500, 500}, {300, 300});
    over->addComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(scene.events().raycast({500, 500}), under);
    GameObject* mask = box("Mask", {100, 100}, {100, 100});
    mask->addComponent<engine::RectMask>();
    box("Inside", {150, 150}, {400, 400}, mask);  // mostly outside its mask
    EXPECT_EQ(scene.events().raycast({500, 500}), under);
}

TEST_F(PointerTest, ButtonClicksUnlessNotInteractableAndRotatedHitTestsFollowTheShape) {
    GameObject* b = box("Button_Confirm", {540, 960}, {400, 100});
    auto* button = b->addComponent<engine::Button>();
    // The listener captures this counter by reference, so it has to live as long as the button can
    // be clicked.
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    down({540, 960});
    EXPECT_TRUE(button->pressed());
    up({540, 960});
    EXPECT_EQ(clicks, 1);
    button->setInteractable(false);
    down({540, 960});
    up({540, 960});
    EXPECT_EQ(clicks, 1);
    button->setInteractable(true);
    // Unrotated, the button spans x 340 to 740 and y 910 to 1010. Turned by 90 degrees it spans x
    // 490 to 590 and y 760 to 1160, so a point 150 to the side now misses and one 150 above hits.
    b->rect().rotation = 90;  // now tall and narrow
    EXPECT_EQ(scene.events().raycast({540 + 150, 960}), nullptr);
    EXPECT_EQ(scene.events().raycast({540, 960 + 150}), b);
}

TEST_F(PointerTest, ToggleFlipsAndReportsItsValue) {
    GameObject* t = box("Toggle_Sound", {300, 300}, {100, 100});
    GameObject* check = scene.createObject("Checkmark", t);
    auto* toggle = t->addComponent<engine::Toggle>();
    toggle->graphic = check;
    // The starting value is set before the listener is attached, so the list records only the
    // change made by the tap.
    toggle->setIsOn(true, false);
    std::vector<bool> seen;
    toggle->onValueChanged.add([&](bool on) { seen.push_back(on); });
    down({300, 300});
    up({300, 300});
    EXPECT_FALSE(toggle->isOn());
    // The toggle shows its value by switching the graphic's object, so the check mark goes
    // inactive with it.
    EXPECT_FALSE(check->activeSelf());
    EXPECT_EQ(seen, (std::vector<bool>{false}));
}

// The key shows as pressed from the frame that takes it until the next frame, which clears it
// without any release call.
TEST_F(PointerTest, BackKeyIsSeenDuringOneFrame) {
    scene.backKey();
    steps(1);
    EXPECT_TRUE(scene.backKeyPressed());
    steps(1);
    EXPECT_FALSE(scene.backKeyPressed());
}

TEST_F(PointerTest, BackKeyDuringAPressOnACancelHandlerEndsThePressInsteadOfReachingTheScene) {
    // A probe that also handles cancel, which is what lets a held press take the back key away
    // from the scene. The inherited constructor lets addComponent pass the log and the label
    // through.
    struct Holdable : Probe, engine::ICancelHandler {
        using Probe::Probe;
        void onCancel(PointerEvent&) override { log.push_back(n + ".cancel"); }
    };
    GameObject* held = box("Held", {300, 300}, {200, 200});
    held->addComponent<Holdable>(log, "held");
    GameObject* plain = box("Plain", {800, 300}, {200, 200});
    plain->addComponent<Probe>(log, "plain");
    struct Case {
        const char* what;
        bool drag;
    } cases[] = {{"pressed", false}, {"dragged", true}};
    for (const Case& c : cases) {
        log.clear();
        // A dragged probe stays where the pointer left it, so each round puts the box back and
        // does not depend on the order of the cases.
        held->rect().place({0, 0}, {300, 300}, {200, 200});
        down({300, 300});
        // 100 units is well beyond the drag threshold, so the second case is a real drag and logs
        // its one drag before the key arrives.
        if (c.drag) move({300, 400});
        scene.backKey();
        steps(1);
        EXPECT_FALSE(scene.backKeyPressed()) << c.what;
        EXPECT_EQ(count(log, "held.cancel"), 1) << c.what;
        // The rest of the touch is nobody's: no drag, release, click or drop follows.
        move({300, 500});
        up({300, 500});
        EXPECT_EQ(count(log, "held.drag"), c.drag ? 1 : 0) << c.what;
        EXPECT_EQ(count(log, "held.up") + count(log, "held.click") + count(log, "held.endDrag"), 0)
            << c.what;
    }
    // Objects that do not handle it, and no press at all, leave the key to the scene.
    down({800, 300});
    scene.backKey();
    steps(1);
    EXPECT_TRUE(scene.backKeyPressed());
    up({800, 300});
    // The key went to the scene and left the press alone, so the release still counts as a click.
    EXPECT_EQ(count(log, "plain.click"), 1);
}

// A list taller than its window: dragging and the wheel both move it, never past either end,
// and a press on a row's button that turns into a drag scrolls instead of clicking.
TEST_F(PointerTest, ScrollViewFollowsDragAndWheelWithinItsEnds) {
    GameObject* view = box("View", {0, 0}, {400, 400});
    // Replaces the placement made by box: with the pivot in the corner, the position is the view's
    // lower corner instead of its centre.
    view->rect().place({0, 0}, {300, 300}, {400, 400}, {0, 0});  // canvas (300, 300) .. (700, 700)
    auto* sv = view->addComponent<engine::ScrollView>();
    GameObject* content = scene.createObject("Content", view);
    // The content is 1000 tall in a window of 400, so its position can run from 0 down to 400 -
    // 1000 = -600. These are the two ends used below.
    content->rect().place({0, 0}, {0, 0}, {400, 1000}, {0, 0});
    sv->content = content;
    GameObject* row = box("Row", {200, 100}, {300, 100}, content);
    auto* button = row->addComponent<engine::Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    steps(1);
    auto top = [&] { return content->rect().anchoredPosition.y; };

    scene.pointerScroll({500, 500}, {0, -1});  // towards the player: further down the list
    steps(1);
    EXPECT_FLOAT_EQ(top(), -sv->scrollSensitivity);
    // Asks for more than the list has left, so the position must stop at the end instead of
    // running past it.
    scene.pointerScroll({500, 500}, {0, -20});
    steps(1);
    EXPECT_FLOAT_EQ(top(), -600) << "stops at the end of the list";
    scene.pointerScroll({500, 500}, {0, 30});
    steps(1);
    EXPECT_FLOAT_EQ(top(), 0) << "and at its start";
    scene.pointerScroll({900, 900}, {0, -1});  // outside the list
    steps(1);
    EXPECT_FLOAT_EQ(top(), 0);

    // The row sits at canvas (350, 350) .. (650, 450); drag it up by 200.
    down({500, 420});
    // Ten moves of 20 make the full 200. The list ends near -200, so the stretch before the drag
    // was recognised is not lost.
    for (int y = 400; y >= 220; y -= 20) move({500, static_cast<float>(y)});
    up({500, 220});
    // The press began on the row's button, but once it became a drag the view took it over and the
    // button must not click.
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(top(), -200, 1);
    // Two seconds of frames with no input; only the limits are checked, since where the fling
    // stops is not fixed here.
    steps(120);  // the fling dies out inside the ends
    EXPECT_GE(top(), -600);
    EXPECT_LE(top(), 0);
}

// The hit test places each object from its parent's placement as it walks down; what it finds
// must be what each object's own placement says: the last drawable (in tree order) whose
// rectangle holds the point, not inside a mask that leaves the point out. Checked over a grid
// of points on a tree of anchored, stretched, turned and scaled rectangles.
TEST_F(PointerTest, HitTestsDownTheTreeAgreeWithEachObjectsOwnPlacement) {
    GameObject* frame = box("Frame", {540, 960}, {700, 900});
    frame->rect().rotation = 12;
    frame->rect().localScale = {1.2f, 0.9f};
    GameObject* masked = scene.createObject("Masked", frame);
    masked->rect().anchorMin = {0.1f, 0.2f};
    masked->rect().anchorMax = {0.7f, 0.6f};
    masked->rect().sizeDelta = {-20, 30};
    masked->rect().pivot = {0.2f, 0.8f};
    masked->addComponent<engine::RectMask>();
    GameObject* inner = box("Inner", {120, 80}, {600, 260}, masked);  // reaches past the mask
    inner->rect().rotation = -30;
    GameObject* innermost = scene.createObject("Innermost", inner);
    innermost->rect().stretchToParent(40);
    innermost->rect().localScale = {0.5f, 1.5f};
    innermost->addComponent<engine::Image>();
    GameObject* side = box("Side", {-50, 700}, {300, 300}, frame);
    side->rect().rotation = 45;
    std::vector<GameObject*> inTreeOrder = {frame, inner, innermost, side};
    auto expected = [&](Vec2 p) -> GameObject* {
        GameObject* best = nullptr;
        for (GameObject* o : inTreeOrder) {
            bool clipped = (o == inner || o == innermost) && !masked->rect().containsCanvasPoint(p);
            if (!clipped && o->rect().containsCanvasPoint(p)) best = o;
        }
        return best;
    };
    int hits[4] = {};
    for (float x = 0; x <= 1080; x += 20)
        for (float y = 0; y <= 1920; y += 20) {
            GameObject* want = expected({x, y});
            ASSERT_EQ(scene.events().raycast({x, y}), want) << x << "," << y;
            for (int i = 0; i < 4; ++i) hits[i] += want == inTreeOrder[i];
        }
    for (int i = 0; i < 4; ++i) EXPECT_GT(hits[i], 10) << inTreeOrder[i]->name();
}
