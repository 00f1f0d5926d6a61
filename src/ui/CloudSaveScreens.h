#pragma once
#include "engine/Component.h"
#include "engine/Controls.h"

namespace Zephyra {

// The cloud save as the player sees it: the "CLOUD SAVE" page over Settings (on/off, a link
// code with its countdown, entering a code, the last sync) and the dialog of a conflict, which
// opens over whatever is on screen as soon as the sync finds that both saves changed. All of it
// reads and drives the session's sync (engine::CloudSave); nothing here waits on the network.
class CloudSaveScreens final : public engine::Component {
  public:
    static inline engine::InstanceSlot<CloudSaveScreens> instance;

    engine::Handle<engine::GameObject> cloudSavePanel;
    engine::Handle<engine::Text> cloudStatus_Text;
    engine::Handle<engine::Toggle> cloudSaveToggle;
    engine::Handle<engine::Text> linkCode_Text, linkCountdown_Text;
    engine::Handle<engine::GameObject> linkButton, enterButton;

    // The other devices of the cloud save, one a row, each with its UNLINK button.
    static constexpr int kDeviceRows = 3;
    engine::Handle<engine::GameObject> deviceRow[kDeviceRows];
    engine::Handle<engine::Text> deviceName_Text[kDeviceRows];
    engine::Handle<engine::Text> otherDevices_Text;

    engine::Handle<engine::GameObject> conflictPanel;
    engine::Handle<engine::Text> thisDevice_Text, otherDevice_Text;

    void Button_OpenCloudSave();
    void Button_CloseCloudSave();
    void Button_ToggleCloudSave();
    void Button_LinkDevice();
    void Button_EnterCode();
    void Button_UnlinkDevice(int row);
    void Button_KeepThisDevice();
    void Button_TakeTheOther();
    // The back key while the page or the conflict dialog is up: it closes the page, and it
    // leaves the dialog where it is (the player chooses; nothing closes beneath it). True when it
    // was theirs, and the screens below are not to see it.
    bool TakeBackKey();

    void awake() override;
    void update(float dt) override;
    void onDestroy() override;

  private:
    void refresh();
    void refreshPage();
    void refreshConflict();
};

}  // namespace Zephyra
