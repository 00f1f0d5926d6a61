#pragma once
#include "engine/Component.h"
#include "engine/Routine.h"

namespace Zephyra {

// The land-fill tutorial screen: once "AutoFillTutorialShown" exists it closes itself whenever
// it is opened.
class Script_LandFillTut final : public engine::Component {
  public:
    void onEnable() override;

  private:
    engine::Routine closeSelf();
};

}  // namespace Zephyra
