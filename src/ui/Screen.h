#pragma once
#include "engine/Component.h"
#include "ui/ScreenName.h"

namespace Quorvane::UI {

// What a panel is to the screen manager. Set per panel when the scene is built.
class Screen final : public engine::Component {
public:
    // Panels shown before this much game time has passed (the start screens) are not reported.
    static constexpr double kReportAfterSeconds = 5.0;

    Screen() = default;
    Screen(ScreenName name, bool full, bool first = false)
        : screenName(name), fullScreen(full), firstScreen(first) {}

    ScreenName screenName = ScreenName::MainMenu;
    // Opening this panel hides the one beneath; otherwise it is an overlay over it.
    bool fullScreen = false;
    // The panel placed at the bottom of the stack at start.
    bool firstScreen = false;

    void onEnable() override;
};

}  // namespace Quorvane::UI
