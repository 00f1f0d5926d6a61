#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The rate-us screen's component.
class Script_RateUsScreen final : public engine::Component {
public:
    // Asks the service hub to open the game's store page, with no pacing of the rate request;
    // while there is no hub, nothing opens.
    void Button_LetsRateClicked();
};

}  // namespace Zephyra
