#pragma once
#include "engine/Scene.h"
#include "records/GameRecords.h"

namespace content {

// Every screen panel of the game under `canvas`, above the main screen, and the screen manager.
void buildScreens(engine::Scene& s, engine::GameObject* canvas, Zephyra::GameRecords& records);

}  // namespace content
