#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {

// The welcome-back dialog (screen WelcomeBack): what the kites earned while the game was away,
// a video button that doubles it and a button that takes it. It also says how long the game was
// away and how much of that was paid, or that the clock went back and nothing could be paid.
// What the buttons do is the caller's: the actions set by the last Show call.
class WelcomeBackScreen final : public engine::Component {
  public:
    using Action = std::function<void()>;

    engine::Handle<engine::Text> coinText;            // "YOU EARNED: 1.25K"
    engine::Handle<engine::Text> doubleCoinText;      // the doubled amount, on the video button
    engine::Handle<engine::Text> awayText;            // "Away 5 h 12 min - paid for 3 h, the most"
    engine::Handle<engine::GameObject> doubleButton;  // the video button's place
    engine::Handle<engine::Text> cancelLabel;         // the take button's label
    Action confirmedAction, cancelAction;
    // Runs when the dialog is closed by anything but its own buttons (the back key, say), so
    // an offer shown is never lost; cleared by either button and by the next Show call.
    Action closedAction;

    void ShowMessage(float earned, Action _confirmedAction, Action _cancelAction);
    // The line about the time away: `paid` is the part of `away` that earned coins.
    void ShowTimeAway(double away, double paid);
    // The clock is `seconds` behind the last time the game ran: nothing to double or take.
    void ShowClockWentBack(double seconds, Action _cancelAction);

    // Run the stored action; with none stored, go back one screen.
    void Button_Confirm();
    void Button_Cancel();

    void onDisable() override;

    // "5 h 12 min", "3 h", "42 min 5 s", "1 min 41 s", "40 s": hours and minutes from an hour on,
    // minutes and seconds below; parts that are zero are left out, the seconds dropped from an
    // hour on; "3 days" from two days on, "more than a year" beyond a year.
    static std::string DurationText(double seconds);
    static std::string AwayLine(double away, double paid);
    static std::string ClockWentBackLine(double seconds);

  private:
    void press(const Action& action);
};

}  // namespace Zephyra
