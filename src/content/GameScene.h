#pragma once
#include "engine/Scene.h"
#include "records/GameRecords.h"

namespace content {

// The game's one scene: sky, main screen with the board, the delete target and the managers.
// `records` outlive every load of the scene.
void buildGameScene(engine::Scene& s, Zephyra::GameRecords& records);

// The kite template: a DragableUnit with, in order, "MergeShine", the picture, the level badge
// and the coin pop-up.
engine::GameObject* buildKite(engine::Scene& s, engine::GameObject* parent);

// Sky background with drifting clouds, filling `parent`.
void buildSky(engine::Scene& s, engine::GameObject* parent);

}  // namespace content
