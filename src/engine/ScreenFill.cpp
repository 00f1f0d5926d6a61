/*
 * Works out how far a picture must stretch, by moving its edges in canvas space and mapping them
 * back to local space.
 */
#include "engine/ScreenFill.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect extendToScreen(const Rect& local, const Affine& toCanvas, Vec2 canvasSize, const Rect& screen) {
    const Affine& t = toCanvas;
    // Only a positive scale plus an offset passes, so the divisions at the end are defined.
    if (t.b != 0 || t.c != 0 || !(t.a > 0) || !(t.d > 0)) return local;
    // Within a quarter of a unit: layouts put edges on whole units.
    constexpr float kOnEdge = 0.25f;
    float x0 = t.a * local.x + t.tx, x1 = t.a * (local.x + local.w) + t.tx;
    float y0 = t.d * local.y + t.ty, y1 = t.d * (local.y + local.h) + t.ty;
    bool moved = false;
    auto out = [&](float& v, float edge, float to) {
        if (std::fabs(v - edge) <= kOnEdge && to != edge) {
            v = to;
            moved = true;
        }
    };
    // A side only moves outwards: with screen.x at -100, an x0 of 0.2 becomes -100; with screen.x
    // at 0 it stays.
    out(x0, 0, std::min(0.0f, screen.x));
    out(y0, 0, std::min(0.0f, screen.y));
    out(x1, canvasSize.x, std::max(canvasSize.x, screen.x + screen.w));
    out(y1, canvasSize.y, std::max(canvasSize.y, screen.y + screen.h));
    if (!moved) return local;
    return {(x0 - t.tx) / t.a, (y0 - t.ty) / t.d, (x1 - x0) / t.a, (y1 - y0) / t.d};
}

}  // namespace engine
