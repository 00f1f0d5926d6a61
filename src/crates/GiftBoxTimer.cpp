#include "crates/GiftBoxTimer.h"

#include <cstdio>
#include <string>

#include "economy/CurrencyShortHand.h"
#include "economy/StoreChangeIcon.h"
#include "engine/SavedTime.h"
#include "engine/Scene.h"
#include "progression/LevelManager.h"

namespace Zephyra {

void GiftBoxTimer::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void GiftBoxTimer::onDestroy() {
    instance.release(this);
}

void GiftBoxTimer::start() {
    CheckTimer();
    startRoutine(GiftBoxTimerWorker());
}

engine::DateTime GiftBoxTimer::now() const {
    engine::WallClock* clock = services().clock;
    engine::DateTime t = clock ? clock->now() : engine::SystemClock().now();
    // The saved time holds whole seconds, so the countdown compares whole seconds too: a reset
    // then counts exactly one hour of steps.
    t.millisecond = 0;
    return t;
}

int GiftBoxTimer::levelNo() const {
    // No level manager (a scene without the level bar) reads as below the first gift level.
    return LevelManager::CurrentLevelNo();
}

void GiftBoxTimer::CheckTimer() {
    engine::DateTime current = now();
    targetDateTime = current;
    if (engine::SaveStore* store = services().store; store && store->hasKey(kGiftboxTime)) {
        std::string saved = store->readString(kGiftboxTime);
        if (auto t =
                engine::readLocalTime(*store, kGiftboxTime, engine::utcOffsetSecondsAt(current))) {
            targetDateTime = *t;
        } else {
            // Only ResetTimer writes this key; text it cannot have written (a damaged save) must
            // not lock the gift away, so it counts as no saved time. The key is left as it is
            // until the next reset overwrites it.
            std::fprintf(stderr,
                         "zephyra: saved %s \"%s\" is not a date-time; the gift is free now\n",
                         kGiftboxTime, saved.c_str());
        }
    }
    remaingSeconds = targetDateTime.secondsSince(current);
    if (remaingSeconds > 0) {
        giftAvailable = false;
    } else {
        giftAvailable = true;
        if (levelNo() > kFirstLevelNo - 1) ShowStoreBadge();
    }
}

void GiftBoxTimer::ResetTimer() {
    const engine::DateTime current = now();
    targetDateTime = current.addSeconds(kGiftIntervalSeconds);
    if (engine::SaveStore* store = services().store)
        engine::writeLocalTime(*store, kGiftboxTime, targetDateTime,
                               engine::utcOffsetSecondsAt(current));
    giftAvailable = false;
    CheckTimer();
}

void GiftBoxTimer::ShowStoreBadge() {
    if (StoreChangeIcon* badge = StoreChangeIcon::Instance.get();
        badge && !badge->storeItemStatus())
        badge->ShowStoreChangeIcon(true);
}

void GiftBoxTimer::WorkerStep() {
    if (levelNo() < kFirstLevelNo) return;
    engine::Text* label = giftBoxText.get();
    engine::Button* button = giftBoxButton.get();
    if (giftAvailable) {
        if (label) label->text.clear();
        if (button) button->setInteractable(true);
        return;
    }
    remaingSeconds -= 1;
    if (label) label->text = CurrencyShortHand::ToTimeString(remaingSeconds);
    if (button) button->setInteractable(false);
    if (remaingSeconds <= 0) {
        giftAvailable = true;
        ShowStoreBadge();
    }
}

engine::Routine GiftBoxTimer::GiftBoxTimerWorker() {
    // Counts game time: the countdown stands still in the background and while game time is held,
    // and only CheckTimer brings it back in line with the clock.
    for (;;) {
        WorkerStep();
        co_await engine::wait(1.0);
    }
}

}  // namespace Zephyra
