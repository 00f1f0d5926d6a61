#pragma once
#include <functional>

#include "engine/Component.h"

namespace engine {

// A tween animates one property of its object from `from` to `to` over `duration` seconds,
// after `delay`. Enabling the component switches it on; it switches itself off when finished
// (Once), or loops / ping-pongs. resetToBeginning() puts it back to the start;
// playForward() restarts it and switches it on.
class Tween : public Component {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutBounce };

    float duration = 0.3f;
    float delay = 0;
    Style style = Style::Once;
    Ease ease = Ease::Linear;
    bool ignoreTimeScale = false;
    std::function<void()> onFinished;

    void resetToBeginning();
    void playForward();
    // Jumps to the end value.
    void finish();
    float progress() const { return factor_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // Called by the scene in the tween phase of the frame.
    void tweenStep(float dt, float unscaledDt);

protected:
    virtual void apply(float t) = 0;  // t in [0, 1] after easing

private:
    float eased(float t) const;
    float elapsed_ = 0;
    float factor_ = 0;
    bool registered_ = false;
};

class TweenScale : public Tween {
public:
    Vec2 from{1, 1}, to{1, 1};

protected:
    void apply(float t) override { rect().localScale = lerp(from, to, t); }
};

class TweenPosition : public Tween {
public:
    Vec2 from, to;  // anchoredPosition

protected:
    void apply(float t) override { rect().anchoredPosition = lerp(from, to, t); }
};

class TweenRotation : public Tween {
public:
    float from = 0, to = 0;  // degrees

protected:
    void apply(float t) override { rect().rotation = lerp(from, to, t); }
};

// Animates a CanvasGroup's alpha when the object has one, otherwise its Graphic's colour alpha.
class TweenAlpha : public Tween {
public:
    float from = 1, to = 1;

protected:
    void apply(float t) override;
};

}  // namespace engine
