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
    // For a dialog (not full-screen): asked to open while another dialog is the current screen,
    // it waits until that one has closed, so the player never gets two cards at once. Off for
    // the dialogs that answer a tap on the dialog beneath (a refusal, a question) and must
    // come at once. A full-screen page never waits: the player asked for it.
    bool waitsItsTurn = true;

    void onEnable() override;
};

}  // namespace Quorvane::UI
