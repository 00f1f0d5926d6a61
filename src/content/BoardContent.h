#pragma once
#include "engine/Scene.h"
#include "records/GameRecords.h"

namespace content {

// The board under `parent`: the grid manager, its layout and the 40 cells with their markers.
void buildBoard(engine::Scene& s, engine::GameObject* parent, Zephyra::GameRecords& records);

}  // namespace content
