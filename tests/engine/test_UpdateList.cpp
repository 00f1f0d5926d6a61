// The frame walks only the components that have an update; these cases pin that the walk still
// behaves as one over every component in scene order, checking each when it is reached.
#include <functional>
#include <utility>

#include "EngineFixture.h"

using engine::GameObject;
using Log = std::vector<std::string>;

namespace {

// Logs its updates like the others; runs `act` in the next update after it is set, once.
class Director : public HookLog {
public:
    explicit Director(std::vector<std::string>& log) : HookLog(log, "dir") {}
    void update(float dt) override {
        HookLog::update(dt);
        if (act) std::exchange(act, nullptr)();
    }
    std::function<void()> act;
};

// Has no update of its own.
class Quiet : public engine::Component {
public:
    int enables = 0;
    void onEnable() override { ++enables; }
};

}  // namespace

TEST_F(EngineTest, UpdatesKeepSceneOrderWhenAComponentComesBack) {
    HookLog* h[3];
    for (int i = 0; i < 3; ++i) {
        GameObject* o = scene.createObject("O" + std::to_string(i));
        h[i] = o->addComponent<HookLog>(log, "c" + std::to_string(i));
        o->addComponent<Quiet>();
    }
    steps(1);
    h[0]->setEnabled(false);
    h[1]->gameObject()->setActive(false);
    steps(1);
    h[1]->gameObject()->setActive(true);
    h[0]->setEnabled(true);
    log.clear();
    steps(2);
    EXPECT_EQ(log, (Log{"c0.update", "c1.update", "c2.update", "c0.update", "c1.update",
                        "c2.update"}));
    EXPECT_EQ(h[1]->gameObject()->getComponent<Quiet>()->enables, 2);
}

// What one update does to the others during the walk, and what the rest of that frame and the
// next one run. Five HookLogs c0..c4 and the director in its place, in scene order; c4 was
// disabled after its first frame where `c4Off` says.
TEST_F(EngineTest, ChangesMadeDuringTheWalkApplyWhereTheWalkHasNotYetBeen) {
    using Act = std::function<void(engine::Scene&, std::vector<HookLog*>&, HookLog*, Log&)>;
    struct Case {
        const char* what;
        int directorAt;
        bool c4Off;
        Act act;
        Log frame, next;
    };
    const std::vector<Case> cases = {
        {"a later one disabled: skipped at once", 0, false,
         [](engine::Scene&, std::vector<HookLog*>& c, HookLog*, Log&) { c[2]->setEnabled(false); },
         {"dir.update", "c2.onDisable", "c0.update", "c1.update", "c3.update", "c4.update"},
         {"dir.update", "c0.update", "c1.update", "c3.update", "c4.update"}},
        {"a later one enabled again: runs in this frame", 0, true,
         [](engine::Scene&, std::vector<HookLog*>& c, HookLog*, Log&) { c[4]->setEnabled(true); },
         {"dir.update", "c4.onEnable", "c0.update", "c1.update", "c2.update", "c3.update",
          "c4.update"},
         {"dir.update", "c0.update", "c1.update", "c2.update", "c3.update", "c4.update"}},
        {"an earlier one enabled again: waits for the next frame", 5, true,
         [](engine::Scene&, std::vector<HookLog*>& c, HookLog*, Log&) { c[4]->setEnabled(true); },
         {"c0.update", "c1.update", "c2.update", "c3.update", "dir.update", "c4.onEnable"},
         {"c0.update", "c1.update", "c2.update", "c3.update", "c4.update", "dir.update"}},
        {"itself and a later one off and on again: each runs once", 2, false,
         [](engine::Scene&, std::vector<HookLog*>& c, HookLog* dir, Log&) {
             for (HookLog* h : {c[2], dir}) {
                 h->setEnabled(false);
                 h->setEnabled(true);
             }
         },
         {"c0.update", "c1.update", "dir.update", "c2.onDisable", "c2.onEnable", "dir.onDisable",
          "dir.onEnable", "c2.update", "c3.update", "c4.update"},
         {"c0.update", "c1.update", "dir.update", "c2.update", "c3.update", "c4.update"}},
        {"a later one destroyed, a new one made: the new one starts next frame", 1, false,
         [](engine::Scene& s, std::vector<HookLog*>& c, HookLog*, Log& into) {
             s.destroy(c[3]->gameObject());
             s.createObject("New")->addComponent<HookLog>(into, "new");
         },
         {"c0.update", "dir.update", "c3.onDisable", "c3.onDestroy", "new.awake", "new.onEnable",
          "c1.update", "c2.update", "c4.update"},
         {"new.start", "c0.update", "dir.update", "c1.update", "c2.update", "c4.update",
          "new.update"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Log out;
        engine::Services sv;
        engine::Scene s(sv);
        std::vector<HookLog*> c;
        HookLog* dir = nullptr;
        for (int i = 0, made = 0; i < 6; ++i) {
            GameObject* o = s.createObject("O" + std::to_string(i));
            o->addComponent<Quiet>();
            if (i == k.directorAt)
                dir = o->addComponent<Director>(out);
            else
                c.push_back(o->addComponent<HookLog>(out, "c" + std::to_string(made++)));
        }
        s.step(1.0f / 60);
        if (k.c4Off) c[4]->setEnabled(false);
        static_cast<Director*>(dir)->act = [&] { k.act(s, c, dir, out); };
        out.clear();
        s.step(1.0f / 60);
        EXPECT_EQ(out, k.frame);
        out.clear();
        s.step(1.0f / 60);
        EXPECT_EQ(out, k.next);
        out.clear();
    }
}
