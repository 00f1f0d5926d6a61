#pragma once
#include <vector>

#include "engine/Scene.h"
#include "records/PlayerLevel.h"

// The player level's pieces of the scene and the board's effects and sound.
namespace content {

// The level badge (number, pulse), the level bar and its "value/range" label in the top bar,
// right of centre, with the LevelManager that drives them. The level table is read from
// levels.json in the data folder; the session has checked it at start.
void buildLevelDisplay(engine::Scene& s, engine::GameObject* topBar,
                       std::vector<Zephyra::PlayerLevel> levels);

// The level-up dialog (screen LevelUp).
engine::GameObject* buildLevelUp(engine::Scene& s, engine::GameObject* canvas);

// The effects players (SFXManager, MusicManager with the looping music) and the ParticleManager
// under `canvas`, and the layers over the board of `main`: crate bursts and the level points
// that fly to the badge, which buildLevelDisplay must have placed already.
void buildEffects(engine::Scene& s, engine::GameObject* canvas, engine::GameObject* main);

// A kite's coin pop-up (a CoinPopUp with its amount, coin, rise and fade), hidden, under `kite`.
engine::GameObject* buildCoinPopUp(engine::Scene& s, engine::GameObject* kite);

}  // namespace content
