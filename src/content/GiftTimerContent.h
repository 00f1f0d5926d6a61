#pragma once
#include "engine/Scene.h"

namespace content {

// The gift crate entry of the unit store ("giftBoxItem" with the free gift button
// "Button_FreeGiftBox", its countdown label "giftBoxText" and the video gift button
// "Button_giftBoxVideoClicked") at the end of the store's `list`, and the gift timer that drives
// it, which sits on the always-active "Managers" so its countdown runs while the store is closed.
// Returns the entry.
engine::GameObject* buildGiftTimer(engine::Scene& s, engine::GameObject* canvas,
                                   engine::GameObject* list);

}  // namespace content
