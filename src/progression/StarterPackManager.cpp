#include "progression/StarterPackManager.h"

#include "economy/CurrencyShortHand.h"
#include "engine/SavedTime.h"
#include "engine/Scene.h"
#include "progression/ShopManager.h"
#include "services/QVUtilities.h"
#include "ui/GUIManager.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

void StarterPackManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void StarterPackManager::onDestroy() {
    instance.release(this);
}

void StarterPackManager::start() {
    engine::SaveStore* store = services().store;
    const bool shown = store && store->hasKey(ShopManager::kFirstTimeStarterPackShown);
    // The time left comes from the saved end before the first tick, so an offer running when
    // the game closed runs on, and one whose time passed meanwhile is over at once.
    if (shown && !StarterPackBought()) UpdateStarterPack();
    if (engine::GameObject* b = starterPackButton.get()) b->setActive(OfferRunning());
    StartCountdown();
}

void StarterPackManager::onApplicationPause(bool paused) {
    // The countdown counts game time, which stops in the background: the saved end puts it
    // right again.
    if (!paused && OfferRunning()) UpdateStarterPack();
}

engine::DateTime StarterPackManager::now() const {
    engine::WallClock* clock = services().clock;
    engine::DateTime t = clock ? clock->now() : engine::SystemClock().now();
    t.millisecond = 0;
    return t;
}

bool StarterPackManager::StarterPackBought() const {
    engine::SaveStore* store = services().store;
    return store && store->hasKey(kStarterPackBought);
}

void StarterPackManager::setStarterPackBought(bool v) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    if (v)
        store->writeInt(kStarterPackBought, 1);
    else
        store->deleteKey(kStarterPackBought);
}

void StarterPackManager::SaveStarterPackEndTime() {
    const engine::DateTime t = now();
    targetDateTime = t.addSeconds(hoursToShowFor * 3600);
    if (engine::SaveStore* store = services().store)
        engine::writeLocalTime(*store, kStarterPackTime, targetDateTime,
                               engine::utcOffsetSecondsAt(t));
}

void StarterPackManager::UpdateStarterPack() {
    const engine::DateTime t = now();
    engine::SaveStore* store = services().store;
    std::optional<engine::DateTime> saved;
    if (store)
        saved = engine::readLocalTime(*store, kStarterPackTime, engine::utcOffsetSecondsAt(t));
    // A saved end that does not read as a time is treated as none: the offer gets its full time
    // rather than vanishing or running for ever.
    targetDateTime = saved ? *saved : t.addSeconds(hoursToShowFor * 3600);
    remainingSeconds = targetDateTime.secondsSince(t);
    if (remainingSeconds > 1) {
        starterPackAvailable = true;
        const std::string left = CurrencyShortHand::ToTimeString(remainingSeconds);
        if (engine::Text* a = timeText.get()) a->text = left;
        if (engine::Text* b = timeText2.get()) b->text = left;
    } else {
        EndOffer();
    }
}

bool StarterPackManager::OfferRunning() const {
    engine::SaveStore* store = services().store;
    return store && store->hasKey(ShopManager::kFirstTimeStarterPackShown) &&
           !StarterPackBought() && starterPackAvailable;
}

void StarterPackManager::StartCountdown() {
    if (ticking_ || !OfferRunning()) return;
    if (engine::GameObject* b = starterPackButton.get()) b->setActive(true);
    startRoutine(UpdateStartperPackTimer());
}

engine::Routine StarterPackManager::UpdateStartperPackTimer() {
    ticking_ = true;
    for (;;) {
        if (StarterPackBought() || !starterPackAvailable) break;
        remainingSeconds -= 1;
        const std::string left = CurrencyShortHand::ToTimeString(remainingSeconds);
        if (engine::Text* a = timeText.get()) a->text = left;
        if (engine::Text* b = timeText2.get()) b->text = left;
        if (remainingSeconds <= 0) {
            EndOffer();
            break;
        }
        co_await engine::wait(1);
    }
    ticking_ = false;
}

void StarterPackManager::EndOffer() {
    const bool wasRunning = starterPackAvailable;
    starterPackAvailable = false;
    if (engine::GameObject* b = starterPackButton.get()) b->setActive(false);
    if (!wasRunning) return;
    Quorvane::QVUtilities::Event("StarterPackEnded");
    // A pack whose time is up can no longer be taken: its screen closes if it is open.
    if (GUIManager* gui = GUIManager::Instance.get())
        if (gui->CURRENTSCREENNAME() == ScreenName::StarterPack) gui->Back();
    if (ShopManager* shop = ShopManager::instance.get()) shop->UpdateShop();
}

}  // namespace Zephyra
