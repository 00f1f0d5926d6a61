/*
 * Reports a panel's screen name to the service hub whenever the panel becomes active after the
 * start period.
 */
#include "ui/Screen.h"
#include "services/QVUtilities.h"

namespace Quorvane::UI {

void Screen::onEnable() {
    if (time().time < kReportAfterSeconds) return;
    if (Quorvane::QVUtilities* hub = Quorvane::QVUtilities::Instance.get())
        hub->LogScreen(std::string(screenNameText(screenName)));
}

}  // namespace Quorvane::UI
