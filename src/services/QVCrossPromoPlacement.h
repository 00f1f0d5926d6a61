#pragma once
#include "engine/Component.h"

namespace Quorvane {

// A place where the cross promotion may show: it is shown while this object is active.
class QVCrossPromoPlacement final : public engine::Component {
  public:
    void onEnable() override;
    void onDisable() override;
    // Counts this place for a hub that arrived while it was already shown; false if counted.
    bool adopt() {
        if (counted_) return false;
        counted_ = true;
        return true;
    }

  private:
    bool counted_ = false;
};

}  // namespace Quorvane
