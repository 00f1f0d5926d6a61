#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The content hangs from the viewport's top-left; its offset runs from 0 to maxOffset.
Vec2 ScrollView::maxOffset() const {
    GameObject* c = content.get();
    if (!c) return {};
    Vec2 view = gameObject()->rect().size(), sz = c->rect().size();
    return {std::max(0.0f, sz.x - view.x), std::max(0.0f, sz.y - view.y)};
}

void ScrollView::clampContent() {
    GameObject* c = content.get();
    if (!c) return;
    RectTransform& r = c->rect();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    Vec2 m = maxOffset();
    r.anchoredPosition.x = std::clamp(r.anchoredPosition.x, -m.x, 0.0f);
    r.anchoredPosition.y = std::clamp(r.anchoredPosition.y, -m.y, 0.0f);
}

float ScrollView::normalizedPosition() const {
    GameObject* c = content.get();
    Vec2 m = maxOffset();
    if (!c) return 1;
    if (vertical) return m.y > 0 ? 1 + c->rect().anchoredPosition.y / m.y : 1;
    return m.x > 0 ? 1 + c->rect().anchoredPosition.x / m.x : 1;
}

void ScrollView::setNormalizedPosition(float v) {
    GameObject* c = content.get();
    if (!c) return;
    Vec2 m = maxOffset();
    v = clamp01(v);
    if (vertical) c->rect().anchoredPosition.y = -(1 - v) * m.y;
    else c->rect().anchoredPosition.x = -(1 - v) * m.x;
    velocity_ = {};
    clampContent();
}

void ScrollView::onBeginDrag(PointerEvent& e) {
    dragging_ = true;
    lastPos_ = e.position;
    velocity_ = {};
}

void ScrollView::onDrag(PointerEvent& e) {
    GameObject* c = content.get();
    if (!c) return;
    Vec2 d = e.position - lastPos_;
    lastPos_ = e.position;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    c->rect().anchoredPosition += d;
    float dt = std::max(time().unscaledDeltaTime, 1e-3f);
    velocity_ = lerp(velocity_, d * (1.0f / dt), 0.5f);
    clampContent();
}

void ScrollView::onEndDrag(PointerEvent&) { dragging_ = false; }

void ScrollView::onScroll(PointerEvent& e) {
    GameObject* c = content.get();
    if (!c || dragging_) return;
    // A wheel rolled away from the player brings the top of the list back into view, so the
    // content moves down the screen; a wheel tilted right shows more on the right. A list that
    // scrolls only sideways takes the plain wheel too, as desktop lists do.
    Vec2 n = e.scrollDelta * scrollSensitivity;
    Vec2 d{-n.x, n.y};
    if (horizontal && !vertical && d.x == 0) d.x = d.y;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    velocity_ = {};
    c->rect().anchoredPosition += d;
    clampContent();
}

void ScrollView::update(float) {
    GameObject* c = content.get();
    if (!c || dragging_) return;
    float dt = time().unscaledDeltaTime;
    if (velocity_.length() < 1) {
        velocity_ = {};
        clampContent();
        return;
    }
    velocity_ = velocity_ * std::pow(decelerationRate, dt);
    c->rect().anchoredPosition += velocity_ * dt;
    clampContent();
}

}  // namespace engine
