/*
 * Reports to the hub when a promotion place opens and closes, and remembers in counted_ whether
 * the hub has counted it.
 */
#include "services/QVCrossPromoPlacement.h"

#include "services/QVUtilities.h"

namespace Quorvane {

void QVCrossPromoPlacement::onEnable() {
    // With no hub yet, counted_ stays false, which lets the hub's awake() adopt this place later.
    if (QVUtilities* hub = QVUtilities::Instance.get()) {
        hub->placeShown();
        counted_ = true;
    }
}

void QVCrossPromoPlacement::onDisable() {
    QVUtilities* hub = QVUtilities::Instance.get();
    // Only a counted place is taken off, so the hub's count stays balanced.
    if (hub && counted_) hub->placeHidden();
    counted_ = false;
}

}  // namespace Quorvane
