#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Tween.h"

namespace Quorvane {

// Replays its tweens from the start each time its object becomes active.
class QVResetAndPlayComponents final : public engine::Component {
  public:
    std::vector<engine::Handle<engine::TweenScale>> tweenScaleComponents;
    std::vector<engine::Handle<engine::TweenPosition>> tweenPositionComponents;
    std::vector<engine::Handle<engine::TweenRotation>> tweenRotationComponents;
    std::vector<engine::Handle<engine::TweenAlpha>> tweenAlphaComponents;
    void onEnable() override;
};

}  // namespace Quorvane
