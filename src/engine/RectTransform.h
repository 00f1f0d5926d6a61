#pragma once
#include "engine/Math.h"

namespace engine {

class GameObject;

// A UI rectangle placed in its parent's rectangle, with the usual anchor semantics:
// the anchors are fractions of the parent's rectangle; the size is the anchors' span plus
// sizeDelta; the pivot (a fraction of the own rectangle) sits at the anchors' reference point
// plus anchoredPosition. Canvas space is y-down; rotation is in degrees, clockwise on screen.
// Root objects are placed in the canvas rectangle.
class RectTransform {
public:
    explicit RectTransform(GameObject& owner) : owner_(owner) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
    Vec2 localScale{1, 1};
    float rotation = 0;

    // The rectangle's size in its own (unscaled) units.
    Vec2 size() const;
    // Sets the size while keeping the anchors.
    void setSize(Vec2 s);
    // The own rectangle in local space (origin at the pivot).
    Rect localRect() const;
    // Pivot position relative to the parent's pivot (the parent's local space).
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 p);
    // Pivot position in canvas space.
    Vec2 position() const;
    void setPosition(Vec2 canvasPoint);

    Affine localToParent() const;
    Affine localToCanvas() const;
    Vec2 canvasToLocal(Vec2 canvasPoint) const;
    // Centre of the rectangle in canvas space.
    Vec2 canvasCenter() const;
    // Axis-aligned bounds of the rectangle in canvas space.
    Rect canvasBounds() const;
    bool containsCanvasPoint(Vec2 p) const;

    // The same, given the parent's local rectangle (the canvas rectangle for a root): a walk
    // down the tree hands each child its parent's, instead of each object climbing to the root.
    Rect localRectIn(const Rect& parentRect) const;
    Affine localToParentIn(const Rect& parentRect) const;

    // Convenience placements.
    void stretchToParent(float inset = 0);
    void place(Vec2 anchor, Vec2 anchoredPos, Vec2 sz, Vec2 pv = {0.5f, 0.5f});

private:
    Rect parentRect() const;
    Vec2 pivotIn(const Rect& parentRect) const;  // localPosition, given the parent's rectangle
    GameObject& owner_;
};

}  // namespace engine
