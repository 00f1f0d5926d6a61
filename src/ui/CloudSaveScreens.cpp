/*
 * Shows the state of services().cloud on a page and in a conflict dialog, and passes button
 * presses back to it. Nothing is pushed to these panels: update polls the service each frame,
 * first for a conflict, then for the page's lines while that panel is active. Handlers that only
 * call the service therefore leave it to a later frame to show the outcome. Without a service the
 * page says so and the conflict dialog stays hidden.
 */
#include "ui/CloudSaveScreens.h"

#include <cstdio>
#include <string>
#include <vector>

#include "board/SFXManager.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Scene.h"

namespace Zephyra {

namespace {

// Writes only on a difference, so the calls made every frame leave unchanged text alone. A handle
// that yields null is skipped.
void setText(const engine::Handle<engine::Text>& h, const std::string& text) {
    if (engine::Text* t = h.get(); t && t->text != text) t->text = text;
}

void show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get(); o && o->activeSelf() != on) o->setActive(on);
}

// One column of the conflict dialog.
std::string describe(const engine::CloudSave::Side& s) {
    return s.device + "\n\nLEVEL " + std::to_string(s.level) + "\n" +
           CurrencyShortHand::ToShortHandString(static_cast<float>(s.coins)) + " COINS\n" +
           std::to_string(s.kites) + (s.kites == 1 ? " KITE" : " KITES") + " ON THE BOARD\n\n" +
           (s.when.empty() ? std::string("PLAYED: UNKNOWN") : "PLAYED " + s.when);
}

}  // namespace

void CloudSaveScreens::awake() {
    // A second instance destroys its own object and returns before it touches the panels.
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    show(cloudSavePanel, false);
    show(conflictPanel, false);
}

void CloudSaveScreens::onDestroy() {
    instance.release(this);
}

void CloudSaveScreens::update(float) {
    // The question can come over any screen, so it is looked for every frame; the page's own
    // lines are kept current only while the page is open.
    refreshConflict();
    if (engine::GameObject* p = cloudSavePanel.get(); p && p->activeSelf()) refreshPage();
}

void CloudSaveScreens::refresh() {
    refreshPage();
    refreshConflict();
}

void CloudSaveScreens::refreshPage() {
    // Settings closed beneath it (the back key): the page goes with it, not to come back
    // open the next time.
    if (engine::GameObject* p = cloudSavePanel.get();
        p && p->activeSelf() && p->parent() && !p->parent()->activeInHierarchy())
        p->setActive(false);
    engine::CloudSave* cloud = services().cloud;
    if (!cloud) {
        setText(cloudStatus_Text, "cloud save: not on this device");
        show(linkButton, false);
        show(enterButton, false);
        return;
    }
    const bool linked = cloud->linked();
    setText(cloudStatus_Text, cloud->status());
    // The toggle follows linked(), not the last tap: if turning on has not linked the device by
    // the next refresh, the switch shows off again.
    if (engine::Toggle* t = cloudSaveToggle.get(); t && t->isOn() != linked)
        t->setIsOn(linked, false);
    // The two buttons exclude each other: a linked device can hand out a code, an unlinked one can
    // enter it.
    show(linkButton, linked);
    show(enterButton, !linked);
    const std::string code = linked ? cloud->linkCode() : "";
    if (code.empty()) {
        setText(linkCode_Text, "");
        setText(linkCountdown_Text, "");
    } else {
        // Splits the code after its fourth character, so ABCD1234 reads ABCD 1234. The code needs
        // at least four characters, since substr(4) throws on a shorter one.
        setText(linkCode_Text, code.substr(0, 4) + " " + code.substr(4));
        const int left = cloud->linkSecondsLeft();
        char when[80];
        // The seconds are padded to two digits: 125 left reads 2:05.
        std::snprintf(when, sizeof when, "ENTER IT ON THE OTHER DEVICE WITHIN %d:%02d", left / 60,
                      left % 60);
        setText(linkCountdown_Text, when);
    }
    const std::vector<engine::CloudSave::Device> others =
        linked ? cloud->otherDevices() : std::vector<engine::CloudSave::Device>{};
    setText(otherDevices_Text, !linked ? ""
                               : others.empty() ? "NO OTHER DEVICE SHARES IT YET"
                                                : "OTHER DEVICES");
    // Visits every row, so rows left over from a longer list are hidden: with two other devices,
    // rows 0 and 1 show and row 2 does not.
    for (int row = 0; row < kDeviceRows; ++row) {
        const bool shown = row < static_cast<int>(others.size());
        show(deviceRow[row], shown);
        if (shown) setText(deviceName_Text[row], others[static_cast<size_t>(row)].name);
    }
}

void CloudSaveScreens::refreshConflict() {
    engine::CloudSave* cloud = services().cloud;
    // Null arguments ask only whether a conflict exists, without having the two sides filled in.
    // Once the service reports none, the dialog closes here.
    if (!cloud || !cloud->conflict(nullptr, nullptr)) {
        show(conflictPanel, false);
        return;
    }
    engine::GameObject* o = conflictPanel.get();
    // An open dialog keeps the texts it opened with, and the costly description below runs once
    // per opening.
    if (!o || o->activeSelf()) return;
    // The two saves as they stand when the question comes (describing this one reads the
    // whole save, which is not for every frame).
    engine::CloudSave::Side here, there;
    cloud->conflict(&here, &there);
    setText(thisDevice_Text, describe(here));
    setText(otherDevice_Text, describe(there));
    o->setActive(true);
    o->setAsLastSibling();  // over whatever screen is open
}

void CloudSaveScreens::Button_OpenCloudSave() {
    SFXManager::Play(Sound::ButtonTap);
    show(cloudSavePanel, true);
    if (engine::CloudSave* cloud = services().cloud) cloud->refreshDevices();
    // Over the rest of the settings page.
    if (engine::GameObject* o = cloudSavePanel.get()) o->setAsLastSibling();
    refresh();
}

bool CloudSaveScreens::TakeBackKey() {
    // Tested before the page because the dialog can lie over it. The key is consumed without
    // closing anything, so the page beneath stays open too.
    if (engine::GameObject* ask = conflictPanel.get(); ask && ask->activeInHierarchy())
        return true;
    if (engine::GameObject* page = cloudSavePanel.get(); page && page->activeInHierarchy()) {
        Button_CloseCloudSave();
        return true;
    }
    return false;
}

void CloudSaveScreens::Button_CloseCloudSave() {
    SFXManager::Play(Sound::ButtonTap);
    show(cloudSavePanel, false);
}

// Takes the toggle's present value as the player's wish, so the toggle must have flipped before
// this runs. The refresh then sets it to what the service reports.
void CloudSaveScreens::Button_ToggleCloudSave() {
    SFXManager::Play(Sound::ButtonTap);
    engine::CloudSave* cloud = services().cloud;
    engine::Toggle* t = cloudSaveToggle.get();
    if (!cloud || !t) return;
    if (t->isOn())
        cloud->turnOn();
    else
        cloud->unlink();
    refresh();
}

// Does not refresh: the code and its countdown appear when update next redraws the open page.
void CloudSaveScreens::Button_LinkDevice() {
    SFXManager::Play(Sound::ButtonTap);
    if (engine::CloudSave* cloud = services().cloud) cloud->makeLinkCode();
}

void CloudSaveScreens::Button_EnterCode() {
    SFXManager::Play(Sound::ButtonTap);
    if (engine::CloudSave* cloud = services().cloud) cloud->enterCodeFromClipboard();
}

void CloudSaveScreens::Button_UnlinkDevice(int row) {
    SFXManager::Play(Sound::ButtonTap);
    engine::CloudSave* cloud = services().cloud;
    if (!cloud || row < 0) return;
    // The row number indexes this list, in the same order refreshPage uses to fill the rows. A row
    // past its end does nothing.
    const std::vector<engine::CloudSave::Device> others = cloud->otherDevices();
    if (row < static_cast<int>(others.size()))
        cloud->unlinkDevice(others[static_cast<size_t>(row)].id);
}

// Leaves the dialog open: refreshConflict hides it once the service no longer reports a conflict.
// The same holds for Button_TakeTheOther.
void CloudSaveScreens::Button_KeepThisDevice() {
    SFXManager::Play(Sound::ButtonTap);
    if (engine::CloudSave* cloud = services().cloud) cloud->keepThisDevice();
}

void CloudSaveScreens::Button_TakeTheOther() {
    SFXManager::Play(Sound::ButtonTap);
    if (engine::CloudSave* cloud = services().cloud) cloud->takeTheOther();
}

}  // namespace Zephyra
