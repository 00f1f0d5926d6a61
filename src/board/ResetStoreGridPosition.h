#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace Zephyra {

// On the unit store: each time the store opens, its list scrolls back to the start and the
// tutorial pointer moves onto its target in the list.
class ResetStoreGridPosition final : public engine::Component {
public:
    engine::Handle<engine::GameObject> storeGrid;       // the scrolled content of the list
    engine::Handle<engine::GameObject> tutorialObject;  // the tutorial's pointer
    engine::Handle<engine::GameObject> targetObject;    // where the pointer goes

    void onEnable() override;
};

}  // namespace Zephyra
