/*
 * Each update turns the ad provider's loading state into a hold or release, and holding_ remembers
 * whether this component disabled the button.
 */
#include "services/VideoButtonWait.h"

#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "services/VideoAds.h"

namespace Zephyra {

void VideoButtonWait::hold(bool on) {
    if (on == holding_) return;
    auto* b = gameObject()->getComponent<engine::Button>();
    if (!b) return;
    if (on) {
        if (!b->interactable()) return;  // disabled for its own reason: not ours to give back
        b->setInteractable(false);
    } else {
        b->setInteractable(true);
    }
    // Reached only after a real change; the early returns leave holding_ as it was, so the next
    // update tries again.
    holding_ = on;
}

void VideoButtonWait::update(float) {
    VideoAds* ads = VideoAds::instance.get();
    hold(ads && ads->RewardVideoLoading());
}

void VideoButtonWait::onDisable() {
    hold(false);
}

}  // namespace Zephyra
