#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace Zephyra {

// The "new" badge on the unit store button: raised when the store has something new (a kite
// well above the crate level was unlocked, the free gift is ready) and lowered when the player
// opens the store. Whether it shows is saved, so it comes back after a restart.
class StoreChangeIcon final : public engine::Component {
  public:
    static inline engine::InstanceSlot<StoreChangeIcon> Instance;
    // Present (int 1) while the badge shows; absent otherwise.
    static constexpr const char* kStoreItemStatus = "storeItemStatus";

    engine::Handle<engine::GameObject> storeChangeIcon;

    bool storeItemStatus() const;
    void setStoreItemStatus(bool on);

    // Saves `val`, then shows the badge exactly while the saved status is set.
    void ShowStoreChangeIcon(bool val);
    // ShowStoreChangeIcon on the scene's badge; nothing while there is none.
    static void Show(bool val) {
        if (StoreChangeIcon* s = Instance.get()) s->ShowStoreChangeIcon(val);
    }

    void awake() override;
    void onDestroy() override;
};

}  // namespace Zephyra
