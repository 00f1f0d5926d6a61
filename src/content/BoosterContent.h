#pragma once
#include "engine/Scene.h"

// The booster pieces of the scene: the 2X button on the main screen with its badges, the crate
// booster tags on the crate button, the DoubleCoin dialog (the 2X video) and the welcome-back
// dialog. Each builder hands its parts to the booster manager on "Managers".
namespace content {

// On the main screen `main`, after its bottom bar and the crate button are built.
void buildBoosterButtons(engine::Scene& s, engine::GameObject* main);
// The DoubleCoin and WelcomeBack panels under `canvas`.
void buildDoubleCoin(engine::Scene& s, engine::GameObject* canvas);
void buildWelcomeBack(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
