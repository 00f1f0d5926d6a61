/*
 * Keeps the library's switches in the save store as 0 or 1, with the hub as the way to the shared
 * object.
 */
#include "services/QVGame.h"

#include "services/QVUtilities.h"

namespace Quorvane {

QVGame* QVGame::Instance() {
    QVUtilities* hub = QVUtilities::Instance.get();
    return hub ? hub->game() : nullptr;
}

void QVGame::InitializeGame() {
    // Only the run that writes the key sets IsGameInitialized here; a later start finds the key
    // and leaves the flag alone.
    if (IsGameInitialized || store_.hasKey(kPrefsSet)) return;
    store_.writeInt(kPrefsSet, 1);
    IsGameInitialized = true;
}

bool QVGame::flag(const char* key, bool byDefault) {
    // The first read fixes the default in the store, so changing byDefault later does not affect
    // players who already have the key. Any stored number other than 1 reads as false.
    if (!store_.hasKey(key)) store_.writeInt(key, byDefault ? 1 : 0);
    return store_.readInt(key, 0) == 1;
}

void QVGame::AllAdsRemoved() {
    // Saved before the hub is looked up, so the choice is kept even without a hub.
    setShowAds(false);
    if (QVUtilities* hub = QVUtilities::Instance.get()) hub->DestroyBannerAd();
}

}  // namespace Quorvane
