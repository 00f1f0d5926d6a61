#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Scene;

struct PointerEvent {
    Vec2 position;       // canvas space
    Vec2 delta;          // since the last event
    Vec2 pressPosition;  // where the press began
    Handle<GameObject> pointerPress;  // object that took the press
    Handle<GameObject> pointerDrag;   // object being dragged
    Handle<GameObject> pointerEnter;  // topmost object under the pointer
    bool dragging = false;
    // Wheel notches of the latest scroll: y > 0 rolls away from the player (towards the top of
    // a list), x > 0 to the right.
    Vec2 scrollDelta;
};

// A component implements the interfaces of the events it wants. Events go to the topmost
// object under the pointer that catches the pointer, then up its parents to the first object that
// has a handler for that event.
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void onPointerDown(PointerEvent& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void onPointerUp(PointerEvent& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void onPointerClick(PointerEvent& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void onBeginDrag(PointerEvent& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void onDrag(PointerEvent& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void onEndDrag(PointerEvent& e) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void onScroll(PointerEvent& e) = 0; };
struct IDropHandler { virtual ~IDropHandler() = default; virtual void onDrop(PointerEvent& e) = 0; };
// The back key while the pointer holds a press on the object (or drags it): the object lets go
// of what the press was doing. The press is forgotten first, so the rest of it (moves, the
// release) does nothing, and the key reaches nothing else.
struct ICancelHandler { virtual ~ICancelHandler() = default; virtual void onCancel(PointerEvent& e) = 0; };
// Enter and exit go to every object between the topmost hit and the common ancestor, also while
// something is being dragged (so drop targets see the pointer).
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void onPointerEnter(PointerEvent& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void onPointerExit(PointerEvent& e) = 0; };

// Turns pointer positions into events by hit testing the scene.
class EventSystem {
public:
    explicit EventSystem(Scene& scene) : scene_(scene) {}
    // A move of at least this many canvas units after a press begins a drag.
    float dragThreshold = 10;

    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    // A mouse wheel turned by `notches` with the pointer at `p`: goes to the first scroll
    // handler from the topmost object there up its parents.
    void pointerScroll(Vec2 p, Vec2 notches);

    // Topmost object under `p` that catches the pointer (null when none).
    GameObject* raycast(Vec2 p) const;
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return ev_.position; }
    bool dragging() const { return ev_.dragging; }
    const PointerEvent& current() const { return ev_; }
    // Forgets any press in progress (scene reload).
    void reset();
    // The back key: when the press in progress is on an object that handles ICancelHandler, the
    // press is forgotten, the object hears onCancel, and the answer is true (the key is used).
    bool cancelPress();

private:
    void updateHover(GameObject* hit);
    Scene& scene_;
    PointerEvent ev_;
    bool held_ = false;
    Handle<GameObject> clickTarget_;
    std::vector<Handle<GameObject>> hovered_;
};

}  // namespace engine
