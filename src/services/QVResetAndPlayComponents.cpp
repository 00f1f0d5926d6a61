/*
 * Restarts four lists of tweens within one call, when the object is enabled.
 */
#include "services/QVResetAndPlayComponents.h"

namespace Quorvane {

namespace {
template <class T>
void replay(const std::vector<engine::Handle<T>>& list) {
    for (const auto& h : list)
        if (T* t = h.get()) {
            // Rewinding comes first, so a tween that had already run to its end plays again in
            // full.
            t->resetToBeginning();
            t->playForward();
        }
}
}  // namespace

void QVResetAndPlayComponents::onEnable() {
    replay(tweenScaleComponents);
    replay(tweenPositionComponents);
    replay(tweenRotationComponents);
    replay(tweenAlphaComponents);
}

}  // namespace Quorvane
