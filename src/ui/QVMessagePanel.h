#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "services/QVGameHooks.h"

namespace Quorvane::UI {

// The service library's own plain message popup. The service hub shows, fills and hides it; it
// is not on the screen stack.
class QVMessagePanel final : public engine::Component, public QVMessageSink {
public:
    engine::Handle<engine::Text> text_title;
    engine::Handle<engine::Text> text_message;

    void ShowMessage(const std::string& p_title, const std::string& p_message) override;
    // The OK button: asks the service hub to hide the popup.
    void Button_OkayClicked();
};

}  // namespace Quorvane::UI
