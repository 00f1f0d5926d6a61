#pragma once
#include "engine/Scene.h"

namespace content {

// The free gift entry of the unit store ("giftBoxItem" with "Button_FreeGiftBox" and its
// countdown label "giftBoxText") on the "Store" panel, and the gift timer that drives it, which
// sits on the always-active "Managers" so its countdown runs while the store is closed.
void buildGiftTimer(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
