// The helpers the sprite recipes of every family share.

#include "art/ArtRecipes.h"

#include <algorithm>
#include <cmath>

namespace art::sprites {

Paint vertical(float y0, float y1, Color top, Color bottom) {
    return Paint::linear({0, y0}, {0, y1}, {{0, top}, {1, bottom}});
}

Paint gold(float y0, float y1) {
    return Paint::linear({0, y0}, {0, y1},
                         {{0.0f, rgb(0xFFF4B0)},
                          {0.35f, rgb(0xFFD23F)},
                          {0.7f, rgb(0xE09A12)},
                          {1.0f, rgb(0xFFC93A)}});
}

// Soft shadow or glow of a shape: its coverage blurred and composited at an offset.
void softShadow(Canvas& cv, const Path& p, Vec2 offset, float blur, float opacity, Color c) {
    // The mask covers the shape and what the blur spreads into, not the whole canvas: shadows
    // of small shapes (sparkles, medals) on a large sprite would otherwise cost a full-canvas
    // mask each.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& contour : p.contours)
        for (Vec2 q : contour) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
    if (!(x1 >= x0 && y1 >= y0)) return;
    const float margin = 3.0f * std::max(1.0f, std::round(blur)) + 2.0f;
    const int left = static_cast<int>(std::floor(x0 - margin));
    const int top = static_cast<int>(std::floor(y0 - margin));
    const int w = static_cast<int>(std::ceil(x1 + margin)) - left + 1;
    const int h = static_cast<int>(std::ceil(y1 + margin)) - top + 1;
    Mask m = coverageMask(
        transformed(p, Affine::translate(-static_cast<float>(left), -static_cast<float>(top))), w,
        h);
    blurMask(m, blur);
    cv.fillMask(m, c, offset + Vec2{static_cast<float>(left), static_cast<float>(top)}, opacity);
}

Path mirrored(const Path& p, float axisX) {
    Path out = transformed(p, Affine::translate(2 * axisX, 0) * Affine::scale(-1, 1));
    // A mirror flips winding; put it back so mirrored pieces union with the originals.
    for (auto& c : out.contours) std::reverse(c.begin(), c.end());
    return out;
}

Path withMirror(const Path& half, float axisX) {
    Path p = half;
    return p.add(mirrored(half, axisX));
}

// Builds one closed contour from a right half (points left to right of the axis, top to
// bottom) and its mirror image, for symmetric silhouettes.
Path symmetricOutline(const std::vector<Vec2>& rightHalf, float axisX) {
    std::vector<Vec2> pts = rightHalf;
    for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it)
        pts.push_back({2 * axisX - it->x, it->y});
    return polygonPath(pts);
}

// 4-point sparkle.
Path sparklePath(Vec2 c, float r) {
    return starPath(c, r, r * 0.28f, 4, 0);
}

// Cartoon outline: every piece stroked in the ink colour first, then all pieces filled, so the
// outline only shows around the union.
void inked(Canvas& cv, const std::vector<std::pair<Path, Paint>>& pieces, float width,
           Color ink) {
    Path all;
    for (const auto& piece : pieces) all.add(strokePath(piece.first, width));
    cv.fill(all, ink);
    for (const auto& piece : pieces) cv.fill(piece.first, piece.second);
}

Path kiteDiamond(Vec2 c, float w, float h, float topFrac) {
    return polygonPath({{c.x, c.y - h * topFrac},
                        {c.x + w / 2, c.y},
                        {c.x, c.y + h * (1 - topFrac)},
                        {c.x - w / 2, c.y}});
}

Path bowPath(Vec2 at, Vec2 dir, float size) {
    const Vec2 d = normalized(dir);
    const Vec2 n{-d.y, d.x};
    Path p =
        polygonPath({at, at + n * size + d * (size * 0.55f), at + n * size - d * (size * 0.55f)});
    p.add(
        polygonPath({at, at - n * size - d * (size * 0.55f), at - n * size + d * (size * 0.55f)}));
    for (auto& c : p.contours) {
        float area = 0;
        for (std::size_t i = 0; i < c.size(); ++i)
            area += c[i].x * c[(i + 1) % c.size()].y - c[(i + 1) % c.size()].x * c[i].y;
        if (area < 0) std::reverse(c.begin(), c.end());
    }
    return p;
}

}  // namespace art::sprites
