/*
 * Turns anchors, pivot, sizeDelta and anchoredPosition into sizes, rectangles and transforms.
 * Nothing is cached: each query reads the current fields, and those not given a parent rectangle
 * climb to the root for it. The canvas conversions rest on localToCanvas() or its inverse, and
 * setSize and the position setters work back to sizeDelta or anchoredPosition, leaving the anchors
 * alone.
 */
#include "engine/RectTransform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Rect RectTransform::parentRect() const {
    // Recursive, as each parent's size may depend on its own parent. The result has its origin at
    // the parent's pivot, or at the canvas corner for a root.
    if (GameObject* p = owner_.parent()) return p->rect().localRect();
    Vec2 c = owner_.scene().canvasSize();
    return {0, 0, c.x, c.y};
}

Vec2 RectTransform::size() const {
    Rect pr = parentRect();
    // Anchors 0.25 to 0.75 in a parent 400 wide with sizeDelta.x = 20 give 200 + 20 = 220.
    return {(anchorMax.x - anchorMin.x) * pr.w + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * pr.h + sizeDelta.y};
}

void RectTransform::setSize(Vec2 s) {
    Rect pr = parentRect();
    sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * pr.w, s.y - (anchorMax.y - anchorMin.y) * pr.h};
}

Rect RectTransform::localRect() const { return localRectIn(parentRect()); }

Rect RectTransform::localRectIn(const Rect& pr) const {
    Vec2 s{(anchorMax.x - anchorMin.x) * pr.w + sizeDelta.x,
           (anchorMax.y - anchorMin.y) * pr.h + sizeDelta.y};
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::pivotIn(const Rect& pr) const {
    Vec2 amin{pr.x + anchorMin.x * pr.w, pr.y + anchorMin.y * pr.h};
    Vec2 amax{pr.x + anchorMax.x * pr.w, pr.y + anchorMax.y * pr.h};
    // The pivot also picks the point between the anchors: over a span from -200 to 200, pivot.x =
    // 0.25 gives -100, before anchoredPosition is added.
    return amin + (amax - amin) * pivot + anchoredPosition;
}

Vec2 RectTransform::localPosition() const { return pivotIn(parentRect()); }

Affine RectTransform::localToParentIn(const Rect& pr) const {
    return Affine::trs(pivotIn(pr), rotation, localScale);
}

void RectTransform::setLocalPosition(Vec2 p) { anchoredPosition += p - localPosition(); }

Affine RectTransform::localToParent() const { return localToParentIn(parentRect()); }

Affine RectTransform::localToCanvas() const {
    // Each ancestor's rectangle is worked out once, from the root down (asking each for its own
    // would climb to the root again at every level); the product is taken from this object up,
    // as it always was, so the result is the same to the bit.
    constexpr int kMaxDepth = 48;
    const RectTransform* chain[kMaxDepth];
    Rect parentRects[kMaxDepth];
    int n = 0;
    chain[n++] = this;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) {
        if (n == kMaxDepth) {  // deeper than any screen: the plain climb
            Affine m = localToParent();
            for (GameObject* q = owner_.parent(); q; q = q->parent())
                m = q->rect().localToParent() * m;
            return m;
        }
        chain[n++] = &p->rect();
    }
    Vec2 c = owner_.scene().canvasSize();
    parentRects[n - 1] = {0, 0, c.x, c.y};
    // Top down, since each rectangle needs the one above it.
    for (int i = n - 1; i > 0; --i) parentRects[i - 1] = chain[i]->localRectIn(parentRects[i]);
    Affine m = chain[0]->localToParentIn(parentRects[0]);
    for (int i = 1; i < n; ++i) m = chain[i]->localToParentIn(parentRects[i]) * m;
    return m;
}

Vec2 RectTransform::position() const { return localToCanvas().apply({0, 0}); }

void RectTransform::setPosition(Vec2 canvasPoint) {
    // A root's parent space is the canvas itself, hence the identity.
    Affine parentToCanvas = owner_.parent() ? owner_.parent()->rect().localToCanvas() : Affine{};
    setLocalPosition(parentToCanvas.inverse().apply(canvasPoint));
}

Vec2 RectTransform::canvasToLocal(Vec2 canvasPoint) const {
    return localToCanvas().inverse().apply(canvasPoint);
}

Vec2 RectTransform::canvasCenter() const { return localToCanvas().apply(localRect().center()); }

Rect RectTransform::canvasBounds() const {
    Affine m = localToCanvas();
    Rect r = localRect();
    // All four corners are needed once there is a turn: 100 by 40 turned 90 degrees has bounds 40
    // by 100.
    Vec2 pts[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                   m.apply({r.x + r.w, r.y + r.h})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (Vec2 p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsCanvasPoint(Vec2 p) const {
    return localRect().contains(canvasToLocal(p));
}

void RectTransform::stretchToParent(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // An inset of 10 in a parent 400 wide gives 400 - 20 = 380, centred, so 10 stays free on each
    // side.
    sizeDelta = {-2 * inset, -2 * inset};
    anchoredPosition = {0, 0};
}

void RectTransform::place(Vec2 anchor, Vec2 anchoredPos, Vec2 sz, Vec2 pv) {
    // With both anchors on one point the span is 0 and sz is the size, whatever the parent's.
    anchorMin = anchorMax = anchor;
    anchoredPosition = anchoredPos;
    sizeDelta = sz;
    pivot = pv;
}

}  // namespace engine
