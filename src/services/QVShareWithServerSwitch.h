#pragma once
#include "engine/Component.h"
#include "engine/Controls.h"

namespace Quorvane {

// The "Share with our server" switch of the settings screen, on the switch's own object: it
// shows the player's consent answer each time the screen opens (the answer may have been given
// on the consent card meanwhile) and hands a change to the hub.
class QVShareWithServerSwitch final : public engine::Component {
  public:
    engine::Handle<engine::Toggle> toggle;
    void awake() override;
    void onEnable() override;
};

}  // namespace Quorvane
