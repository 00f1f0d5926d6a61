#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Quorvane::UI {

// The one confirm and notice dialog, opened as the screen MessagePanel and filled by the caller
// right after: OpenScreenExplicitly(ScreenName::MessagePanel), then ShowMessage on the
// MessagePanel of CURRENTPANEL(). Scene binding: the acknowledge ("OK") and confirm ("YES")
// buttons call Button_Confirm, the dismiss button (the corner X) calls Button_Cancel.
class MessagePanel final : public engine::Component {
public:
    using ConfirmationActions = std::function<void()>;

    engine::Handle<engine::Text> title_Text;
    engine::Handle<engine::GameObject> TitleText;        // default title decoration
    engine::Handle<engine::GameObject> DeleteTitleText;  // title decoration of the delete question
    engine::Handle<engine::Text> message_Text;
    engine::Handle<engine::GameObject> defaultButton;  // the single acknowledge button
    engine::Handle<engine::GameObject> textButton;     // the confirm button, with its own label
    engine::Handle<engine::GameObject> backButton;     // the dismiss button, in every layout
    engine::Handle<engine::GameObject> rays;
    ConfirmationActions confirmedAction;
    ConfirmationActions cancelAction;

    // Sets title and body, and the layout: an empty `buttonText` shows the acknowledge button,
    // any other shows the confirm button (whose own label stays; `buttonText` is not shown).
    // The actions replace any earlier pair and stay until the next ShowMessage. A caller that
    // passes an action takes that button over: the action must call GUIManager Back() itself
    // for the dialog to close.
    void ShowMessage(const std::string& title, const std::string& message,
                     const std::string& buttonText, ConfirmationActions _confirmedAction,
                     ConfirmationActions _cancelAction, bool showRays);

    // Runs the stored action, or closes the dialog when there is none.
    void Button_Confirm();
    void Button_Cancel();

private:
    void press(const ConfirmationActions& action);
};

}  // namespace Quorvane::UI
