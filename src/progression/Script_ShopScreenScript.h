#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The shop page: its offers are brought up to date each time it opens.
class Script_ShopScreenScript final : public engine::Component {
  public:
    void onEnable() override;
};

}  // namespace Zephyra
