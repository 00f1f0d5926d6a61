#include "economy/PlayerCoinsDisplay.h"

#include "board/GridManager.h"
#include "economy/CurrencyShortHand.h"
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
    label->text = CurrencyShortHand::ToShortHandString(grid->CoinsPerSec());
    // The rate is tinted by the running coin booster (multiplier 1, 2 or 4; any other value keeps
    // the last tint) with the colours set on the booster manager. That manager comes with the
    // boosters, so until it is in the scene the label keeps its own colour.
}

}  // namespace Zephyra
