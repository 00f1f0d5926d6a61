#pragma once
#include "engine/Component.h"

namespace Zephyra {

// On a button that plays a rewarded video: while the run's first video is still loading (the
// first seconds after a start), the button waits, dimmed and not tappable, instead of answering
// "VIDEO NOT AVAILABLE" to a player who was simply quick. Once a video is ready, or after
// VideoAds::kFirstLoadSeconds without one (the service has none to give), it is tappable again.
// It gives back only what it took: a button something else had disabled stays so.
class VideoButtonWait final : public engine::Component {
  public:
    void update(float dt) override;
    void onDisable() override;

  private:
    void hold(bool on);
    bool holding_ = false;
};

}  // namespace Zephyra
