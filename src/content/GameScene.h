#pragma once
#include <optional>
#include <string>
#include <vector>

#include "content/LayoutTable.h"
#include "content/OfferTable.h"
#include "content/ServiceSettings.h"
#include "engine/Scene.h"
#include "progression/Achievement.h"
#include "records/GameRecords.h"
#include "records/PlayerLevel.h"

namespace content {

// The data tables the scene is built from, read and checked once when the game starts.
struct GameTables {
    std::vector<Zephyra::PlayerLevel> levels;
    LayoutTable layout;
    std::vector<Zephyra::AchievementSetSpec> achievements;
    ServiceSettings services;
    OfferTable offers;
};

// Every data table of the game, read from `dir` and checked; a bad one gives its message
// ("file: field: what is wrong") in `error` and nothing else.
struct LoadedTables {
    std::vector<Zephyra::UnitSpec> units;
    std::vector<Zephyra::SlotSpec> board;
    GameTables tables;
};
std::optional<LoadedTables> loadGameTables(const std::string& dir, std::string* error);

// The game's one scene: sky, main screen with the board, the delete target and the managers.
// `records` and `tables` outlive every load of the scene.
void buildGameScene(engine::Scene& s, Zephyra::GameRecords& records, const GameTables& tables);

// The kite template: a DragableUnit with, in order, "MergeShine", the picture, the level badge
// and the coin pop-up.
engine::GameObject* buildKite(engine::Scene& s, engine::GameObject* parent);

// Sky background with drifting clouds, filling `parent`.
void buildSky(engine::Scene& s, engine::GameObject* parent);

}  // namespace content
