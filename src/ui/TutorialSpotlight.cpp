/*
 * Merges the bounds of the live targets into one padded canvas rectangle and lays out the dim
 * pieces, focus, card and hand from it. The same pass runs on enabling and on every update, and
 * keeps no state between passes. Without a live target it returns early, leaving card and hand as
 * they were.
 */
#include "ui/TutorialSpotlight.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

namespace Zephyra {

namespace {

// Places `o` over the canvas rectangle r (the panel fills the canvas).
void cover(const engine::Handle<engine::GameObject>& h, engine::Rect r) {
    engine::GameObject* o = h.get();
    if (!o) return;
    // A target wholly outside the canvas gives a negative size: on a canvas 1000 high, a hole from
    // 1086 is cut off at 1000, and its height of -86 becomes 0.
    o->rect().place({0, 0}, {r.x, r.y}, {std::max(0.0f, r.w), std::max(0.0f, r.h)}, {0, 0});
}

}  // namespace

void TutorialSpotlight::onEnable() {
    place();
}

void TutorialSpotlight::update(float) {
    place();
}

void TutorialSpotlight::place() {
    const engine::Vec2 canvas = scene().canvasSize();
    std::vector<engine::GameObject*> objects =
        targets ? targets() : std::vector<engine::GameObject*>{};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (engine::GameObject* o : objects) {
        if (!o) continue;
        const engine::Rect b = o->rect().canvasBounds();
        // The first live target seeds the bounds; merging it with the initial zeros would stretch
        // the hole to the canvas origin.
        if (!any) {
            x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
            any = true;
        } else {
            x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
            x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
        }
    }
    if (!any) {
        // No hole: one piece dims everything.
        cover(top, {0, 0, canvas.x, canvas.y});
        cover(bottom, {0, canvas.y, 0, 0});
        cover(left, {0, 0, 0, 0});
        cover(right, {0, 0, 0, 0});
        cover(focus, {canvas.x * 0.5f, canvas.y * 0.5f, 0, 0});
        return;
    }
    x0 = std::max(0.0f, x0 - padding), y0 = std::max(0.0f, y0 - padding);
    x1 = std::min(canvas.x, x1 + padding), y1 = std::min(canvas.y, y1 + padding);
    // Top and bottom take the full width, left and right only the hole's height, so the pieces
    // don't overlap.
    cover(top, {0, 0, canvas.x, y0});
    cover(bottom, {0, y1, canvas.x, canvas.y - y1});
    cover(left, {0, y0, x0, y1 - y0});
    cover(right, {x1, y0, canvas.x - x1, y1 - y0});
    cover(focus, {x0, y0, x1 - x0, y1 - y0});

    if (engine::GameObject* c = card.get()) {
        // Above the hole when it sits low on the screen, below it otherwise.
        const float h = c->rect().size().y;
        const bool above = (y0 + y1) * 0.5f > canvas.y * 0.5f;
        // A hole from 1500 to 1700 on a canvas 2000 high puts a 300 high card at 1500 - 70 - 300 =
        // 1130.
        float y = above ? y0 - cardGap - h : y1 + cardGap;
        y = std::clamp(y, 20.0f, canvas.y - h - 20);
        c->rect().place({0.5f, 0}, {0, y + h * 0.5f}, c->rect().size());
    }

    engine::GameObject* hand = dragHand.get();
    if (hand && objects.size() >= 2 && objects[0] && objects[1]) {
        // Out and back along the drag, resting a moment on the target.
        const engine::Vec2 from = objects[0]->rect().canvasCenter();
        const engine::Vec2 to = objects[1]->rect().canvasCenter();
        const double t = std::fmod(scene().time().unscaledTime, kDragSeconds) / kDragSeconds;
        // The glide takes the first 70% of the cycle, 1.12 of 1.6 seconds; at 0.8 seconds k is
        // about 0.71 and eased about 0.80.
        const float k = static_cast<float>(std::min(1.0, t / 0.7));
        const float eased = k * k * (3 - 2 * k);
        const engine::Vec2 at = engine::lerp(from, to, eased);
        // The fingertip is the picture's top left corner.
        const engine::Vec2 size = hand->rect().size();
        hand->rect().place({0, 0}, at + size * 0.5f - engine::Vec2{18, 18}, size);
    }
}

}  // namespace Zephyra
