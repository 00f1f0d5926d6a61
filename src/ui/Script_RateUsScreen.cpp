#include "ui/Script_RateUsScreen.h"

namespace Zephyra {

void Script_RateUsScreen::Button_LetsRateClicked() {
    // The service hub opens the store page (RateGame(false)) once it exists.
}

}  // namespace Zephyra
