#pragma once
#include <vector>

#include "engine/Scene.h"
#include "progression/Achievement.h"
#include "records/GameRecords.h"

namespace content {

// The main screen's bars around the board: the settings and achievements buttons of the top bar
// and the bottom bar with the unit store and land-fill buttons, leaving the places of the level
// badge and the crate button free.
void buildMainScreenFrame(engine::Scene& s, engine::GameObject* main);

// Every screen panel of the game under `canvas`, above the main screen, and the screen manager
// (with the achievements over `achievements`).
void buildScreens(engine::Scene& s, engine::GameObject* canvas, Zephyra::GameRecords& records,
                  const std::vector<Zephyra::AchievementSetSpec>& achievements);

}  // namespace content
