#pragma once
#include "engine/Scene.h"

// The crate pieces of the scene: the crate spawner with its crate templates, the crate button
// in the middle of the bottom bar, and the gift panel (screen MystryGiftBox).
namespace content {

// The spawner goes on `managers`, the crate button on the main screen `main`.
void buildCrates(engine::Scene& s, engine::GameObject* managers, engine::GameObject* main);
engine::GameObject* buildGiftPanel(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
