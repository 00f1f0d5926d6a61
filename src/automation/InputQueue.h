#pragma once
#include <deque>
#include <optional>

#include "engine/Math.h"
#include "engine/Scene.h"

namespace automation {

// What the player did in one step: at most one pointer or key event, so that a recording
// replays step for step.
struct InputEvent {
    enum class Kind { Down, Move, Up, Back, Wheel } kind;
    engine::Vec2 pos;   // canvas units, whole numbers
    float notches = 0;  // Wheel: > 0 rolled away from the player
};

// Queues the platform's events and hands out one per step; consecutive moves collapse into the
// latest, and consecutive turns of the wheel at one place add up.
class InputQueue {
  public:
    void push(InputEvent e);
    bool empty() const { return q_.empty(); }
    std::optional<InputEvent> pop();

  private:
    std::deque<InputEvent> q_;
};

void applyInput(engine::Scene& scene, const InputEvent& e);

}  // namespace automation
