/*
 * Checks the order in which a scene drives its objects: hooks at load, on activation, on destroy
 * and on reload, then pause, game time, lookup by name and parenting. The tests share the
 * fixture's scene and log, where a HookLog component writes its label and the hook that ran, and
 * steps(n) runs n frames. Most tests follow one pattern: build objects, run frames, clear the log,
 * act, then compare the whole log, so an extra or misplaced hook fails as surely as a missing one.
 */
#include "EngineFixture.h"

using engine::GameObject;
using engine::Handle;
using Log = std::vector<std::string>;

// Hooks are held back while the load callback builds: "built" is logged ahead of the first awake.
// Each object then gets awake and onEnable as a pair, and the starts follow only after the last
// pair. Hidden is inactive, so nothing with the label "h" may appear.
TEST_F(EngineTest, SceneLoadRunsAllAwakesAndEnablesThenAllStartsBeforeTheFirstFrame) {
    scene.load([&](engine::Scene& s) {
        GameObject* a = s.createObject("A");
        a->addComponent<HookLog>(log, "a");
        GameObject* b = s.createObject("B", a);
        b->addComponent<HookLog>(log, "b");
        GameObject* hidden = s.createObject("Hidden", nullptr, false);
        hidden->addComponent<HookLog>(log, "h");
        log.push_back("built");
    });
    EXPECT_EQ(log, (Log{"built", "a.awake", "a.onEnable", "b.awake", "b.onEnable", "a.start",
                        "b.start"}));
    log.clear();
    // The starts already ran inside load, so the first frame brings updates alone.
    steps(1);
    EXPECT_EQ(log, (Log{"a.update", "b.update"}));
}

TEST_F(EngineTest, LaterActivationAwakesOnceThenEnablesAndStartsBeforeTheFirstUpdate) {
    GameObject* parent = scene.createObject("P", nullptr, false);
    // C is active itself, but its inactive parent keeps it inactive in the hierarchy, and that is
    // what holds back awake.
    GameObject* child = scene.createObject("C", parent);
    child->addComponent<HookLog>(log, "c");
    EXPECT_TRUE(log.empty()) << "inactive in the hierarchy: no awake yet";
    EXPECT_FALSE(child->activeInHierarchy());

    parent->setActive(true);
    EXPECT_EQ(log, (Log{"c.awake", "c.onEnable"}));
    steps(1);
    EXPECT_EQ(log, (Log{"c.awake", "c.onEnable", "c.start", "c.update"}));

    log.clear();
    parent->setActive(false);
    // A frame passes while the parent is inactive; it must leave no entry between onDisable and
    // onEnable.
    steps(1);
    parent->setActive(true);
    steps(1);
    EXPECT_EQ(log, (Log{"c.onDisable", "c.onEnable", "c.update"})) << "awake and start only once";
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdateAndComesBackWithOnEnable) {
    GameObject* o = scene.createObject("O");
    auto* h = o->addComponent<HookLog>(log, "o");
    // Uses up the start and the first update, so that after the clear the log holds only what the
    // switch off and on causes.
    steps(1);
    log.clear();
    h->setEnabled(false);
    steps(2);
    h->setEnabled(true);
    steps(1);
    EXPECT_EQ(log, (Log{"o.onDisable", "o.onEnable", "o.update"}));
}

// Destroying has two stages. At once the object leaves its parent, its handles read as null and
// its hooks run; the memory of the whole subtree goes only when the frame ends. A raw pointer may
// therefore be read up to the next step and not after it, while a handle can be tested at any
// time.
TEST_F(EngineTest, DestroyDetachesAtOnceHandlesTurnNullAndMemoryLivesToTheFrameEnd) {
    GameObject* cell = scene.createObject("Cell");
    scene.createObject("Marker", cell);
    GameObject* item = scene.createObject("Item", cell);
    item->addComponent<HookLog>(log, "item");
    GameObject* grandchild = scene.createObject("Deep", item);
    Handle<GameObject> hItem(item), hDeep(grandchild);
    size_t before = scene.objectCount();

    scene.destroy(item);
    EXPECT_EQ(cell->childCount(), 1u);
    EXPECT_EQ(cell->child(0)->name(), "Marker");
    EXPECT_FALSE(hItem);
    EXPECT_FALSE(hDeep) << "children go with their parent";
    EXPECT_EQ(log, (Log{"item.awake", "item.onEnable", "item.onDisable", "item.onDestroy"}));
    EXPECT_EQ(item->name(), "Item") << "still readable until the end of the frame";
    // The count still includes destroyed objects until the frame ends; then Item and its child
    // Deep leave together, which makes the difference of two.
    EXPECT_EQ(scene.objectCount(), before);
    steps(1);
    EXPECT_EQ(scene.objectCount(), before - 2);
    // The item was destroyed before its first frame, so its start must be dropped, not run late.
    EXPECT_EQ(std::count(log.begin(), log.end(), "item.start"), 0);
}

TEST_F(EngineTest, ComponentDestroyingItsOwnObjectInUpdateIsSafe) {
    // Writes to its own member after destroying its object, which works only because the memory is
    // kept until the frame ends.
    struct SelfDestruct : engine::Component {
        int updates = 0;
        void update(float) override {
            ++updates;
            scene().destroy(gameObject());
            ++updates;  // `this` is still valid here
        }
    };
    GameObject* o = scene.createObject("O");
    auto* c = o->addComponent<SelfDestruct>();
    // After the step the raw pointer c may no longer be used, so the check goes through a handle.
    Handle<engine::Component> h(c);
    steps(1);
    EXPECT_FALSE(h);
    steps(3);
    EXPECT_EQ(scene.objectCount(), 0u);
}

// The single-instance rule of managers: the later copy removes itself.
class Manager : public engine::Component {
public:
    // Static, so it is shared by all copies and outlives a test's scene; without the release in
    // onDestroy the next test would find it taken.
    static inline engine::InstanceSlot<Manager> instance;
    void awake() override {
        // A refused claim means another copy holds the slot, so this one destroys its whole
        // object, not just the component.
        if (!instance.claim(this)) scene().destroy(gameObject());
    }
    // Passes itself, so that a refused copy on its way out does not empty the slot held by the
    // first one.
    void onDestroy() override { instance.release(this); }
};

TEST_F(EngineTest, ALaterManagerCopyRemovesItselfAndTheSlotEmptiesWithTheInstance) {
    GameObject* first = scene.createObject("First");
    Manager* m1 = first->addComponent<Manager>();
    GameObject* second = scene.createObject("Second");
    second->addComponent<Manager>();
    EXPECT_EQ(Manager::instance.get(), m1);
    // No frame has run yet: the refused copy left the roots already during addComponent.
    EXPECT_EQ(scene.roots().size(), 1u);
    EXPECT_EQ(scene.roots()[0], first);
    scene.destroy(first);
    EXPECT_EQ(Manager::instance.get(), nullptr);
}

TEST_F(EngineTest, ReloadRebuildsTheSceneAndKeepsPersistentObjects) {
    int builds = 0;
    GameObject* kept = nullptr;
    // The scene runs this callback again on reload, so the variables it captures by reference must
    // live on in the test.
    scene.load([&](engine::Scene& s) {
        ++builds;
        s.createObject("Board")->addComponent<HookLog>(log, "board");
        // The persistent object survives the reload, so a second build must not create it again.
        if (!kept) {
            kept = s.createObject("Services");
            kept->addComponent<HookLog>(log, "svc");
            s.dontDestroyOnLoad(kept);
        }
    });
    // Lets the level clock move away from zero, so that the zero expected after the reload means
    // something.
    steps(10);
    Handle<GameObject> oldBoard(scene.find("Board"));
    log.clear();
    scene.reload();
    EXPECT_EQ(builds, 1) << "reload happens at the end of the frame";
    steps(1);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(oldBoard);
    ASSERT_NE(scene.find("Board"), nullptr);
    EXPECT_EQ(scene.find("Services"), kept);
    EXPECT_DOUBLE_EQ(scene.time().timeSinceLevelLoad, 0.0);
    // The old board went, the new one woke; the persistent object got no new awake.
    EXPECT_EQ(std::count(log.begin(), log.end(), "svc.awake"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "board.onDestroy"), 1);
    // The log was cleared before the reload, so this one start belongs to the new board and ran in
    // the reload's own frame.
    EXPECT_EQ(std::count(log.begin(), log.end(), "board.start"), 1);
}

TEST_F(EngineTest, ApplicationPauseReachesActiveComponentsOnly) {
    scene.createObject("On")->addComponent<HookLog>(log, "on");
    scene.createObject("Off", nullptr, false)->addComponent<HookLog>(log, "off");
    log.clear();
    scene.setApplicationPaused(true);
    scene.setApplicationPaused(false);
    EXPECT_EQ(log, (Log{"on.pause", "on.resume"}));
}

// A frame lasts 1/60 s, so 60 frames make one second. The next 60 at scale 0 add only to unscaled
// time, and 30 frames at scale 2 add 30 * 2 / 60 = 1 second of game time.
TEST_F(EngineTest, TimeScaleStopsGameTimeButNotFramesOrUnscaledTime) {
    steps(60);
    EXPECT_NEAR(scene.time().time, 1.0, 1e-6);
    scene.time().timeScale = 0;
    steps(60);
    EXPECT_NEAR(scene.time().time, 1.0, 1e-6);
    EXPECT_NEAR(scene.time().unscaledTime, 2.0, 1e-6);
    EXPECT_EQ(scene.time().frameCount, 120);
    EXPECT_EQ(scene.time().deltaTime, 0.0f);
    scene.time().timeScale = 2;
    steps(30);
    EXPECT_NEAR(scene.time().time, 2.0, 1e-6);
    EXPECT_NEAR(scene.time().timeSinceLevelLoad, 2.0, 1e-6);
}

TEST_F(EngineTest, FindByNameDirectDeepAndPath) {
    GameObject* root = scene.createObject("Canvas");
    GameObject* panel = scene.createObject("MainMenu", root);
    GameObject* label = scene.createObject("time_Text", panel);
    EXPECT_EQ(root->find("MainMenu"), panel);
    // find looks at direct children only; the label is a grandchild and needs findDeep or a path.
    // The scene's own find reaches nested objects as well.
    EXPECT_EQ(root->find("time_Text"), nullptr);
    EXPECT_EQ(root->findDeep("time_Text"), label);
    EXPECT_EQ(root->findPath("MainMenu/time_Text"), label);
    EXPECT_EQ(root->findPath("MainMenu/nope"), nullptr);
    EXPECT_EQ(scene.find("time_Text"), label);
}

TEST_F(EngineTest, SiblingIndexAndReparenting) {
    GameObject* a = scene.createObject("A");
    GameObject* x = scene.createObject("X", a);
    GameObject* y = scene.createObject("Y", a);
    GameObject* b = scene.createObject("B");
    y->setAsFirstSibling();
    EXPECT_EQ(a->child(0), y);
    EXPECT_EQ(x->siblingIndex(), 1);
    x->setParent(b);
    EXPECT_EQ(a->childCount(), 1u);
    EXPECT_EQ(b->child(0), x);
    // X has moved to B by now, so child(0) is Y, and A would end up below its own child.
    a->setParent(a->child(0));  // into its own subtree: refused
    EXPECT_EQ(a->parent(), nullptr);
    b->setActive(false);
    EXPECT_FALSE(x->activeInHierarchy());
    // X's own flag never changed; whether it is active follows from its parents, so moving it
    // under the active A is enough.
    x->setParent(a);
    EXPECT_TRUE(x->activeInHierarchy());
}
