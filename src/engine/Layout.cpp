/*
 * Computes where the active children of a layout object go, as a column, a row or a grid. The
 * input passes measure first and the set passes then place, which matters for the column: its
 * height is summed in one pass and used in a later one.
 */
#include "engine/Layout.h"

#include "engine/Scene.h"

namespace engine {

// A group not yet attached to an object has no scene to queue in.
void LayoutGroup::markForRebuild() {
    if (gameObject()) scene().markLayoutDirty(this);
}

void LayoutGroup::rebuild() {
    calculateLayoutInputHorizontal();
    calculateLayoutInputVertical();
    setLayoutHorizontal();
    setLayoutVertical();
}

std::vector<GameObject*> LayoutGroup::layoutChildren() const {
    std::vector<GameObject*> out;
    for (GameObject* c : gameObject()->children())
        if (c->activeSelf()) out.push_back(c);
    return out;
}

// Both anchors coincide, so sizeDelta is the full size. For topLeft (10, 20), size (100, 40) and
// pivot (0.5, 0.5), the position becomes (60, 40).
void LayoutGroup::placeChild(GameObject* child, Vec2 topLeft, Vec2 size) const {
    RectTransform& r = child->rect();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    // The parent's anchor (0,0) is its top-left corner; place by the child's pivot.
    r.anchoredPosition = topLeft + size * r.pivot;
}

void VerticalLayoutGroup::calculateLayoutInputVertical() {
    float h = paddingTop + paddingBottom;
    auto kids = layoutChildren();
    // Spacing goes between children only: three of height 50 with spacing 10 and no padding need
    // 170.
    for (size_t i = 0; i < kids.size(); ++i)
        h += kids[i]->rect().size().y + (i ? spacing.y : 0);
    preferred_ = h;
}

void VerticalLayoutGroup::setLayoutVertical() {
    if (fitHeight) rect().setSize({rect().size().x, preferred_});
    Vec2 own = rect().size();
    float y = paddingTop;
    for (GameObject* c : layoutChildren()) {
        Vec2 s = c->rect().size();
        // Centres within the padded width: own width 300, left padding 20 and child width 100 give
        // 20 + 180 * 0.5 = 110.
        float x = centerChildren ? paddingLeft + (own.x - paddingLeft - paddingRight - s.x) * 0.5f
                                 : paddingLeft;
        placeChild(c, {x, y}, s);
        y += s.y + spacing.y;
    }
}

void HorizontalLayoutGroup::setLayoutHorizontal() {
    Vec2 own = rect().size();
    auto kids = layoutChildren();
    float total = 0;
    for (size_t i = 0; i < kids.size(); ++i)
        total += kids[i]->rect().size().x + (i ? spacing.x : 0);
    // A row wider than the object gets a negative start here and overflows equally on both sides.
    float x = centerChildren ? (own.x - total) * 0.5f : paddingLeft;
    for (GameObject* c : kids) {
        Vec2 s = c->rect().size();
        float y = paddingTop + (own.y - paddingTop - paddingBottom - s.y) * 0.5f;
        placeChild(c, {x, y}, s);
        x += s.x + spacing.x;
    }
}

// Sets both axes in this one pass, since the cells have a fixed size.
void GridLayoutGroup::setLayoutHorizontal() {
    auto kids = layoutChildren();
    // A column count of zero or less would break the division below, so it counts as one.
    int cols = columns > 0 ? columns : 1;
    for (size_t i = 0; i < kids.size(); ++i) {
        // With three columns, child 4 lands in column 1, row 1.
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        placeChild(kids[i],
                   {paddingLeft + col * (cellSize.x + spacing.x),
                    paddingTop + row * (cellSize.y + spacing.y)},
                   cellSize);
    }
}

}  // namespace engine
