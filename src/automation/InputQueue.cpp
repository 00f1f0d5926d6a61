/*
 * Buffers input events, merging runs of moves and wheel turns as they arrive, and turns a popped
 * event into the matching scene call.
 */
#include "automation/InputQueue.h"

#include <cmath>

namespace automation {

void InputQueue::push(InputEvent e) {
    // Rounding comes first so that wheel turns at x 10.4 and 9.6 both land on 10 and can add up.
    // Only the newest entry is merged into, so a press between two moves keeps both.
    e.pos = {std::round(e.pos.x), std::round(e.pos.y)};
    if (e.kind == InputEvent::Kind::Move && !q_.empty() && q_.back().kind == InputEvent::Kind::Move)
        q_.back() = e;
    else if (e.kind == InputEvent::Kind::Wheel && !q_.empty() &&
             q_.back().kind == InputEvent::Kind::Wheel && q_.back().pos == e.pos)
        q_.back().notches += e.notches;
    else
        q_.push_back(e);
}

std::optional<InputEvent> InputQueue::pop() {
    if (q_.empty()) return std::nullopt;
    InputEvent e = q_.front();
    q_.pop_front();
    return e;
}

void applyInput(engine::Scene& scene, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Down:
            scene.pointerDown(e.pos);
            break;
        case InputEvent::Kind::Move:
            scene.pointerMove(e.pos);
            break;
        case InputEvent::Kind::Up:
            scene.pointerUp(e.pos);
            break;
        case InputEvent::Kind::Back:
            scene.backKey();
            break;
        case InputEvent::Kind::Wheel:
            scene.pointerScroll(e.pos, {0, e.notches});
            break;
    }
}

}  // namespace automation
