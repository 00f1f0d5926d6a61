#include "economy/PlayerCoinsDisplay.h"

#include "board/GridManager.h"
#include "economy/Coin2XManager.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Services.h"
#include "records/DataProvider.h"

namespace Zephyra {

void PlayerCoinsDisplay::awake() {
    coinsText = gameObject()->getComponent<engine::Text>();
}

void PlayerCoinsDisplay::update(float) {
    engine::Text* label = coinsText.get();
    DataProvider* data = DataProvider::instance.get();
    if (!label || !data) return;
    if (display == totalCoins) {
        label->text = CurrencyShortHand::ToShortHandString(data->gameData.playerCoins());
        return;
    }
    GridManager* grid = GridManager::instance.get();
    if (!grid) return;
    label->text = CurrencyShortHand::ToShortHandString(grid->CoinsPerSec()) + "/s";
    // The rate shows the running coin booster by its colour (the shop's doubling, for good,
    // has none); the colours are the booster manager's settings.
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
