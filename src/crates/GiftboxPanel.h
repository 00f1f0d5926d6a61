#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// The panel of the screen MystryGiftBox, on which mystery and gift crates are opened: a
// one-second reveal, then the drawn kite with either an upgrade offer or the plain result. What
// its two buttons do is decided by the caller's actions.
class GiftboxPanel final : public engine::Component {
  public:
    using Action = std::function<void()>;
    static constexpr double kRevealSeconds = 1.0;
    // Kites up to this id are shown with the marker when no upgrade is offered.
    static constexpr int kMaxMarkerUpTo = 34;

    engine::Handle<engine::Text> message_Text;  // empty: no upgrade offered
    engine::Handle<engine::Image> unit_Image;
    engine::Handle<engine::GameObject> upgrade_Button;
    engine::Handle<engine::GameObject> giftAnimation;
    engine::Handle<engine::GameObject> rays;
    engine::Handle<engine::GameObject> maxButton;
    int unitID = 0;
    Action confirmedAction, cancelAction;

    // Shows kite `unitID` after the reveal; the actions replace any earlier ones.
    void ShowGift(int unitID, const std::string& message, Action confirmedAction,
                  Action cancelAction);
    void Button_Confirm();
    void Button_Cancel();
    void Animate();

    void onEnable() override;

  private:
    void press(const Action& action);
    engine::Routine Reveal();
    void resetPanel();
    engine::RoutineHandle reveal_;
};

}  // namespace Zephyra
