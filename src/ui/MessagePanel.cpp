/*
 * Fills one shared dialog and keeps the two actions its buttons run. ShowMessage stores the
 * actions, and either button passes its own to press(), which runs it or falls back to the screen
 * manager's Back().
 */
#include "ui/MessagePanel.h"

#include "ui/GUIManager.h"

namespace Quorvane::UI {

namespace {
void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}
}  // namespace

void MessagePanel::ShowMessage(const std::string& title, const std::string& message,
                               const std::string& buttonText, ConfirmationActions _confirmedAction,
                               ConfirmationActions _cancelAction, bool showRays) {
    if (engine::Text* t = title_Text.get()) t->text = title;
    // Stays hidden until a button is pressed: press() turns this decoration on again.
    show(TitleText, false);
    if (engine::Text* t = message_Text.get()) t->text = message;
    bool acknowledge = buttonText.empty();
    show(defaultButton, acknowledge);
    show(backButton, true);
    show(textButton, !acknowledge);
    confirmedAction = std::move(_confirmedAction);
    cancelAction = std::move(_cancelAction);
    show(rays, showRays);
}

void MessagePanel::Button_Confirm() { press(confirmedAction); }

void MessagePanel::Button_Cancel() { press(cancelAction); }

void MessagePanel::press(const ConfirmationActions& action) {
    if (action) {
        // A copy runs: the action may call ShowMessage, which replaces the stored one.
        ConfirmationActions run = action;
        // Runs before the decorations below are switched, so those two calls have the last word
        // over what the action showed or hid.
        run();
    } else if (GUIManager* g = GUIManager::Instance.get()) {
        g->Back();
    }
    show(TitleText, true);
    show(DeleteTitleText, false);
}

}  // namespace Quorvane::UI
