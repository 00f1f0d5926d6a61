/*
 * Checks routines, which are coroutines run by a component, and timed invokes. A Runner's
 * coroutine runs until it awaits something, the scene resumes it in a later frame after that
 * frame's updates, and its log shows how far it got. Waits and invokes count game time, realtime
 * waits ignore the time scale, and until tests its condition each frame. The tests also fix what
 * ends each kind: deactivation stops routines but not invokes, and destroying the object stops
 * both.
 */
#include "EngineFixture.h"
#include "engine/Routine.h"

using engine::GameObject;
using engine::Routine;

namespace {
// Keeps its own log, so the entries can be read only while the component is alive.
struct Runner : engine::Component {
    std::vector<std::string> log;
    Routine waits(double seconds) {
        log.push_back("begin");
        co_await engine::wait(seconds);
        log.push_back("after wait");
    }
    // The coroutine holds references, not copies, so both variables must outlive it; the caller
    // changes flag later to let it finish.
    Routine untilFlag(const bool& flag, int& tests) {
        co_await engine::until([&] {
            ++tests;
            return flag;
        });
        log.push_back("flag");
    }
    // After the third entry it still waits for one more frame before it ends.
    Routine frames() {
        for (int i = 0; i < 3; ++i) {
            log.push_back("frame " + std::to_string(time().frameCount));
            co_await engine::nextFrame();
        }
    }
    Routine realtime(double s) {
        co_await engine::waitRealtime(s);
        log.push_back("real");
    }
    Routine child() {
        log.push_back("child begin");
        co_await engine::wait(0.5);
        log.push_back("child end");
    }
    Routine parent() {
        log.push_back("parent begin");
        co_await child();
        log.push_back("parent end");
    }
};
}  // namespace

TEST_F(EngineTest, RoutineBodyRunsAtOnceUpToItsFirstAwait) {
    auto* r = scene.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->waits(1.0));
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
}

TEST_F(EngineTest, WaitCountsGameTimeAndResumesAfterTheFramesUpdates) {
    struct Watch : engine::Component {
        Runner* r = nullptr;
        size_t seenInUpdate = 0;
        // Records the log size during the update, which shows whether the routine had resumed by
        // then.
        void update(float) override { seenInUpdate = r->log.size(); }
    };
    GameObject* o = scene.createObject("R");
    auto* r = o->addComponent<Runner>();
    auto* w = scene.createObject("W")->addComponent<Watch>();
    w->r = r;
    r->startRoutine(r->waits(1.0));
    // 59 frames are just short of one second, so only "begin" may be there.
    steps(59);
    EXPECT_EQ(r->log.size(), 1u);
    steps(1);  // 60 frames of 1/60 s: exactly one second
    EXPECT_EQ(r->log.size(), 2u);
    EXPECT_EQ(w->seenInUpdate, 1u) << "updates of that frame ran before the routine resumed";
}

TEST_F(EngineTest, AtTimeScaleZeroWaitsStandStillWhileUntilIsTestedEveryFrame) {
    auto* r = scene.createObject("R")->addComponent<Runner>();
    bool flag = false;
    int tests = 0;
    r->startRoutine(r->waits(0.5));
    r->startRoutine(r->untilFlag(flag, tests));
    scene.time().timeScale = 0;
    steps(120);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    // One test per frame and none at the start, or the count would be 121.
    EXPECT_EQ(tests, 120);
    flag = true;
    steps(1);
    EXPECT_EQ(r->log.back(), "flag");
    scene.time().timeScale = 1;
    steps(30);
    EXPECT_EQ(r->log.back(), "after wait");
}

TEST_F(EngineTest, NextFrameAndRealtimeWaits) {
    auto* r = scene.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->frames());
    // "frame 0" is logged by startRoutine itself; two frames add the other entries and the third
    // lets the routine end.
    steps(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2"}));
    r->log.clear();
    scene.time().timeScale = 0;
    r->startRoutine(r->realtime(0.25));
    // 15 frames of 1/60 s make 0.25 s of real time, although game time stands still.
    steps(15);
    EXPECT_EQ(r->log, (std::vector<std::string>{"real"}));
}

TEST_F(EngineTest, AwaitingARoutineRunsItAsAChild) {
    auto* r = scene.createObject("R")->addComponent<Runner>();
    r->startRoutine(r->parent());
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent begin", "child begin"}));
    // The child needs 30 frames for its 0.5 s; the parent goes on only after the child has ended.
    steps(40);
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent begin", "child begin", "child end",
                                                "parent end"}));
}

TEST_F(EngineTest, DeactivatingOrDestroyingTheObjectEndsItsRoutines) {
    GameObject* parent = scene.createObject("P");
    auto* r = scene.createObject("R", parent)->addComponent<Runner>();
    auto h = r->startRoutine(r->waits(0.1));
    parent->setActive(false);
    // The handle reports the end at once, without a frame in between.
    EXPECT_FALSE(h.running());
    parent->setActive(true);
    steps(30);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"})) << "does not come back on reactivation";

    auto h2 = r->startRoutine(r->waits(0.1));
    scene.destroy(parent);
    EXPECT_FALSE(h2.running());
    steps(30);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(EngineTest, RoutinesCannotStartOnInactiveObjectsAndStopRoutineEndsOne) {
    GameObject* o = scene.createObject("R", nullptr, false);
    auto* r = o->addComponent<Runner>();
    auto h = r->startRoutine(r->waits(0.1));
    EXPECT_FALSE(h.running());
    // Calling waits() only creates the routine; its body runs in startRoutine, and a refused start
    // leaves even "begin" unlogged.
    EXPECT_TRUE(r->log.empty());
    EXPECT_EQ(scene.refusedRoutineStarts(), 1);
    o->setActive(true);
    auto h2 = r->startRoutine(r->waits(0.1));
    r->stopRoutine(h2);
    steps(30);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
}

// At 1/60 s per frame the single call is due in frame 30. The repeats fall at 0.1, 0.35, 0.6 and
// 0.85 s: two by 0.5 s, the third while the object is inactive, and the fourth is cancelled before
// its time.
TEST_F(EngineTest, InvokesRunOnGameTimeAndEndOnCancelOrDestroyButNotOnDeactivation) {
    GameObject* o = scene.createObject("O");
    auto* c = o->addComponent<Runner>();
    int once = 0, repeats = 0;
    c->invoke(0.5f, [&] { ++once; });
    auto rep = c->invokeRepeating(0.1f, 0.25f, [&] { ++repeats; });
    steps(29);
    EXPECT_EQ(once, 0);
    steps(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 2);  // at 0.1 and 0.35
    o->setActive(false);
    steps(15);  // t = 0.75
    EXPECT_EQ(repeats, 3);
    scene.time().timeScale = 0;
    steps(60);
    EXPECT_EQ(repeats, 3);
    scene.time().timeScale = 1;
    c->cancelInvoke(rep);
    steps(60);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(once, 1);

    // Even with no delay the first call waits for a frame, so destroying the object first leaves
    // the count at 3.
    c->invokeRepeating(0, 0.1f, [&] { ++repeats; });
    EXPECT_TRUE(c->isInvoking());
    scene.destroy(o);
    steps(30);
    EXPECT_EQ(repeats, 3);
}

TEST_F(EngineTest, ARepeatingInvokeCatchesUpInALongFrame) {
    auto* c = scene.createObject("O")->addComponent<Runner>();
    int n = 0;
    c->invokeRepeating(1.0f, 1.0f, [&] { ++n; });
    // One frame of 10 s covers the due times 1, 2 and so on up to 10, and each gets its own call.
    scene.step(10.0f);
    EXPECT_EQ(n, 10);
}
