#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Pointer.h"
#include "engine/Routine.h"
#include "engine/Services.h"
#include "engine/Time.h"

namespace engine {

class Component;
class Tween;
class LayoutGroup;

// The game's one scene: owns every object, runs the frame loop and the lifecycle. All state of a
// run lives here and in the Services it was given; the only statics are the managers' instance
// slots and the handle table.
//
// One frame (step): (1) platform events -> pointer and key events; (2) pending start()s;
// (3) update() in scene order (walking only the components that have one and may run it); (4) due routines, then due invokes; (5) tweens; (6) end-of-frame
// destruction and scene reload; (7) layout passes for dirty layout groups. Drawing (8) is the
// caller's, after step().
class Scene {
public:
    using Builder = std::function<void(Scene&)>;

    explicit Scene(Services& services, Vec2 canvasSize = {1080, 1920});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Services& services() { return services_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Vec2 canvasSize() const { return canvasSize_; }
    AudioSystem& audio() { return audio_; }
    EventSystem& events() { return events_; }

    // ---- Objects ----
    // Creates an object under `parent` (null: a root), active unless `active` is false.
    GameObject* createObject(std::string name, GameObject* parent = nullptr, bool active = true);
    // Detaches at once, runs onDisable/onDestroy, ends routines and invokes, makes handles null;
    // the memory is freed at the end of the frame.
    void destroy(GameObject* obj);
    void destroy(Component* c);
    // Keeps a root object (and its subtree) across reload().
    void dontDestroyOnLoad(GameObject* root);
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Deep search over all roots, preorder, active or not.
    GameObject* find(std::string_view name) const;
    size_t objectCount() const { return objects_.size(); }

    // ---- Loading ----
    // Runs the builder, then awake+onEnable of every component created by it (creation order),
    // then every start(), all before the first frame. The builder is kept for reload().
    void load(Builder builder);
    // Requests a reload: at the end of the frame, every object not kept by dontDestroyOnLoad is
    // destroyed and the builder runs again as in load().
    void reload() { reloadRequested_ = true; }

    // ---- Frame ----
    void step(float unscaledDt);

    // ---- Platform input, processed in phase 1 of the next step ----
    void pointerDown(Vec2 canvasPos) { input_.push_back({InputEvent::Down, canvasPos}); }
    void pointerMove(Vec2 canvasPos) { input_.push_back({InputEvent::Move, canvasPos}); }
    void pointerUp(Vec2 canvasPos) { input_.push_back({InputEvent::Up, canvasPos}); }
    void backKey() { input_.push_back({InputEvent::Back, {}}); }
    // A mouse wheel turned by `notches` (y > 0: away from the player) over `canvasPos`.
    void pointerScroll(Vec2 canvasPos, Vec2 notches) {
        input_.push_back({InputEvent::Scroll, canvasPos, notches});
    }
    // True during the frame in which the device back key was pressed.
    bool backKeyPressed() const { return backThisFrame_; }
    // Something drawn over the whole game (an advert) takes the back key first: while `taker`
    // returns true for a press, the press does not reach the scene's components. Empty: none.
    // Next, a pointer press on an ICancelHandler takes it (EventSystem::cancelPress).
    void setBackKeyTaker(std::function<bool()> taker) { backKeyTaker_ = std::move(taker); }
    // Sends onApplicationPause to every active component at once. The caller stops stepping the
    // scene while the application is in the background.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }

    // ---- Used by components ----
    RoutineHandle startRoutine(Component* owner, Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopRoutinesOf(const Component* owner);
    InvokeHandle invoke(Component* owner, double delay, double rate, std::function<void()> fn);
    void cancelInvoke(InvokeHandle h);
    void cancelInvokesOf(const Component* owner);
    bool hasInvokes(const Component* owner) const;
    void registerTween(Tween* t);
    void unregisterTween(Tween* t);
    void markLayoutDirty(LayoutGroup* g);

    // Lifecycle, written down once here.
    void onComponentAttached(Component* c);
    void setComponentEnabled(Component* c, bool enabled);
    void onActiveChanged(GameObject* obj);
    void onParentChanged(GameObject* obj, GameObject* oldParent);
    void onChildrenChanged(GameObject* obj);

    // Starting a routine is refused on an inactive object; this counts such refusals (tests).
    int refusedRoutineStarts() const { return refusedRoutines_; }

private:
    struct InputEvent {
        enum Kind { Down, Move, Up, Back, Scroll } kind;
        Vec2 pos;
        Vec2 notches{};
    };
    struct InvokeEntry {
        uint64_t id;
        uint32_t ownerId, ownerGen;
        double due, rate;
        std::function<void()> fn;
        bool cancelled = false;
    };

    void awakeAndEnable(Component* c);
    void enable(Component* c);
    void disable(Component* c);
    void runPendingStarts();
    void runUpdates();
    // The update list holds, in scene order, every component that has an update and is started
    // and enabled (and maybe a few that stopped being so this frame: runUpdates checks again).
    void refreshUpdateEntry(Component* c);
    void dropUpdateEntry(Component* c);
    void runRoutines();
    void runInvokes();
    void runTweens(float dt, float unscaledDt);
    void flushDestroyed();
    void doReload();
    void runLayout();
    void resume(const std::shared_ptr<detail::RoutineState>& st);
    void collectGarbageRoutines();
    void destroyTree(GameObject* obj);
    void updateActiveInHierarchy(GameObject* obj, std::vector<GameObject*>& changed);
    void dispatchInput();
    friend class GameObject;

    Services& services_;
    Vec2 canvasSize_;
    Time time_;
    AudioSystem audio_;
    EventSystem events_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // creation order
    uint64_t componentSerial_ = 0;        // the last Component::sceneOrder_ given
    std::vector<Component*> updateList_;  // by sceneOrder_
    uint64_t updateListVersion_ = 0;      // bumped on every change, for a walk in progress
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> loadQueue_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    bool loading_ = false;
    bool anyDestroyed_ = false;
    Builder builder_;
    bool reloadRequested_ = false;

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    uint64_t routineSerial_ = 0;
    int refusedRoutines_ = 0;
    std::vector<InvokeEntry> invokes_;
    uint64_t invokeSerial_ = 0;
    std::vector<Tween*> tweens_;
    std::vector<Handle<LayoutGroup>> dirtyLayouts_;

    std::deque<InputEvent> input_;
    bool backThisFrame_ = false;
    std::function<bool()> backKeyTaker_;
    bool appPaused_ = false;
};

}  // namespace engine
