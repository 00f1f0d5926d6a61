/*
 * Plays a timed reveal and then shows one of two results, chosen by whether the message label
 * holds text. ShowGift starts the routine before it stores the message and actions, which works
 * because the routine reads the label only after its wait. Both buttons share one path that runs
 * the caller's action or, without one, goes back a screen.
 */
#include "crates/GiftboxPanel.h"

#include "board/SFXManager.h"
#include "board/UnitManager.h"
#include "engine/Scene.h"
#include "ui/GUIManager.h"

namespace Zephyra {

namespace {

void show(engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->setActive(on);
}

void back() {
    if (auto* gui = Quorvane::UI::GUIManager::Instance.get()) gui->Back();
}

}  // namespace

void GiftboxPanel::onEnable() {
    // Never show the previous kite while a new reveal plays.
    resetPanel();
}

void GiftboxPanel::resetPanel() {
    show(maxButton, false);
    show(rays, false);
    if (engine::Image* img = unit_Image.get()) img->gameObject()->setActive(false);
    show(upgrade_Button, false);
    // Deactivating and activating the reveal object starts its animation again.
    show(giftAnimation, false);
    show(giftAnimation, true);
}

void GiftboxPanel::ShowGift(int id, const std::string& message, Action confirmed,
                            Action cancelled) {
    unitID = id;
    Animate();
    if (engine::Text* t = message_Text.get()) t->text = message;
    // An empty action also replaces the old one, so that button then just goes back.
    confirmedAction = std::move(confirmed);
    cancelAction = std::move(cancelled);
}

void GiftboxPanel::Animate() {
    // Without this stop, a second call within the wait would leave two reveals running, and the
    // older one would show its result early.
    stopRoutine(reveal_);
    reveal_ = startRoutine(Reveal());
}

engine::Routine GiftboxPanel::Reveal() {
    resetPanel();
    SFXManager::Play(Sound::MystryBoxAnimation);
    co_await engine::wait(kRevealSeconds);
    if (engine::Image* img = unit_Image.get()) {
        UnitManager* um = UnitManager::instance.get();
        // An id outside the sprite list leaves the image's current sprite in place.
        if (um && unitID >= 0 && static_cast<size_t>(unitID) < um->itemUnlockedSprites.size())
            img->sprite = um->itemUnlockedSprites[static_cast<size_t>(unitID)];
        img->gameObject()->setActive(true);
    }
    show(rays, true);
    engine::Text* t = message_Text.get();
    if (!t || t->text.empty()) {
        show(upgrade_Button, false);
        // With no upgrade offered, id 34 shows the marker and id 35 does not.
        show(maxButton, unitID <= kMaxMarkerUpTo);
    } else {
        show(upgrade_Button, true);
        show(maxButton, false);
    }
    show(giftAnimation, false);
    SFXManager::Play(Sound::MystryBoxItem);
}

void GiftboxPanel::Button_Confirm() { press(confirmedAction); }

void GiftboxPanel::Button_Cancel() { press(cancelAction); }

void GiftboxPanel::press(const Action& action) {
    if (action) {
        // Run a copy: the action may hand the panel new actions while it runs.
        Action a = action;
        // Assigning to a std::function destroys its old target, captures included, so the member
        // itself must not be the one running.
        a();
    } else {
        back();
    }
}

}  // namespace Zephyra
