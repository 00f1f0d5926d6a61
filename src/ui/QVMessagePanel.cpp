#include "ui/QVMessagePanel.h"

namespace Quorvane::UI {

void QVMessagePanel::ShowMessage(const std::string& p_title, const std::string& p_message) {
    if (engine::Text* t = text_title.get()) t->text = p_title;
    if (engine::Text* t = text_message.get()) t->text = p_message;
}

void QVMessagePanel::Button_OkayClicked() {
    // The service hub hides the popup (HideMessagePopUp) once it exists; only the hub shows it,
    // so without the hub the popup is never up.
}

}  // namespace Quorvane::UI
