#pragma once
#include "engine/Component.h"

namespace Quorvane {

// On the promotion banner canvas: kept across scene loads (one copy), and the banner's tap.
class QVCrossPromoBannerCanvasScript final : public engine::Component {
  public:
    static inline engine::InstanceSlot<QVCrossPromoBannerCanvasScript> instance;
    // Opens the promoted game's store page through the hub.
    void BannerClicked();
    void awake() override;
    void onDestroy() override;
};

}  // namespace Quorvane
