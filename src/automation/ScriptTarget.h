#pragma once
#include "engine/SaveStore.h"
#include "engine/Scene.h"

namespace automation {

// What a script plays against: one run of the game, stepped by its owner one fixed step at a
// time (the program's session; see app::GameSession).
class ScriptTarget {
  public:
    // The length of one game step: a script's waits are counted in these.
    static constexpr float kStep = 1.0f / 60.0f;

    virtual ~ScriptTarget() = default;
    // The scene as it is now: a restart or an import opens a new one, so do not keep it.
    virtual engine::Scene& scene() = 0;
    virtual engine::SaveStore& store() = 0;
    virtual void setPaused(bool paused) = 0;
    // Moves the game's wall clock on (or back) by `seconds`.
    virtual void advanceClock(double seconds) = 0;
};

}  // namespace automation
