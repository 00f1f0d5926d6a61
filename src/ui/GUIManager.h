#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Routine.h"
#include "ui/ScreenName.h"

namespace Zephyra {
class Unit;
}

namespace Quorvane::UI {

class Screen;

// The screen manager: keeps the panels the player has opened on a stack (top = current screen),
// opens screens by name, closes the top one, turns the back key into closing a panel or asking
// whether to quit, shows the kite information popup and drives the kites' shine. Every panel
// exists in the scene from the start; showing one means making it active.
class GUIManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<GUIManager> Instance;
    // Fills a panel as it opens.
    using OnOpen = std::function<void(engine::GameObject* panel)>;
    // The screen placed above the first screen at start.
    static constexpr ScreenName defaultScreenName = ScreenName::MainMenu;
    // Name of the shared material's float that places the shine band (0..1, 1: past the end).
    static constexpr const char* kShineLocation = "_ShineLocation";
    // How long a flag change waits, so one key press cannot both open and close a dialog.
    static constexpr double kFlagDelay = 0.1;

    // Every panel (a direct child of a root that carries a Screen), in discovery order.
    std::vector<engine::Handle<engine::GameObject>> panels;
    // The open panels; back() is the top.
    std::vector<engine::Handle<engine::GameObject>> navPanel;
    // Dialogs asked for while another dialog was showing, first asked first; not on the stack.
    struct Waiting {
        engine::Handle<engine::GameObject> panel;
        OnOpen onOpen;
    };
    std::vector<Waiting> waiting;
    // The kite information popup and the quit dialog; neither is on the stack.
    engine::Handle<engine::GameObject> itemInformationScreen;
    engine::Handle<engine::GameObject> OutPanel;
    // Shared by every kite picture; its "_ShineLocation" moves the shine.
    std::shared_ptr<engine::Material> kMaterial;

    bool isExitingNow = false;  // the quit dialog is shown
    bool qPanel = false;        // ... and has been for at least kFlagDelay
    bool AnyPanel = false;      // a panel above the bottom one is open (tutorials set it too)
    bool pTutorial = false;     // a tutorial runs: the back key closes nothing

    // Opens the panel of that screen unless it is already on top. A name with no panel opens
    // nothing (and says so on the debug log). A dialog that waits its turn (Screen::
    // waitsItsTurn) asked while another dialog is the current screen joins the queue of
    // `waiting` dialogs instead, and opens when the dialogs above the page beneath have closed.
    // `onOpen` runs on the panel when it opens, now or later, and also on the panel already on
    // top; asked again while it waits, the dialog keeps its place and takes the newer `onOpen`.
    // A caller that fills the dialog through `onOpen` rather than CURRENTPANEL() reaches it
    // even when it has to wait.
    void OpenScreenExplicitly(ScreenName screenName, OnOpen onOpen = {});
    // Pushes and shows a panel, drawn above the other panels; with a full-screen panel the one
    // beneath is hidden.
    void OpenScreen(engine::GameObject* screenToOpen);
    // Closes the top panel. The bottom panel is never popped, so a quick second Back() (the
    // back key pressed twice while AnyPanel is still set) stops there. When no dialog is left
    // above the page beneath, the first waiting dialog opens at once.
    void Back();
    // The top panel, null while the stack is empty.
    engine::GameObject* CURRENTPANEL() const;
    // The top panel's screen; defaultScreenName while the stack is empty.
    ScreenName CURRENTSCREENNAME() const;
    // Whether the screen is open anywhere on the stack, on top or under the panels above it.
    bool IsOpen(ScreenName screenName) const;

    void showCurrentPanel();
    void hideCurrentPanel();
    // Also forgets the waiting dialogs.
    void clearStack();
    // Rebuilds the stack as at start: the first screen, with defaultScreenName above it when the
    // two differ; only the top is shown. No dialog waits.
    void StartGUI();

    // The quit dialog: ShowPanel opens it, ExitYes quits (while it is shown), ExitNo closes it.
    void ShowPanel();
    void ExitYes();
    void ExitNo();

    // Fills the information popup for `unit`, placed by the kite's canvas position, and shows it.
    void ShowItemInformation(Zephyra::Unit* p_unit, engine::Vec2 p_pos);
    void HideItemInformation();

    // Erases every key of the save store (a maintenance button; the game never calls it).
    void ClearPref();

    // The panel of a screen, null when the scene has none.
    engine::GameObject* panelOf(ScreenName name) const;

    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

  private:
    static Screen* screenOf(const engine::GameObject* panel);
    static void raiseAmongPanels(engine::GameObject* panel);
    // A dialog (a panel that is not full-screen) above the bottom of the stack is current.
    bool dialogShowing() const;
    void openNextWaiting();
    engine::Routine setAnyPanelLater();
    engine::Routine clearAnyPanelLater();
    engine::Routine setQPanelLater(bool value);
    engine::Routine KiteShineManage();
};

}  // namespace Quorvane::UI
