#pragma once
#include <cstdint>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

struct Services;

// Identifies a pending invoke so it can be cancelled.
struct InvokeHandle {
    uint64_t id = 0;
};

// Behaviour attached to a GameObject. The hooks are called by the Scene in this order, never out
// of it: awake (once, when first active in the hierarchy), onEnable (after awake and on every later
// activation), start (once, before the first update), update (every frame while active and
// enabled), onDisable (on deactivation), onDestroy. onApplicationPause when the app goes to the
// background (true) or comes back (false).
class Component : public Object {
public:
    ~Component() override;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // Most components have no update: this one, reached only by a class that does not override
    // it, marks the component so the scene stops calling it (Scene keeps a list of the rest).
    virtual void update(float /*dt*/) { hasUpdate_ = false; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    GameObject* gameObject() const { return owner_; }
    RectTransform& rect() const { return owner_->rect(); }
    Scene& scene() const { return owner_->scene(); }
    const Time& time() const;
    Services& services() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

    // Starts a routine owned by this component; its body runs at once up to its first co_await.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(const RoutineHandle& h);
    void stopAllRoutines();

    // Calls `fn` after `delay` seconds of game time (once), or repeatedly every `rate` seconds.
    // Ended by cancelInvoke or by destroying the component.
    InvokeHandle invoke(float delay, std::function<void()> fn);
    InvokeHandle invokeRepeating(float delay, float rate, std::function<void()> fn);
    void cancelInvoke(InvokeHandle h);
    void cancelAllInvokes();
    bool isInvoking() const;

private:
    friend class Scene;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool hasUpdate_ = true;  // until the default update() is reached once
    bool inUpdateList_ = false;
    uint64_t sceneOrder_ = 0;  // creation order in the scene, from 1
};

}  // namespace engine
