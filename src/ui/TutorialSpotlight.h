#pragma once
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace Zephyra {

// The dimmed screen of a tutorial panel with a clear hole around what the panel is about. Four
// dim pieces around the hole catch the pointer, so only the hole can be played; the focus sits
// on the hole (the hand and any tap target of the panel are its children) and the text card
// stands above or below it, wherever there is more room. The targets move (layouts, scrolling,
// kites dragged elsewhere), so all of it follows them every frame, on unscaled time as well.
class TutorialSpotlight final : public engine::Component {
  public:
    // The objects the hole is cut around (their bounds together); none: the whole screen dims.
    std::function<std::vector<engine::GameObject*>()> targets;
    float padding = 14;
    float cardGap = 70;
    engine::Handle<engine::GameObject> top, bottom, left, right, focus, card;
    // With two or more targets, a hand that glides from the first to the second, showing a drag.
    engine::Handle<engine::GameObject> dragHand;
    static constexpr double kDragSeconds = 1.6;

    void onEnable() override;
    void update(float dt) override;

  private:
    void place();
};

}  // namespace Zephyra
