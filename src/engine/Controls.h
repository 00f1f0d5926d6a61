#pragma once
#include "engine/Event.h"
#include "engine/Graphic.h"
#include "engine/Pointer.h"

namespace engine {

// A clickable control. Needs a Graphic on its object (or a child) to catch the pointer.
// While pressed it shrinks a little, as players expect of a phone button; while it cannot be
// pressed its picture takes `disabledColor`, so a player sees it is closed.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerExitHandler {
public:
    Event<> onClick;
    float pressedScale = 0.94f;
    // Multiplies the colour of the Graphic on the button's object while it is not interactable;
    // white leaves the picture as it is.
    Color disabledColor = Color::white();

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);

    // Interactable and not inside a non-interactable CanvasGroup.
    bool isInteractable() const;
    // Calls the listeners as a click would (used by keyboard shortcuts and tests).
    void click();

    void onPointerDown(PointerEvent& e) override;
    void onPointerUp(PointerEvent& e) override;
    void onPointerClick(PointerEvent& e) override;
    void onPointerExit(PointerEvent& e) override;
    void onDisable() override;

    bool pressed() const { return pressed_; }

private:
    void setPressed(bool p);
    bool pressed_ = false;
    Vec2 restScale_{1, 1};
    bool interactable_ = true;
    Color restColor_;  // the picture's own colour, kept while it shows disabledColor
};

// An on/off control: a click flips isOn; `graphic` (the check mark) is shown while on.
class Toggle : public Button {
public:
    Event<bool> onValueChanged;
    Handle<GameObject> graphic;

    bool isOn() const { return isOn_; }
    // Sets the value; listeners hear of it only when `notify` and the value changed.
    void setIsOn(bool on, bool notify = true);
    void onPointerClick(PointerEvent& e) override;
    void awake() override;

private:
    bool isOn_ = false;
};

}  // namespace engine
