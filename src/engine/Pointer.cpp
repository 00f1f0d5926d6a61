/*
 * Hit tests the scene tree and turns pointer positions into calls on the handler interfaces that
 * components implement. A press stores its targets in ev_ and clickTarget_; moves and the release
 * work from those, while hover follows a new hit test each time. pointerUp, cancelPress and reset
 * end a press, after which moves only update hover. Targets are kept as handles, so an object
 * destroyed by a handler resolves to null.
 */
#include "engine/Pointer.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"

namespace engine {
namespace {

// `parentToCanvas` and `parentRect` are the parent's (the canvas's for a root): handed down the
// tree so no object climbs back to the root to place itself.
void raycastTree(GameObject* o, Vec2 p, GameObject*& best, const Affine& parentToCanvas,
                 const Rect& parentRect) {
    if (!o->activeInHierarchy()) return;
    // Drops the whole subtree, including nested groups that do block.
    if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts) return;
    const RectTransform& rt = o->rect();
    const Affine toCanvas = parentToCanvas * rt.localToParentIn(parentRect);
    const Rect own = rt.localRectIn(parentRect);
    bool inside = own.contains(toCanvas.inverse().apply(p));
    // Only the first drawable of an object is asked; objects carry one.
    if (Graphic* gr = o->graphic(); gr && gr->enabled() && gr->raycastTarget && inside) best = o;
    if (auto* m = o->getComponent<RectMask>(); m && m->enabled() && !inside) return;
    // Children come after their parent and later siblings last, each hit replacing best, so the
    // last one in the walk is the topmost.
    for (GameObject* c : o->children()) raycastTree(c, p, best, toCanvas, own);
}

template <class I>
I* handlerOn(GameObject* o) {
    for (auto& c : o->components())
        if (auto* h = dynamic_cast<I*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

// First object from `o` up through its parents that handles I.
template <class I>
GameObject* handlerObject(GameObject* o) {
    for (; o; o = o->parent())
        if (handlerOn<I>(o)) return o;
    return nullptr;
}

template <class I, class F>
void send(GameObject* o, F&& f) {
    if (!o) return;
    Handle<GameObject> h(o);
    // Copy: handlers may add or remove components.
    std::vector<Handle<Component>> list;
    for (auto& c : o->components()) list.emplace_back(c.get());
    for (auto& ch : list) {
        Component* c = ch.get();
        // Checked before every call, since an earlier handler may have destroyed the object or
        // disabled this component.
        if (!c || !h || !c->isActiveAndEnabled()) continue;
        if (auto* i = dynamic_cast<I*>(c)) f(*i);
    }
}

}  // namespace

GameObject* EventSystem::raycast(Vec2 p) const {
    GameObject* best = nullptr;
    const Vec2 canvas = scene_.canvasSize();
    const Rect canvasRect{0, 0, canvas.x, canvas.y};
    for (GameObject* r : scene_.roots()) raycastTree(r, p, best, Affine{}, canvasRect);
    return best;
}

void EventSystem::reset() {
    // Nobody hears an up or an exit; objects still under the pointer get a new enter at the next
    // hover update.
    ev_ = PointerEvent{};
    held_ = false;
    clickTarget_.reset();
    hovered_.clear();
}

bool EventSystem::cancelPress() {
    if (!held_) return false;
    GameObject* handler = handlerObject<ICancelHandler>(ev_.dragging ? ev_.pointerDrag.get()
                                                                     : ev_.pointerPress.get());
    if (!handler) return false;
    PointerEvent e = ev_;
    // What the pointer hovers stays: exits and enters go on as the finger moves.
    held_ = false;
    ev_.dragging = false;
    ev_.pointerPress.reset();
    ev_.pointerDrag.reset();
    clickTarget_.reset();
    send<ICancelHandler>(handler, [&](ICancelHandler& x) { x.onCancel(e); });
    return true;
}

void EventSystem::updateHover(GameObject* hit) {
    // Going from child A to its sibling B under P, A hears the exit and B the enter; P is in both
    // chains and hears nothing.
    std::vector<Handle<GameObject>> chain;
    for (GameObject* o = hit; o; o = o->parent()) chain.emplace_back(o);
    ev_.pointerEnter = Handle<GameObject>(hit);
    auto contains = [](const std::vector<Handle<GameObject>>& v, const Handle<GameObject>& h) {
        return std::find(v.begin(), v.end(), h) != v.end();
    };
    // Exits deepest first, then enters deepest first, for the objects that changed.
    std::vector<Handle<GameObject>> old;
    old.swap(hovered_);
    for (auto& h : old)
        if (!contains(chain, h))
            send<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.onPointerExit(ev_); });
    for (auto& h : chain)
        if (!contains(old, h))
            send<IPointerEnterHandler>(h.get(),
                                       [&](IPointerEnterHandler& x) { x.onPointerEnter(ev_); });
    hovered_ = std::move(chain);
}

void EventSystem::pointerDown(Vec2 p) {
    // A second press without a release first ends the earlier one at its last position, so its
    // handlers still hear the up.
    if (held_) pointerUp(ev_.position);
    ev_.delta = p - ev_.position;
    ev_.position = p;
    ev_.pressPosition = p;
    ev_.dragging = false;
    held_ = true;
    GameObject* hit = raycast(p);
    updateHover(hit);
    GameObject* press = handlerObject<IPointerDownHandler>(hit);
    GameObject* click = handlerObject<IPointerClickHandler>(hit);
    ev_.pointerPress = Handle<GameObject>(press ? press : click);
    clickTarget_ = Handle<GameObject>(click);
    GameObject* drag = handlerObject<IDragHandler>(hit);
    if (!drag) drag = handlerObject<IBeginDragHandler>(hit);
    ev_.pointerDrag = Handle<GameObject>(drag);
    send<IPointerDownHandler>(press, [&](IPointerDownHandler& x) { x.onPointerDown(ev_); });
}

void EventSystem::pointerMove(Vec2 p) {
    ev_.delta = p - ev_.position;
    ev_.position = p;
    updateHover(raycast(p));
    if (!held_) return;
    GameObject* drag = ev_.pointerDrag.get();
    // Without a drag target dragging stays false, so a release far away can still be a click if it
    // lands on the same click object.
    if (!drag) return;
    // Measured from the press point, not the last move: pressing at (0, 0) and moving to (6, 8)
    // covers 10 and begins a drag at the default threshold.
    if (!ev_.dragging && distance(p, ev_.pressPosition) >= dragThreshold) {
        ev_.dragging = true;
        send<IBeginDragHandler>(drag, [&](IBeginDragHandler& x) { x.onBeginDrag(ev_); });
    }
    // Read again because onBeginDrag may have cancelled the press or destroyed the object.
    if (ev_.dragging)
        send<IDragHandler>(ev_.pointerDrag.get(), [&](IDragHandler& x) { x.onDrag(ev_); });
}

void EventSystem::pointerUp(Vec2 p) {
    if (!held_) return;
    ev_.delta = p - ev_.position;
    ev_.position = p;
    held_ = false;
    GameObject* hit = raycast(p);
    send<IPointerUpHandler>(ev_.pointerPress.get(), [&](IPointerUpHandler& x) { x.onPointerUp(ev_); });
    GameObject* click = handlerObject<IPointerClickHandler>(hit);
    // Press and release may hit different children, as long as both climb to the same click
    // handler.
    if (!ev_.dragging && click && Handle<GameObject>(click) == clickTarget_)
        send<IPointerClickHandler>(click, [&](IPointerClickHandler& x) { x.onPointerClick(ev_); });
    // Drop goes before end, while pointerDrag is still set, so the drop target can see what was
    // dragged.
    if (ev_.dragging) {
        send<IDropHandler>(handlerObject<IDropHandler>(hit),
                           [&](IDropHandler& x) { x.onDrop(ev_); });
        send<IEndDragHandler>(ev_.pointerDrag.get(), [&](IEndDragHandler& x) { x.onEndDrag(ev_); });
    }
    ev_.dragging = false;
    ev_.pointerPress.reset();
    ev_.pointerDrag.reset();
    clickTarget_.reset();
    // Tests again because the handlers above may have moved, hidden or removed objects.
    updateHover(raycast(p));
}

void EventSystem::pointerScroll(Vec2 p, Vec2 notches) {
    ev_.scrollDelta = notches;
    GameObject* target = handlerObject<IScrollHandler>(raycast(p));
    send<IScrollHandler>(target, [&](IScrollHandler& x) { x.onScroll(ev_); });
    // Cleared so later events carry no old wheel turn.
    ev_.scrollDelta = {};
}

}  // namespace engine
