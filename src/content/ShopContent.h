#pragma once
#include "engine/Scene.h"

namespace content {

// The shop's managers on "Managers" and its two main-screen buttons in the row along the top of
// the bottom bar, left of the crate button: the shop, and the starter pack with its countdown.
// Built after the booster buttons, whose 2X button the shop shows once the tutorials are done.
void buildShopButtons(engine::Scene& s, engine::GameObject* main);

// The Shop page (every offer and the two video boosts) and the CoinsShop page.
void buildShop(engine::Scene& s, engine::GameObject* canvas);

// The StarterPack dialog: the starter pack, and the mega pack one tap away.
void buildStarterPack(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
