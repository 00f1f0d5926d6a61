#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {

// A label that shows the player's coin total or the board's coins per second, rewritten every
// frame so it follows payouts, purchases and drags at once.
class PlayerCoinsDisplay : public engine::Component {
  public:
    enum Display { totalCoins = 0, coinPerSec = 1 };

    Display display = totalCoins;
    // The label's own text, taken when the component first becomes active.
    engine::Handle<engine::Text> coinsText;

    PlayerCoinsDisplay() = default;
    explicit PlayerCoinsDisplay(Display d) : display(d) {}

    void awake() override;
    void update(float dt) override;
};

}  // namespace Zephyra
