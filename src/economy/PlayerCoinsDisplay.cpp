#include "economy/PlayerCoinsDisplay.h"

#include <cstring>

#include "board/GridManager.h"
#include "economy/Coin2XManager.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Services.h"
#include "records/DataProvider.h"

namespace Zephyra {

void PlayerCoinsDisplay::awake() {
    coinsText = gameObject()->getComponent<engine::Text>();
}

void PlayerCoinsDisplay::show(engine::Text& label, float amount, const char* suffix) {
    uint32_t bits;
    std::memcpy(&bits, &amount, sizeof bits);
    const std::string& separator = CurrencyShortHand::DecimalSeparator();
    if (shown_ && bits == shownBits_ && separator == shownSeparator_) return;
    shown_ = true;
    shownBits_ = bits;
    shownSeparator_ = separator;
    label.text = CurrencyShortHand::ToShortHandString(amount) + suffix;
}

void PlayerCoinsDisplay::update(float) {
    engine::Text* label = coinsText.get();
    DataProvider* data = DataProvider::instance.get();
    if (!label || !data) return;
    if (display == totalCoins) {
        show(*label, data->gameData.playerCoins(), "");
        return;
    }
    GridManager* grid = GridManager::instance.get();
    if (!grid) return;
    show(*label, grid->CoinsPerSec(), "/s");
    // The rate shows the running coin booster by its colour (the shop's doubling, for good,
    // has none); the colours are the booster manager's settings. Any other multiplier keeps
    // the last tint.
    Coin2XManager* boosters = Coin2XManager::instance.get();
    if (!boosters) return;
    // The player's multiplier is the booster's times 2 once the doubling is taken.
    int booster = data->gameData.playerCoinsMultiplier();
    engine::SaveStore* store = services().store;
    if (store && Coin2XManager::HasCoinDoubling(*store) && booster % 2 == 0) booster /= 2;
    switch (booster) {
        case 1: label->color = boosters->coins1xColor; break;
        case 2: label->color = boosters->coins2xColor; break;
        case 4: label->color = boosters->coins4xColor; break;
        default: break;
    }
}

}  // namespace Zephyra
