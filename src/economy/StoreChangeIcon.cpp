/*
 * Keeps the store button's badge in step with one key in the save store, which awake reads back to
 * restore it.
 */
#include "economy/StoreChangeIcon.h"

#include "engine/Scene.h"

namespace Zephyra {

void StoreChangeIcon::awake() {
    if (!Instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    // The badge of the last run comes back.
    ShowStoreChangeIcon(storeItemStatus());
}

void StoreChangeIcon::onDestroy() {
    Instance.release(this);
}

bool StoreChangeIcon::storeItemStatus() const {
    engine::SaveStore* store = services().store;
    return store && store->hasKey(kStoreItemStatus);
}

void StoreChangeIcon::setStoreItemStatus(bool on) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    if (on)
        store->writeInt(kStoreItemStatus, 1);
    else
        store->deleteKey(kStoreItemStatus);
}

void StoreChangeIcon::ShowStoreChangeIcon(bool val) {
    setStoreItemStatus(val);
    // The badge follows the status read back, not val, so without a save store it stays hidden
    // even when val is true.
    if (engine::GameObject* badge = storeChangeIcon.get()) badge->setActive(storeItemStatus());
}

}  // namespace Zephyra
