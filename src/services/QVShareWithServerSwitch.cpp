/*
 * Ties a toggle to the hub's stored consent: changes go to the hub, each enable reads it back.
 */
#include "services/QVShareWithServerSwitch.h"

#include "services/QVUtilities.h"

namespace Quorvane {

void QVShareWithServerSwitch::awake() {
    if (engine::Toggle* t = toggle.get())
        t->onValueChanged.add([](bool on) {
            // Looked up at each change, so a missing hub is skipped.
            if (QVUtilities* h = QVUtilities::Instance.get()) h->SetShareWithServer(on);
        });
}

void QVShareWithServerSwitch::onEnable() {
    engine::Toggle* t = toggle.get();
    QVUtilities* h = QVUtilities::Instance.get();
    // No stored answer shows as off.
    if (t && h) t->setIsOn(h->USERCONSENT(), false);
}

}  // namespace Quorvane
