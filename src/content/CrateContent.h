#pragma once
#include <memory>

#include "engine/Material.h"
#include "engine/Scene.h"

// The crate pieces of the scene: the crate spawner with its crate templates, the crate button
// in the middle of the bottom bar, and the gift panel (screen MystryGiftBox).
namespace content {

// The spawner goes on `managers`, the crate button on the main screen `main`.
void buildCrates(engine::Scene& s, engine::GameObject* managers, engine::GameObject* main);
// The gift panel's kite shares `kiteMaterial` with every other kite picture, so it shines in step.
engine::GameObject* buildGiftPanel(engine::Scene& s, engine::GameObject* canvas,
                                   std::shared_ptr<engine::Material> kiteMaterial);

}  // namespace content
