#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The starter pack screen: it opens on the starter pack, with the mega pack one tap away.
class Script_StarterPack final : public engine::Component {
  public:
    engine::Handle<engine::GameObject> starterPack;
    engine::Handle<engine::GameObject> megaPack;

    void Button_TryMegaPackClicked();
    void Button_TryStarterPackClicked();

    void onEnable() override;
};

}  // namespace Zephyra
