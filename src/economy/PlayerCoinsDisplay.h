#pragma once
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {

// A label that shows the player's coin total or the board's coins per second. It reads the
// amount every frame so it follows payouts, purchases and drags at once, and formats it only
// when the amount (or the decimal separator) differs from what it shows.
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

  private:
    // Writes `amount` (plus `suffix`) unless the label already shows exactly that.
    void show(engine::Text& label, float amount, const char* suffix);
    bool shown_ = false;
    uint32_t shownBits_ = 0;  // the float shown, bit for bit (NaN equals itself)
    std::string shownSeparator_;
};

}  // namespace Zephyra
