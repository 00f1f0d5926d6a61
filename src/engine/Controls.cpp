/*
 * Turns pointer events into clicks, with a shrunken scale while pressed and a tint while not
 * interactable. Both looks save the original value on entry and restore it on leaving, so each
 * must be entered only once. Toggle adds a value that flips on a pointer click.
 */
#include "engine/Controls.h"

namespace engine {

bool Button::isInteractable() const {
    if (!interactable_) return false;
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

void Button::setInteractable(bool on) {
    // Without this return, a second switch-off would save the tinted colour as the resting one.
    if (interactable_ == on) return;
    interactable_ = on;
    Graphic* g = gameObject()->getComponent<Graphic>();
    if (!g) return;
    if (!on) {
        restColor_ = g->color;
        g->color = {restColor_.r * disabledColor.r, restColor_.g * disabledColor.g,
                    restColor_.b * disabledColor.b, restColor_.a * disabledColor.a};
    } else {
        g->color = restColor_;
    }
}

void Button::click() {
    if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

void Button::setPressed(bool p) {
    // Up, exit and disable may all follow one press; just the first restores the scale. Pressing
    // twice would save 0.94 as the rest scale and shrink to about 0.88.
    if (pressed_ == p) return;
    pressed_ = p;
    if (p) {
        restScale_ = rect().localScale;
        rect().localScale = restScale_ * pressedScale;
    } else {
        rect().localScale = restScale_;
    }
}

void Button::onPointerDown(PointerEvent&) {
    if (isInteractable()) setPressed(true);
}
void Button::onPointerUp(PointerEvent&) { setPressed(false); }
void Button::onPointerExit(PointerEvent&) { setPressed(false); }
void Button::onDisable() { setPressed(false); }
void Button::onPointerClick(PointerEvent&) { click(); }

void Toggle::awake() {
    if (GameObject* g = graphic.get()) g->setActive(isOn_);
}

void Toggle::setIsOn(bool on, bool notify) {
    // Done even when the value is unchanged, so the mark cannot drift from it.
    if (GameObject* g = graphic.get()) g->setActive(on);
    if (isOn_ == on) return;
    isOn_ = on;
    if (notify) onValueChanged.invoke(on);
}

void Toggle::onPointerClick(PointerEvent&) {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
    onClick.invoke();
}

}  // namespace engine
