/*
 * Fills the dialog's labels, holds the caller's actions and runs them when a button is pressed or
 * the screen is disabled. ShowMessage and ShowClockWentBack replace the stored actions, while
 * ShowTimeAway writes only its own line. Both buttons go through press, and onDisable runs
 * closedAction if one is still set. The text functions are static and build their lines on
 * DurationText.
 */
#include "economy/WelcomeBackScreen.h"

#include <cmath>
#include <cstdint>

#include "economy/CurrencyShortHand.h"
#include "ui/GUIManager.h"

namespace Zephyra {

namespace {
void setText(const engine::Handle<engine::Text>& h, const std::string& text) {
    if (engine::Text* t = h.get()) t->text = text;
}
void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}
}  // namespace

// Leaves awayText as it was, so ShowTimeAway must be called too or an earlier line stays. A
// closedAction has to be set after this call, which clears it.
void WelcomeBackScreen::ShowMessage(float earned, Action _confirmedAction, Action _cancelAction) {
    setText(coinText, "YOU EARNED: " + CurrencyShortHand::ToShortHandString(earned));
    setText(doubleCoinText, CurrencyShortHand::ToShortHandString(earned + earned));
    setText(cancelLabel, "TAKE");
    // ShowClockWentBack hides this button, so a reused screen must bring it back.
    show(doubleButton, true);
    confirmedAction = std::move(_confirmedAction);
    cancelAction = std::move(_cancelAction);
    closedAction = nullptr;
}

void WelcomeBackScreen::ShowTimeAway(double away, double paid) {
    setText(awayText, AwayLine(away, paid));
}

void WelcomeBackScreen::ShowClockWentBack(double seconds, Action _cancelAction) {
    setText(coinText, "YOU EARNED: 0");
    setText(awayText, ClockWentBackLine(seconds));
    setText(cancelLabel, "OK");
    show(doubleButton, false);
    confirmedAction = nullptr;
    cancelAction = std::move(_cancelAction);
    closedAction = nullptr;
}

void WelcomeBackScreen::Button_Confirm() {
    press(confirmedAction);
}

void WelcomeBackScreen::Button_Cancel() {
    // Either button answers the offer: closing the dialog afterwards owes nothing more.
    closedAction = nullptr;
    press(cancelAction);
}

void WelcomeBackScreen::press(const Action& action) {
    if (action) {
        Action run = action;  // the action may show the next offer, which replaces this one
        run();
    } else if (Quorvane::UI::GUIManager* g = Quorvane::UI::GUIManager::Instance.get()) {
        g->Back();
    }
}

void WelcomeBackScreen::onDisable() {
    if (!closedAction) return;
    Action run = std::move(closedAction);
    // Cleared before the run, so a second disable cannot repeat the action and a closedAction
    // stored by it survives. A moved-from std::function has unspecified contents, hence the
    // explicit null.
    closedAction = nullptr;
    run();
}

std::string WelcomeBackScreen::DurationText(double seconds) {
    // NaN and infinities read as "0 s" too; the integer casts below need a finite value.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Past two days hours stop meaning much; past a year it is most likely a clock that
    // jumped.
    constexpr double kDay = 24 * 3600.0;
    if (seconds > 366 * kDay) return "more than a year";
    if (seconds >= 2 * kDay) return std::to_string(static_cast<int64_t>(seconds / kDay)) + " days";
    const auto total = static_cast<int64_t>(seconds);
    // 11565 s gives h = 3, m = 192 % 60 = 12 and s = 45, shown as "3 h 12 min".
    const int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
    auto part = [](int64_t v, const char* unit) { return std::to_string(v) + " " + unit; };
    if (h > 0) return m > 0 ? part(h, "h") + " " + part(m, "min") : part(h, "h");
    if (m > 0) return s > 0 ? part(m, "min") + " " + part(s, "s") : part(m, "min");
    return part(s, "s");
}

std::string WelcomeBackScreen::AwayLine(double away, double paid) {
    // Seconds the line does not show are not worth "the most": 3 h 0 min 30 s reads as 3 h.
    if (paid < away && DurationText(paid) != DurationText(away))
        return "Away " + DurationText(away) + " - paid for " + DurationText(paid) + ", the most";
    return "Away " + DurationText(away) + " - all of it paid";
}

std::string WelcomeBackScreen::ClockWentBackLine(double seconds) {
    return "The clock went back " + DurationText(seconds) + " - nothing to pay";
}

}  // namespace Zephyra
