/*
 * Drives the object tree through creation, lifecycle hooks, frames and teardown. Attached
 * components pass through awakeAndEnable into pendingStarts_, and runPendingStarts then lets them
 * into updateList_, which runUpdates walks. Destruction has two stages: destroy runs the hooks and
 * marks things dead at once, while flushDestroyed later purges the raw pointer lists and frees the
 * memory. Routines and invokes name their owner by id and generation instead of a pointer, and
 * cancelling one sets a flag that a later sweep acts on.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/Tween.h"

namespace engine {

namespace {
// Added to the clock when routine targets and invoke times are tested: a target of 1.5 counts as
// reached at 1.4999999999.
constexpr double kTimeEps = 1e-9;  // frame times summed in floating point fall just short
}

Scene::Scene(Services& services, Vec2 canvasSize)
    : services_(services), canvasSize_(canvasSize), events_(*this) {
    audio_.setDevice(services.audio);
}

Scene::~Scene() {
    // Tear down without hooks' side effects on other scenes: destroy everything properly.
    for (GameObject* r : std::vector<GameObject*>(roots_)) destroy(r);
    // destroy only cancels routines, so their coroutine frames are destroyed here, while the
    // objects their locals may point to still have memory.
    for (auto& st : routines_)
        if (st->handle) st->handle.destroy();
    routines_.clear();
    deadComponents_.clear();
    objects_.clear();
}

// ---------------------------------------------------------------- objects

GameObject* Scene::createObject(std::string name, GameObject* parent, bool active) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    raw->activeSelf_ = active;
    raw->parent_ = parent;
    if (parent)
        parent->children_.push_back(raw);
    else
        roots_.push_back(raw);
    raw->activeInHierarchy_ = active && (!parent || parent->activeInHierarchy_);
    if (parent) onChildrenChanged(parent);
    return raw;
}

void Scene::dontDestroyOnLoad(GameObject* root) {
    if (root && !root->parent_) root->persistent_ = true;
}

GameObject* Scene::find(std::string_view name) const {
    for (GameObject* r : roots_) {
        if (r->name() == name) return r;
        if (GameObject* g = r->findDeep(name)) return g;
    }
    return nullptr;
}

// Null and repeated calls do nothing, so a hook may destroy the object again. The object leaves
// its parent's list before the hooks run, so a walk down from the parent no longer meets it.
void Scene::destroy(GameObject* obj) {
    if (!obj || obj->destroying_) return;
    GameObject* parent = obj->parent_;
    auto& list = parent ? parent->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), obj), list.end());
    obj->parent_ = nullptr;
    destroyTree(obj);
    if (parent) onChildrenChanged(parent);
}

void Scene::destroyTree(GameObject* obj) {
    // Collect first: hooks may change the hierarchy.
    std::vector<GameObject*> tree{obj};
    for (size_t i = 0; i < tree.size(); ++i)
        for (GameObject* c : tree[i]->children_) tree.push_back(c);
    // Marked on the whole tree before the first hook, so destroying a member again or switching it
    // on or off from a hook has no further effect.
    for (GameObject* o : tree) o->destroying_ = true;
    for (GameObject* o : tree)
        for (auto& c : o->components_) disable(c.get());
    // Runs after onDisable has been through the whole tree, so a routine or invoke started by an
    // onDisable is still cancelled here. onDestroy goes only to components that had their awake.
    for (GameObject* o : tree)
        for (auto& c : o->components_) {
            Component* comp = c.get();
            if (comp->destroyed_) continue;
            comp->destroyed_ = true;
            stopRoutinesOf(comp);
            cancelInvokesOf(comp);
            if (comp->awoken_) comp->onDestroy();
            comp->markDead();
        }
    for (GameObject* o : tree) {
        o->activeInHierarchy_ = false;
        o->markDead();
    }
    anyDestroyed_ = true;
}

void Scene::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    disable(c);
    c->destroyed_ = true;
    stopRoutinesOf(c);
    cancelInvokesOf(c);
    if (c->awoken_) c->onDestroy();
    c->markDead();
    GameObject* o = c->owner_;
    auto it = std::find_if(o->components_.begin(), o->components_.end(),
                           [&](auto& p) { return p.get() == c; });
    if (it != o->components_.end()) {
        // componentTypes_ runs parallel to components_, so the index is taken before the erase and
        // used on both.
        size_t i = static_cast<size_t>(it - o->components_.begin());
        // Kept until flushDestroyed, since the component may have asked for this from its own
        // update or start.
        deadComponents_.push_back(std::move(*it));
        o->components_.erase(it);
        o->componentTypes_.erase(o->componentTypes_.begin() + static_cast<long>(i));
        // graphic_ is a cached pointer: the next Graphic in component order takes over, or null
        // when none is left.
        if (o->graphic_ && static_cast<Component*>(o->graphic_) == c) {
            o->graphic_ = nullptr;
            for (auto& rest : o->components_)
                if (auto* g = dynamic_cast<Graphic*>(rest.get())) {
                    o->graphic_ = g;
                    break;
                }
        }
    }
    anyDestroyed_ = true;
}

// The order matters. The pointer lists are purged first because their tests read destroyed_ from
// the component itself, and routines go before the components and objects their frames may refer
// to.
void Scene::flushDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    auto dead = [](Component* c) { return c->destroyed_; };
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead),
                      components_.end());
    auto before = updateList_.size();
    updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(),
                                     [](Component* c) {
                                         if (!c->destroyed_) return false;
                                         c->inUpdateList_ = false;
                                         return true;
                                     }),
                      updateList_.end());
    if (updateList_.size() != before) ++updateListVersion_;
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), dead),
                         pendingStarts_.end());
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](Tween* t) { return t->destroyed_; }),
                  tweens_.end());
    collectGarbageRoutines();
    deadComponents_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](auto& o) { return !o->alive(); }),
                   objects_.end());
}

// ---------------------------------------------------------------- lifecycle

void Scene::onComponentAttached(Component* c) {
    // The serial only grows, so updateList_ can be searched by it. A component on an inactive
    // object stays asleep until onActiveChanged wakes it.
    c->sceneOrder_ = ++componentSerial_;
    components_.push_back(c);
    if (c->owner_->destroying_) return;
    if (loading_) {
        loadQueue_.push_back(c);
        return;
    }
    if (c->owner_->activeInHierarchy_) awakeAndEnable(c);
}

// May be called repeatedly: awake runs once, even for a component whose enabled_ is false, and
// enable tests the state again because awake may have changed it.
void Scene::awakeAndEnable(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
    }
    enable(c);
}

// enabledCalled_ pairs onEnable with onDisable. It is set before the hook, so an onEnable that
// disables its own component still gets its onDisable.
void Scene::enable(Component* c) {
    if (c->destroyed_ || !c->awoken_ || c->enabledCalled_ || !c->enabled_ ||
        !c->owner_->activeInHierarchy_)
        return;
    c->enabledCalled_ = true;
    refreshUpdateEntry(c);
    c->onEnable();
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStarts_.push_back(c);
    }
}

// Leaves routines and invokes alone: deactivating the object stops the routines in
// onActiveChanged, and destroying stops both.
void Scene::disable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    dropUpdateEntry(c);
    c->onDisable();
}

void Scene::setComponentEnabled(Component* c, bool enabled) {
    if (c->destroyed_ || loading_) return;
    if (enabled) {
        if (c->owner_->activeInHierarchy_) awakeAndEnable(c);
    } else {
        disable(c);
    }
}

// A parent is settled before its children, which read its new value. When an inactive parent is
// switched on, a child with activeSelf_ true lands in changed after it, and one with false stays
// out.
void Scene::updateActiveInHierarchy(GameObject* obj, std::vector<GameObject*>& changed) {
    bool now = obj->activeSelf_ && (!obj->parent_ || obj->parent_->activeInHierarchy_);
    if (now != obj->activeInHierarchy_) {
        obj->activeInHierarchy_ = now;
        changed.push_back(obj);
    }
    for (GameObject* c : obj->children_) updateActiveInHierarchy(c, changed);
}

void Scene::onActiveChanged(GameObject* obj) {
    if (obj->destroying_) return;
    std::vector<GameObject*> changed;
    updateActiveInHierarchy(obj, changed);
    for (GameObject* o : changed) {
        Handle<GameObject> h(o);
        if (o->activeInHierarchy_) {
            if (loading_) continue;  // the load queue wakes it
            // A hook may add or remove components, destroy the object or switch it back, so the
            // size, the handle and the state are tested again before each component.
            for (size_t i = 0; i < o->components_.size() && h && o->activeInHierarchy_; ++i)
                awakeAndEnable(o->components_[i].get());
        } else {
            for (size_t i = 0; i < o->components_.size() && h && !o->activeInHierarchy_; ++i) {
                Component* c = o->components_[i].get();
                disable(c);
                // A routine ends when its object is deactivated.
                stopRoutinesOf(c);
            }
        }
    }
    if (obj->parent_) onChildrenChanged(obj->parent_);
}

void Scene::onParentChanged(GameObject* obj, GameObject* oldParent) {
    onActiveChanged(obj);
    if (oldParent) onChildrenChanged(oldParent);
}

void Scene::onChildrenChanged(GameObject* obj) {
    for (auto& c : obj->components_)
        if (auto* g = dynamic_cast<LayoutGroup*>(c.get())) markLayoutDirty(g);
}

void Scene::setApplicationPaused(bool paused) {
    if (appPaused_ == paused) return;
    appPaused_ = paused;
    std::vector<Handle<Component>> list(components_.begin(), components_.end());
    for (auto& h : list)
        if (Component* c = h.get(); c && c->awoken_ && c->isActiveAndEnabled())
            c->onApplicationPause(paused);
}

// ---------------------------------------------------------------- loading

void Scene::load(Builder builder) {
    builder_ = std::move(builder);
    loading_ = true;
    time_.timeSinceLevelLoad = 0;
    builder_(*this);
    loading_ = false;
    // All awakes and enables (creation order), then all starts, before the first frame.
    std::vector<Component*> queue;
    queue.swap(loadQueue_);
    for (Component* c : queue)
        if (!c->destroyed_ && c->owner_->activeInHierarchy_) awakeAndEnable(c);
    runPendingStarts();
    // What the starts opened and sized is laid out now: a frame drawn before the first step
    // (a window presents one as soon as it opens) shows the scene in place.
    runLayout();
}

void Scene::doReload() {
    // Cleared first, so a reload asked for by a hook or the builder is kept for the end of the
    // next step.
    reloadRequested_ = false;
    for (GameObject* r : std::vector<GameObject*>(roots_))
        if (!r->persistent_) destroy(r);
    flushDestroyed();
    events_.reset();
    if (builder_) {
        Builder b = builder_;
        load(std::move(b));
    }
}

// ---------------------------------------------------------------- frame

void Scene::step(float unscaledDt) {
    // (1) clock and platform events
    time_.unscaledDeltaTime = unscaledDt;
    // At timeScale 0.5 a step of 0.02 s moves game time by 0.01 s. At 0, updates still run with a
    // delta of 0, while game-time waits and invokes stand still.
    time_.deltaTime = unscaledDt * time_.timeScale;
    time_.unscaledTime += unscaledDt;
    time_.time += time_.deltaTime;
    time_.timeSinceLevelLoad += time_.deltaTime;
    ++time_.frameCount;
    audio_.advance(unscaledDt);
    dispatchInput();
    // (2) pending starts
    runPendingStarts();
    // (3) updates, in scene order
    runUpdates();
    // (4) routines, then invokes
    runRoutines();
    runInvokes();
    // (5) tweens
    runTweens(time_.deltaTime, unscaledDt);
    // (6) destruction and reload
    flushDestroyed();
    if (reloadRequested_) doReload();
    // (7) layout
    runLayout();
}

void Scene::dispatchInput() {
    backThisFrame_ = false;
    while (!input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        switch (e.kind) {
            case InputEvent::Down: events_.pointerDown(e.pos); break;
            case InputEvent::Move: events_.pointerMove(e.pos); break;
            case InputEvent::Up: events_.pointerUp(e.pos); break;
            case InputEvent::Scroll: events_.pointerScroll(e.pos, e.notches); break;
            case InputEvent::Back:
                // A copy: the taker may remove itself while it runs.
                // Then a press in progress may let go (a kite in the hand goes home).
                if (auto taker = backKeyTaker_; !taker || !taker())
                    if (!events_.cancelPress()) backThisFrame_ = true;
                break;
        }
    }
}

// Called from both enable and runPendingStarts; whichever finds the last condition met does the
// insert. With orders 2, 5 and 9 listed, 7 goes before 9.
void Scene::refreshUpdateEntry(Component* c) {
    if (c->inUpdateList_ || !c->hasUpdate_ || !c->started_ || !c->enabledCalled_ || c->destroyed_)
        return;
    auto at = std::lower_bound(updateList_.begin(), updateList_.end(), c->sceneOrder_,
                               [](Component* e, uint64_t order) { return e->sceneOrder_ < order; });
    updateList_.insert(at, c);
    c->inUpdateList_ = true;
    ++updateListVersion_;
}

void Scene::dropUpdateEntry(Component* c) {
    if (!c->inUpdateList_) return;
    auto at = std::lower_bound(updateList_.begin(), updateList_.end(), c->sceneOrder_,
                               [](Component* e, uint64_t order) { return e->sceneOrder_ < order; });
    if (at != updateList_.end() && *at == c) updateList_.erase(at);
    c->inUpdateList_ = false;
    ++updateListVersion_;
}

void Scene::runUpdates() {
    // The same walk as over every component in creation order, checking each when reached: an
    // update may enable, disable or destroy others, so after a change the walk finds its place
    // again by scene order. Components made during the walk wait for their start.
    const uint64_t last = componentSerial_;
    uint64_t reached = 0;
    uint64_t version = updateListVersion_;
    size_t i = 0;
    for (;;) {
        if (version != updateListVersion_) {
            version = updateListVersion_;
            // With orders 2, 5 and 9 listed and 5 just reached, dropping 2 leaves 9 at index 1
            // while i is 2; searching for the first order above 5 finds it again. A component
            // inserted below the reached order waits for the next frame.
            i = static_cast<size_t>(
                std::upper_bound(updateList_.begin(), updateList_.end(), reached,
                                 [](uint64_t order, Component* e) { return order < e->sceneOrder_; }) -
                updateList_.begin());
        }
        if (i >= updateList_.size()) break;
        Component* c = updateList_[i++];
        if (c->sceneOrder_ > last) break;
        reached = c->sceneOrder_;
        if (c->destroyed_ || !c->started_ || !c->enabledCalled_ || !c->owner_->activeInHierarchy_)
            continue;
        c->update(time_.deltaTime);
        if (!c->hasUpdate_) dropUpdateEntry(c);  // it had none: not called again
    }
}

void Scene::runPendingStarts() {
    // A start may enable other components, which append to this list; the index loop starts them
    // in the same pass and survives the vector moving.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c->destroyed_ || c->started_) continue;
        if (!c->enabledCalled_ || !c->owner_->activeInHierarchy_) continue;  // waits
        c->started_ = true;
        // Listed before start runs, so a start that disables its own component takes it off again.
        // In a step, the first update then follows in the same frame.
        refreshUpdateEntry(c);
        c->start();
    }
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                        [](Component* c) { return c->started_ || c->destroyed_; }),
                         pendingStarts_.end());
}

// ---------------------------------------------------------------- routines

RoutineHandle Scene::startRoutine(Component* owner, Routine r) {
    // From here the scene owns the coroutine: it is destroyed at once when refused, otherwise by
    // collectGarbageRoutines or the scene's destructor. A disabled component on an active object
    // may still start one.
    auto h = r.release();
    if (!h) return {};
    if (!owner || owner->destroyed_ || !owner->owner_->activeInHierarchy_) {
        // Like a phone engine: a routine cannot start on an inactive object.
        ++refusedRoutines_;
        h.destroy();
        return {};
    }
    auto st = h.promise().state;
    st->handle = h;
    st->scene = this;
    st->ownerId = owner->instanceId();
    st->ownerGen = owner->generation();
    st->serial = ++routineSerial_;
    routines_.push_back(st);
    resume(st);
    return {st};
}

// An awaiter reached during the resume sets the next wait. The running flag keeps
// collectGarbageRoutines from destroying a frame that is still executing.
void Scene::resume(const std::shared_ptr<detail::RoutineState>& st) {
    st->wait = detail::RoutineState::Wait::None;
    st->running = true;
    st->handle.resume();
    st->running = false;
}

void Scene::stopRoutine(const RoutineHandle& h) {
    // Just a mark: a routine that stops itself runs on to its next wait and is not resumed after
    // it. A handle whose state is gone does nothing.
    if (auto st = h.state.lock()) st->cancelled = true;
}

void Scene::stopRoutinesOf(const Component* owner) {
    for (auto& st : routines_)
        if (st->ownerId == owner->instanceId() && st->ownerGen == owner->generation())
            st->cancelled = true;
}

void Scene::runRoutines() {
    using W = detail::RoutineState::Wait;
    // Routines started during this pass already ran their first segment.
    size_t n = routines_.size();
    // Most routines wait, frame after frame: only one that is due is held (a resumed routine may
    // start others, which moves the list), and the list is swept only when one has ended.
    bool ended = false;
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineState* st = routines_[i].get();
        if (st->done || st->cancelled) {
            ended = ended || !st->running;
            continue;
        }
        if (st->running) continue;
        if (time_.frameCount <= st->frame) continue;  // never resumes in the frame it waited
        bool due = false;
        switch (st->wait) {
            case W::GameTime: due = time_.time + kTimeEps >= st->target; break;
            case W::RealTime: due = time_.unscaledTime + kTimeEps >= st->target; break;
            case W::NextFrame: due = true; break;
            case W::Until: due = st->predicate && st->predicate(); break;
            case W::None: due = false; break;
        }
        if (due && !st->cancelled) {
            std::shared_ptr<detail::RoutineState> held = routines_[i];
            resume(held);
            ended = ended || held->done || held->cancelled;
        }
    }
    // Routines added during the pass lie beyond n and were not looked at; one may have ended in
    // its first segment, so growth also calls for a sweep.
    if (ended || routines_.size() > n) collectGarbageRoutines();
}

void Scene::collectGarbageRoutines() {
    auto finished = [](const std::shared_ptr<detail::RoutineState>& st) {
        if (st->running || !(st->done || st->cancelled)) return false;
        st->handle.destroy();
        st->handle = {};
        st->predicate = nullptr;
        return true;
    };
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), finished), routines_.end());
}

// Runs the child as a routine of its own under the parent's owner, so stopRoutinesOf ends both.
// Returning false lets the parent go on without a pause, as when the child finished in its first
// segment.
bool Routine::ChildAwaiter::await_suspend(co::coroutine_handle<promise_type> parent) {
    auto ps = parent.promise().state;
    Scene* scene = ps->scene;
    auto* owner = static_cast<Component*>(detail::lookupObject(ps->ownerId, ps->ownerGen));
    if (!scene || !owner) {
        child.destroy();
        return false;
    }
    scene->startRoutine(owner, Routine(child));
    if (childState->done) return false;
    auto cs = childState;
    ps->wait = detail::RoutineState::Wait::Until;
    ps->frame = scene->time().frameCount - 1;  // may go on in this very frame's pass
    // A cancelled child counts as finished, or the parent would wait for good. The child stands
    // after its parent in routines_, so when it ends in a pass the parent goes on in the next one.
    ps->predicate = [cs] { return cs->done || cs->cancelled; };
    return true;
}

namespace detail {
void WaitAwaiter::await_suspend(co::coroutine_handle<Routine::promise_type> h) {
    auto& st = *h.promise().state;
    const Time& t = st.scene->time();
    st.wait = kind;
    // Keeping the frame makes even a wait of 0 seconds give up the rest of this frame. At game
    // time 3.0, a wait of 0.5 gets the target 3.5.
    st.frame = t.frameCount;
    st.target = kind == RoutineState::Wait::RealTime ? t.unscaledTime + seconds : t.time + seconds;
}
void UntilAwaiter::await_suspend(co::coroutine_handle<Routine::promise_type> h) {
    auto& st = *h.promise().state;
    st.wait = RoutineState::Wait::Until;
    st.frame = st.scene->time().frameCount;
    st.predicate = std::move(predicate);
}
}  // namespace detail

// ---------------------------------------------------------------- invokes

InvokeHandle Scene::invoke(Component* owner, double delay, double rate, std::function<void()> fn) {
    // Due on the game clock, with a negative delay taken as 0. A rate of 0 or less makes it a
    // single call.
    InvokeEntry e{++invokeSerial_, owner->instanceId(), owner->generation(),
                  time_.time + std::max(0.0, delay), rate, std::move(fn)};
    invokes_.push_back(std::move(e));
    return {invokeSerial_};
}

void Scene::cancelInvoke(InvokeHandle h) {
    for (auto& e : invokes_)
        if (e.id == h.id) e.cancelled = true;
}

void Scene::cancelInvokesOf(const Component* owner) {
    for (auto& e : invokes_)
        if (e.ownerId == owner->instanceId() && e.ownerGen == owner->generation())
            e.cancelled = true;
}

// A single call is marked cancelled before it runs, so from inside it this no longer counts it; a
// repeating one still counts.
bool Scene::hasInvokes(const Component* owner) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.ownerId == owner->instanceId() && e.ownerGen == owner->generation())
            return true;
    return false;
}

void Scene::runInvokes() {
    // Fire every due call in time order; a repeating call that fell behind catches up.
    for (int guard = 0; guard < 100000; ++guard) {
        // The earliest due time wins, then the lower id. At time 2.2, a call due at 1.0 with rate
        // 0.5 fires for 1.0, 1.5 and 2.0 and is left due at 2.5. If the guard runs out, what is
        // still due waits for the next frame.
        InvokeEntry* next = nullptr;
        for (auto& e : invokes_)
            if (!e.cancelled && e.due <= time_.time + kTimeEps &&
                (!next || e.due < next->due || (e.due == next->due && e.id < next->id)))
                next = &e;
        if (!next) break;
        // Only the owner's existence is tested, so calls also fire for a disabled component or an
        // inactive object.
        if (!detail::lookupObject(next->ownerId, next->ownerGen)) {
            next->cancelled = true;
            continue;
        }
        std::function<void()> fn = next->fn;  // the list may grow while it runs
        // The entry is updated before fn runs, since next may dangle once fn adds an invoke.
        // Adding the rate to the old due time, not to the clock, keeps late frames from shifting
        // the rhythm.
        if (next->rate > 0)
            next->due += next->rate;
        else
            next->cancelled = true;
        fn();
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

// ---------------------------------------------------------------- tweens and layout

void Scene::registerTween(Tween* t) {
    if (std::find(tweens_.begin(), tweens_.end(), t) == tweens_.end()) tweens_.push_back(t);
}

void Scene::unregisterTween(Tween* t) {
    tweens_.erase(std::remove(tweens_.begin(), tweens_.end(), t), tweens_.end());
}

void Scene::runTweens(float dt, float unscaledDt) {
    std::vector<Handle<Tween>> list(tweens_.begin(), tweens_.end());
    for (auto& h : list)
        if (Tween* t = h.get(); t && t->isActiveAndEnabled()) t->tweenStep(dt, unscaledDt);
}

void Scene::markLayoutDirty(LayoutGroup* g) {
    // Held by handle, so a group destroyed before the layout pass is skipped there.
    Handle<LayoutGroup> h(g);
    if (std::find(dirtyLayouts_.begin(), dirtyLayouts_.end(), h) == dirtyLayouts_.end())
        dirtyLayouts_.push_back(h);
}

void Scene::runLayout() {
    // Nested groups may dirty each other; a few rounds settle any sane tree.
    for (int round = 0; round < 4 && !dirtyLayouts_.empty(); ++round) {
        std::vector<Handle<LayoutGroup>> list;
        // Groups marked during a rebuild land in the emptied list and get the next round; what is
        // left after four rounds stays for the next runLayout.
        list.swap(dirtyLayouts_);
        for (auto& h : list)
            if (LayoutGroup* g = h.get(); g && g->isActiveAndEnabled()) g->rebuild();
    }
}

}  // namespace engine
