#pragma once
#include "engine/Component.h"

namespace Quorvane {

// The on-screen log view's toggle: the view starts off the screen and each press of its button
// brings it in or takes it out.
class QVLogScrollViewScript final : public engine::Component {
  public:
    bool visible = true;
    engine::Handle<engine::GameObject> scrollview;
    void Button_ShowHideLogClicked();
    void onEnable() override;

  private:
    bool placed_ = false;
};

}  // namespace Quorvane
