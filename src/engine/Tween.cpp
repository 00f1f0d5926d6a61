/*
 * Turns elapsed time into a factor from 0 to 1 and hands its eased value to apply(), which writes
 * it to the object. Enabling a tween registers it with the scene, whose tween phase then calls
 * tweenStep(); that advances elapsed_, derives factor_ from it according to the style, and applies
 * it. A Once tween that reaches its end disables itself, which unregisters it again.
 */
#include "engine/Tween.h"

#include <cmath>

#include "engine/Graphic.h"
#include "engine/Scene.h"

namespace engine {

void Tween::onEnable() {
    scene().registerTween(this);
    registered_ = true;
    // Shown as it stands from the first drawn frame, not only from its first step: a dialog
    // that grows in must not flash at full size first.
    apply(eased(factor_));
}
void Tween::onDisable() {
    scene().unregisterTween(this);
    registered_ = false;
}
void Tween::onDestroy() {
    if (registered_) scene().unregisterTween(this);
    registered_ = false;
}

void Tween::resetToBeginning() {
    elapsed_ = 0;
    factor_ = 0;
    apply(eased(0));
}

void Tween::playForward() {
    resetToBeginning();
    setEnabled(true);
}

void Tween::finish() {
    factor_ = 1;
    apply(eased(1));
}

float Tween::eased(float t) const {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            // Passes 1 before it settles: t = 0.5 gives about 1.09, so the property briefly goes
            // beyond `to`.
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutBounce: {
            const float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
            if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

void Tween::tweenStep(float dt, float unscaledDt) {
    elapsed_ += ignoreTimeScale ? unscaledDt : dt;
    float t = elapsed_ - delay;
    if (t < 0) return;
    // Keeps the divisions and fmod below defined when duration is zero or negative.
    float d = duration > 0 ? duration : 1e-6f;
    bool finished = false;
    switch (style) {
        case Style::Once:
            factor_ = t >= d ? 1 : t / d;
            finished = t >= d;
            break;
        case Style::Loop: factor_ = std::fmod(t, d) / d; break;
        case Style::PingPong: {
            // With duration 2 and t = 3, u is 1.5 and factor_ is 0.5, halfway back.
            float u = std::fmod(t, 2 * d) / d;
            factor_ = u <= 1 ? u : 2 - u;
            break;
        }
    }
    apply(eased(factor_));
    if (finished) {
        // Switched off before the callback, so an onFinished that calls playForward() leaves the
        // tween running.
        setEnabled(false);
        if (onFinished) onFinished();
    }
}

void TweenAlpha::apply(float t) {
    float a = lerp(from, to, t);
    if (auto* g = gameObject()->getComponent<CanvasGroup>())
        g->alpha = a;
    else if (auto* gr = gameObject()->getComponent<Graphic>())
        gr->color.a = a;
}

}  // namespace engine
