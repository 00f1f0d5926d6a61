#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/SaveStore.h"

namespace Zephyra {

// Backs the settings screen: the sound-effects and music switches, the local-notification
// switch, a stored vibration switch, the links to the studio's social pages and the switch that
// shows two maintenance buttons. Every setting lives in the store only and takes effect at once;
// the mute settings are applied again before the first frame of every start.
class SettingsManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<SettingsManager> instance;

    static constexpr const char* kLocalNotification = "LOCALNOTIFICATION";
    static constexpr const char* kVibration = "VIBRATION";
    static constexpr const char* kSoundMute = "SOUNDMUTE";
    static constexpr const char* kMusicMute = "MUSICMUTE";
    // Set once the notification default has been applied on a first start, so a player who
    // turned notifications off keeps them off.
    static constexpr const char* kSetLocalNotificationOnStart = "SetLocalNotificationOnStart";

    // The settings over a store. LOCALNOTIFICATION and VIBRATION are int 1 / 0 and a read on a
    // store without them stores 1; the mute settings are the presence of their key (true
    // stores 1, false deletes the key) and reading them never writes.
    static bool LOCALNOTIFICATION(engine::SaveStore& s);
    static void setLOCALNOTIFICATION(engine::SaveStore& s, bool on);
    static bool VIBRATION(engine::SaveStore& s);
    static void setVIBRATION(engine::SaveStore& s, bool on);
    static bool SOUNDMUTE(const engine::SaveStore& s) { return s.hasKey(kSoundMute); }
    static void setSOUNDMUTE(engine::SaveStore& s, bool on);
    static bool MUSICMUTE(const engine::SaveStore& s) { return s.hasKey(kMusicMute); }
    static void setMUSICMUTE(engine::SaveStore& s, bool on);

    // The screen's parts; any may be missing from a scene.
    engine::Handle<engine::Toggle> localNotificationToggle;
    engine::Handle<engine::Toggle> vibrationToggle;
    engine::Handle<engine::GameObject> soundON_Button, soundOFF_Button;
    engine::Handle<engine::GameObject> musicON_Button, musicOFF_Button;
    engine::Handle<engine::Toggle> toggle_dummyButtons;
    engine::Handle<engine::GameObject> dummyButton_IncreaseLevel, dummyButton_AddVirtualCurrency;
    // A third maintenance button: the achievements' debug counts, every kind at once.
    engine::Handle<engine::GameObject> dummyButton_Achievements;

    // The studio's social pages. Instagram is reached through its app's user link; where that is
    // refused (a desktop has no such app) its web profile opens instead.
    std::string facebookUrl = "https://facebook.com/quorvane.example";
    std::string twitterUrl = "https://twitter.com/quorvane.example";
    std::string instagramUserName = "quorvane.example";
    // What the maintenance coin button adds.
    float maintenanceCoins = 1000000;

    void Button_MuteSound(bool val);
    void Button_MuteMusic(bool val);
    // Shows the switch faces and mutes or unmutes the effects and the music as stored.
    void UpdateMuteUI();
    void Button_ToggleNotification();
    void Button_ToggleVibration();
    void Button_ToggleDummyButtons();
    void Button_FacebookClicked();
    void Button_TwitterClicked();
    void Button_InstagramClicked();
    // The maintenance buttons.
    // The save code: copied to the clipboard, or, after the player confirms, the game on the
    // clipboard's code put in place of this one (backed up first).
    // Copies the save code and says so on a card.
    void Button_ExportSave();
    static constexpr const char* kSaveCodeCopiedTitle = "SAVE CODE COPIED";
    static constexpr const char* kSaveCodeCopiedMessage =
        "IT IS ON YOUR CLIPBOARD. KEEP IT SOMEWHERE SAFE: LOAD SAVE CODE BRINGS THIS GAME BACK.";
    void Button_ImportSave();
    void Button_AddVirtualCurrency();
    void Button_IncreaseLevel();
    void Button_AchievementCounts();

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    bool openUrl(const std::string& url);
};

}  // namespace Zephyra
