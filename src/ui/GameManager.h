#pragma once
#include "engine/Component.h"

namespace Zephyra {

// The start overlay: shows over the board for kShowSeconds of game time, then hides itself for
// good. It stays away while the second tutorial runs or the first tutorial's new-kite dialog
// has been closed.
class GameManager final : public engine::Component {
public:
    static constexpr float kShowSeconds = 2.3f;

    float Timer = 0;
    bool StopTimer = false;

    void start() override;
    void update(float dt) override;

private:
    // The tutorial's flags (newUnitDLGClosed, TUT_2_Inprogress); false while there is no tutorial
    // manager.
    static bool newUnitDialogClosed();
    static bool secondTutorialInProgress();
};

}  // namespace Zephyra
