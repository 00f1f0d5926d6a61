#pragma once
#include "engine/Component.h"

namespace Zephyra {

// Sizes its object to the picture size of the board's current cells whenever it becomes active,
// centred in its parent: for pictures that appear inside a cell (crate contents, pop-ups).
class ResizeAccordingToGrid final : public engine::Component {
public:
    void onEnable() override;
};

}  // namespace Zephyra
