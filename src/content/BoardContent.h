#pragma once
#include <optional>
#include <string>

#include "content/LayoutTable.h"
#include "engine/Scene.h"
#include "records/GameRecords.h"

namespace content {

// The board's layout table (layout.json in the data folder), checked for the board area and its
// 40 cells; nothing, and the reason naming the file and the field in *error, when it is bad.
std::optional<LayoutTable> loadBoardLayout(std::string* error);

// The board under `parent`: the grid manager, its layout and the 40 cells with their markers.
void buildBoard(engine::Scene& s, engine::GameObject* parent, Zephyra::GameRecords& records,
                const LayoutTable& table);

// The first tutorial's tap target over `cell` ("PosTempGridSlot"), built into the tutorial
// panel `parent`: it shows, and places its crate, when that panel does.
engine::GameObject* buildTutorialCrateOverlay(engine::Scene& s, engine::GameObject* parent,
                                              engine::GameObject* cell);

}  // namespace content
