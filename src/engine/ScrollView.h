#pragma once
#include "engine/Component.h"
#include "engine/Pointer.h"

namespace engine {

// Scrolls `content` (a child of the viewport) by dragging, with inertia, clamped to the
// content's size, and by the mouse wheel. Buttons inside still get their clicks: presses go to
// them, drags and the wheel come here.
class ScrollView : public Component, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler, public IScrollHandler {
public:
    Handle<GameObject> content;
    bool vertical = true;
    bool horizontal = false;
    float decelerationRate = 0.135f;  // velocity kept per second
    float scrollSensitivity = 120;    // canvas units per wheel notch

    // 1 at the top (or left), 0 at the bottom (or right).
    float normalizedPosition() const;
    void setNormalizedPosition(float v);

    void onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEndDrag(PointerEvent& e) override;
    void onScroll(PointerEvent& e) override;
    void update(float dt) override;

private:
    Vec2 maxOffset() const;
    void clampContent();
    bool dragging_ = false;
    Vec2 velocity_;
    Vec2 lastPos_;
};

}  // namespace engine
