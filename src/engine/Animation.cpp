/*
 * Poses an object from the state being played: play() shows the first pose at once, and update()
 * moves the time on and poses again. An empty current_ means stopped.
 */
#include "engine/Animation.h"

namespace engine {

void AnimationPlayer::play(const std::string& name) {
    auto it = states.find(name);
    if (it == states.end()) {
        current_.clear();
        return;
    }
    current_ = name;
    elapsed_ = 0;
    if (it->second.pose) it->second.pose(*gameObject(), 0);
}

float AnimationPlayer::normalizedTime() const {
    auto it = states.find(current_);
    if (it == states.end() || it->second.length <= 0) return 0;
    return elapsed_ / it->second.length;
}

void AnimationPlayer::update(float dt) {
    if (current_.empty()) return;
    auto it = states.find(current_);
    if (it == states.end()) return;
    State& s = it->second;
    elapsed_ += ignoreTimeScale ? time().unscaledDeltaTime : dt;
    float len = s.length > 0 ? s.length : 1e-6f;
    if (s.loop) {
        while (elapsed_ >= len) elapsed_ -= len;
        if (s.pose) s.pose(*gameObject(), elapsed_ / len);
        return;
    }
    if (elapsed_ >= len) {
        if (s.pose) s.pose(*gameObject(), 1);
        // The name is copied and the player stopped before the callback, so onFinished can play()
        // the next state without having it cleared afterwards.
        std::string done = current_;
        current_.clear();
        if (onFinished) onFinished(done);
        return;
    }
    if (s.pose) s.pose(*gameObject(), elapsed_ / len);
}

}  // namespace engine
