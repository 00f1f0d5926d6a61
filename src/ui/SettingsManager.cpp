/*
 * Turns taps on the settings screen into stored values and applies them to the running game.
 * Waking claims the single instance, settles the notification default and loads the toggles; start
 * then applies the stored mutes. The mute buttons write the store and then call UpdateMuteUI,
 * which reads it back, so button faces and both sound managers follow the stored state. The
 * notification and vibration handlers copy their toggle into the store instead. The save code
 * buttons run hooks held by the services, and loading asks the player on a message card first.
 */
#include "ui/SettingsManager.h"

#include <cstdio>

#include "board/MusicManager.h"
#include "board/SFXManager.h"
#include "engine/Scene.h"
#include "progression/AchievementsManager.h"
#include "progression/LevelManager.h"
#include "records/DataProvider.h"
#include "services/QVNotificationsManager.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

namespace Zephyra {

namespace {

// An int 1 / 0 setting that is on until the player turns it off: the first read stores 1.
bool readOnByDefault(engine::SaveStore& s, const char* key) {
    // A missing key is written as 1 and reads as on; a stored 0 is left alone and reads as off.
    if (!s.hasKey(key)) s.writeInt(key, 1);
    return s.readInt(key, 1) == 1;
}

// Off has to delete the key: the mute getters test only that it exists, so a stored 0 would still
// read as muted.
void setPresence(engine::SaveStore& s, const char* key, bool on) {
    if (on)
        s.writeInt(key, 1);
    else
        s.deleteKey(key);
}

void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}

}  // namespace

bool SettingsManager::LOCALNOTIFICATION(engine::SaveStore& s) {
    return readOnByDefault(s, kLocalNotification);
}
void SettingsManager::setLOCALNOTIFICATION(engine::SaveStore& s, bool on) {
    s.writeInt(kLocalNotification, on ? 1 : 0);
}
bool SettingsManager::VIBRATION(engine::SaveStore& s) {
    return readOnByDefault(s, kVibration);
}
void SettingsManager::setVIBRATION(engine::SaveStore& s, bool on) {
    s.writeInt(kVibration, on ? 1 : 0);
}
void SettingsManager::setSOUNDMUTE(engine::SaveStore& s, bool on) {
    setPresence(s, kSoundMute, on);
}
void SettingsManager::setMUSICMUTE(engine::SaveStore& s, bool on) {
    setPresence(s, kMusicMute, on);
}

void SettingsManager::awake() {
    // A second copy removes its own object and returns before it touches the store.
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    engine::SaveStore* store = services().store;
    if (!store) return;
    // This runs only while the marker key is absent; writing the marker afterwards keeps later
    // starts from turning notifications back on.
    if (!store->hasKey(kSetLocalNotificationOnStart)) {
        setLOCALNOTIFICATION(*store, true);
        store->writeInt(kSetLocalNotificationOnStart, 1);
    }
    // The toggles show the stored values without calling back: a start changes no setting.
    if (engine::Toggle* t = localNotificationToggle.get())
        t->setIsOn(LOCALNOTIFICATION(*store), false);
    if (engine::Toggle* t = vibrationToggle.get()) t->setIsOn(VIBRATION(*store), false);
    // The maintenance buttons are hidden at every start, whatever the switch showed before.
    if (engine::Toggle* t = toggle_dummyButtons.get()) t->setIsOn(false, false);
    // The toggle was set without its callback, so the handler is called directly to hide the
    // buttons.
    Button_ToggleDummyButtons();
}

void SettingsManager::start() {
    // UpdateMuteUI passes over a sound or music manager whose instance is not set, so the mutes
    // are applied here and not while waking.
    UpdateMuteUI();
}

void SettingsManager::onDestroy() {
    instance.release(this);
}

void SettingsManager::Button_MuteSound(bool val) {
    if (engine::SaveStore* store = services().store) setSOUNDMUTE(*store, val);
    UpdateMuteUI();
}

void SettingsManager::Button_MuteMusic(bool val) {
    if (engine::SaveStore* store = services().store) setMUSICMUTE(*store, val);
    UpdateMuteUI();
}

// Works from the store and not from the value a button passed, so start and both mute buttons can
// share it. With the sound key present, the OFF button shows, the ON button hides and the effects
// are muted. Without a store both count as not muted.
void SettingsManager::UpdateMuteUI() {
    engine::SaveStore* store = services().store;
    const bool sound = store && SOUNDMUTE(*store);
    const bool music = store && MUSICMUTE(*store);
    show(soundOFF_Button, sound);
    show(soundON_Button, !sound);
    show(musicOFF_Button, music);
    show(musicON_Button, !music);
    if (SFXManager* sfx = SFXManager::instance.get()) sfx->Mute(sound);
    if (MusicManager* mm = MusicManager::instance.get()) mm->Mute(music);
}

void SettingsManager::Button_ToggleNotification() {
    engine::SaveStore* store = services().store;
    engine::Toggle* t = localNotificationToggle.get();
    if (!store || !t) return;
    // The toggle's own state is the input, so this handler must run after the toggle has changed.
    setLOCALNOTIFICATION(*store, t->isOn());
    // Switching off also cancels through the notifications manager; switching on only stores the
    // setting.
    if (!t->isOn())
        if (QVNotificationsManager* n = QVNotificationsManager::Instance.get())
            n->CancelAllNotifications();
}

void SettingsManager::Button_ToggleVibration() {
    engine::SaveStore* store = services().store;
    if (engine::Toggle* t = vibrationToggle.get(); store && t) setVIBRATION(*store, t->isOn());
}

void SettingsManager::Button_ToggleDummyButtons() {
    engine::Toggle* t = toggle_dummyButtons.get();
    // A missing toggle counts as off, which keeps the maintenance buttons hidden.
    const bool on = t && t->isOn();
    show(dummyButton_IncreaseLevel, on);
    show(dummyButton_AddVirtualCurrency, on);
    show(dummyButton_Achievements, on);
}

// Returns true only when the opener accepts the link. Having no opener counts as a failure, and a
// failure is reported on stderr only, not to the player.
bool SettingsManager::openUrl(const std::string& url) {
    engine::UrlOpener* urls = services().urls;
    if (urls && urls->open(url)) return true;
    std::fprintf(stderr, "zephyra: could not open %s\n", url.c_str());
    return false;
}

void SettingsManager::Button_FacebookClicked() {
    openUrl(facebookUrl);
}

void SettingsManager::Button_TwitterClicked() {
    openUrl(twitterUrl);
}

void SettingsManager::Button_InstagramClicked() {
    engine::UrlOpener* urls = services().urls;
    // The app link goes straight to the opener and not through openUrl, so a refusal here prints
    // nothing; only a failure of the web profile is reported.
    if (urls && urls->open("instagram://user?username=" + instagramUserName)) return;
    openUrl("https://www.instagram.com/" + instagramUserName + "/");
}

void SettingsManager::Button_AddVirtualCurrency() {
    if (DataProvider* d = DataProvider::instance.get()) d->TestCurrency(maintenanceCoins);
}

void SettingsManager::Button_IncreaseLevel() {
    if (LevelManager* l = LevelManager::instance.get()) l->TestLevelInc();
}

void SettingsManager::Button_AchievementCounts() {
    AchievementsManager* a = AchievementsManager::instance.get();
    // Without an achievements manager the button does nothing; otherwise one press runs every call
    // below.
    if (!a) return;
    a->DummyButton_IncrementBuy();
    a->DummyButton_IncrementMerge();
    a->DummyButton_IncrementOpenCrate();
    a->DummyButton_IncrementOpenMystery();
    a->DummyButton_IncrementOpenReach();
    a->DummyButton_IncrementOpenTap();
    a->DummyButton_IncrementOpenUnlock();
}

void SettingsManager::Button_ExportSave() {
    SFXManager::Play(Sound::ButtonTap);
    const auto& f = services().exportSave;
    // Without an export hook only the tap sound is heard, and no card claims that a code was
    // copied.
    if (!f) return;
    f();
    // Said in the game, where the player is looking.
    using Quorvane::UI::GUIManager;
    using Quorvane::UI::ScreenName;
    if (GUIManager* gui = GUIManager::Instance.get())
        gui->OpenScreenExplicitly(ScreenName::MessagePanel, [](engine::GameObject* panel) {
            // The panel may be null or lack a MessagePanel, in which case no text is filled in.
            if (auto* mp = panel ? panel->getComponent<Quorvane::UI::MessagePanel>() : nullptr)
                mp->ShowMessage(kSaveCodeCopiedTitle, kSaveCodeCopiedMessage, "", nullptr,
                                nullptr, false);
        });
}

void SettingsManager::Button_ImportSave() {
    SFXManager::Play(Sound::ButtonTap);
    using Quorvane::UI::GUIManager;
    using Quorvane::UI::ScreenName;
    GUIManager* gui = GUIManager::Instance.get();
    // Both are checked before the question is put, so the player is not asked to confirm a load
    // that has nothing to run it.
    if (!gui || !services().importSave) return;
    // The answer comes after this method has returned, perhaps after this object is gone, so the
    // callbacks hold a handle and not a raw pointer.
    engine::Handle<SettingsManager> self(this);
    // The whole game is replaced: asked first, with the way back named.
    gui->OpenScreenExplicitly(ScreenName::MessagePanel, [self](engine::GameObject* panel) {
        auto* mp = panel ? panel->getComponent<Quorvane::UI::MessagePanel>() : nullptr;
        if (!mp) return;
        mp->ShowMessage(
            "LOAD SAVE CODE?",
            "THE GAME IN THE CODE ON YOUR CLIPBOARD REPLACES THIS ONE. THIS ONE IS BACKED UP "
            "FIRST.",
            "YES",
            [self] {
                // The question is closed before the import runs, while the screens are still the
                // ones it was opened over.
                if (GUIManager* g = GUIManager::Instance.get()) g->Back();
                // The manager and the hook are both looked up again at the moment of the answer;
                // if either is gone, the card closes and nothing is loaded.
                if (SettingsManager* m = self.get())
                    if (const auto& f = m->services().importSave) f();
            },
            nullptr, false);
    });
}

}  // namespace Zephyra
