/*
 * Forwards a component's requests for time, services, routines and timed calls to the scene of its
 * owner. owner_ starts null, so none of these may be used before the component is attached, for
 * example in a constructor.
 */
#include "engine/Component.h"

#include "engine/Scene.h"

namespace engine {

Component::~Component() = default;

const Time& Component::time() const { return owner_->scene().time(); }
Services& Component::services() const { return owner_->scene().services(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    scene().setComponentEnabled(this, e);
}

RoutineHandle Component::startRoutine(Routine r) { return scene().startRoutine(this, std::move(r)); }
void Component::stopRoutine(const RoutineHandle& h) { scene().stopRoutine(h); }
void Component::stopAllRoutines() { scene().stopRoutinesOf(this); }

InvokeHandle Component::invoke(float delay, std::function<void()> fn) {
    // The rate of -1 marks a call that runs once.
    return scene().invoke(this, delay, -1, std::move(fn));
}
InvokeHandle Component::invokeRepeating(float delay, float rate, std::function<void()> fn) {
    return scene().invoke(this, delay, rate, std::move(fn));
}
void Component::cancelInvoke(InvokeHandle h) { scene().cancelInvoke(h); }
// Cancels by owner, whereas cancelInvoke() goes by the handle alone.
void Component::cancelAllInvokes() { scene().cancelInvokesOf(this); }
bool Component::isInvoking() const { return scene().hasInvokes(this); }

}  // namespace engine
