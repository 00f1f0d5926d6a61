#include "ui/Screen.h"

namespace Quorvane::UI {

void Screen::onEnable() {
    if (time().time < kReportAfterSeconds) return;
    // Each showing goes to the service hub as LogScreen(screenNameText(screenName)) once the hub
    // exists; until then there is nobody to tell.
}

}  // namespace Quorvane::UI
