/*
 * Hands the rate button's tap to the service hub when one exists.
 */
#include "ui/Script_RateUsScreen.h"
#include "services/QVUtilities.h"

namespace Zephyra {

void Script_RateUsScreen::Button_LetsRateClicked() {
    if (Quorvane::QVUtilities* hub = Quorvane::QVUtilities::Instance.get()) hub->RateGame(false);
}

}  // namespace Zephyra
