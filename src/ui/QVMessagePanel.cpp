/*
 * Writes a title and text into the labels that are bound, and leaves hiding to the service hub,
 * without which OK does nothing.
 */
#include "ui/QVMessagePanel.h"
#include "services/QVUtilities.h"

namespace Quorvane::UI {

void QVMessagePanel::ShowMessage(const std::string& p_title, const std::string& p_message) {
    if (engine::Text* t = text_title.get()) t->text = p_title;
    if (engine::Text* t = text_message.get()) t->text = p_message;
}

void QVMessagePanel::Button_OkayClicked() {
    if (QVUtilities* hub = QVUtilities::Instance.get()) hub->HideMessagePopUp();
}

}  // namespace Quorvane::UI
