#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The rate-us screen's component.
class Script_RateUsScreen final : public engine::Component {
public:
    // Opens the game's store page, with no pacing of the rate request.
    void Button_LetsRateClicked();
};

}  // namespace Zephyra
