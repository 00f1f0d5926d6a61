#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The economy's clock-driven manager: coin and crate boosters and the earnings while away. For now
// it carries only its scene settings for the coins-per-second label; the boosters, the time-away
// bookkeeping and the welcome-back payout come with the booster work.
class Coin2XManager : public engine::Component {
  public:
    static inline engine::InstanceSlot<Coin2XManager> instance;

    // Tints of the coins-per-second label with no coin booster, with 2X and with 4X.
    engine::Color coins1xColor = engine::Color::white();
    engine::Color coins2xColor = engine::Color::white();
    engine::Color coins4xColor = engine::Color::white();

    void awake() override;
    void onDestroy() override;
};

}  // namespace Zephyra
