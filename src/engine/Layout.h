#pragma once
#include "engine/Component.h"

namespace engine {

// Base of layout groups: places the children of its object. markForRebuild() queues the four
// passes (inputs horizontal, inputs vertical, set horizontal, set vertical), which run once in the
// layout phase of the frame. Changes of the children list mark the group by themselves.
class LayoutGroup : public Component {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Vec2 spacing{0, 0};

    void markForRebuild();
    // Runs the four passes now.
    void rebuild();

    virtual void calculateLayoutInputHorizontal() {}
    virtual void calculateLayoutInputVertical() {}
    virtual void setLayoutHorizontal() {}
    virtual void setLayoutVertical() {}

    void onEnable() override { markForRebuild(); }

protected:
    // Active children, in sibling order (inactive ones take no place).
    std::vector<GameObject*> layoutChildren() const;
    // Places a child's rectangle with its top-left corner at `topLeft` of the own rectangle.
    void placeChild(GameObject* child, Vec2 topLeft, Vec2 size) const;
};

// Children in one column (vertical) or row (horizontal), keeping their own sizes.
class VerticalLayoutGroup : public LayoutGroup {
public:
    bool centerChildren = true;
    // The own height becomes what the children need, so a scrolled list ends where they do.
    bool fitHeight = false;
    void setLayoutVertical() override;
    // Total height the children need (valid after the input passes).
    float preferredHeight() const { return preferred_; }
    void calculateLayoutInputVertical() override;

private:
    float preferred_ = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    bool centerChildren = true;
    void setLayoutHorizontal() override;
};

// Children in a grid of fixed cells, filled row by row.
class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    int columns = 3;
    void setLayoutHorizontal() override;
};

}  // namespace engine
