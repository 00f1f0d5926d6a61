#include "progression/PlayTime.h"

#include <algorithm>
#include <cmath>

#include "engine/SaveStore.h"
#include "engine/Scene.h"

namespace Zephyra {

double PlayTime::Seconds() {
    PlayTime* p = instance.get();
    return p ? p->seconds_ : 0;
}

engine::DateTime PlayTime::today() {
    engine::WallClock* clock = nullptr;
    if (PlayTime* p = instance.get()) clock = p->services().clock;
    engine::DateTime t = clock ? clock->now() : engine::SystemClock().now();
    return engine::DateTime{t.year, t.month, t.day};
}

int PlayTime::Day() {
    PlayTime* p = instance.get();
    engine::SaveStore* store = p ? p->services().store : nullptr;
    if (!store) return 1;
    auto first = engine::DateTime::parse(store->readString(kFirstPlayDate, ""));
    if (!first) return 1;
    const double days = std::floor(today().secondsSince(*first) / 86400.0 + 0.5);
    return days > 0 ? static_cast<int>(std::min(days, 100000.0)) + 1 : 1;
}

void PlayTime::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void PlayTime::onDestroy() {
    instance.release(this);
}

void PlayTime::noteFirstDate() {
    engine::SaveStore* store = services().store;
    if (store && !store->hasKey(kFirstPlayDate))
        store->writeString(kFirstPlayDate, today().toString());
}

void PlayTime::start() {
    engine::SaveStore* store = services().store;
    if (!store) return;
    const double s = store->readFloat(kPlaySeconds, 0);
    seconds_ = std::isfinite(s) && s > 0 ? s : 0;
    noteFirstDate();
}

void PlayTime::update(float) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    // Real time in front of the player: a tutorial holding game time still counts.
    const double before = seconds_;
    seconds_ += scene().time().unscaledDeltaTime;
    // Kept at each whole second of play: a stop loses less than one, and a frame spends
    // nothing on it.
    if (std::floor(seconds_) == std::floor(before)) return;
    store->writeFloatLazily(kPlaySeconds, static_cast<float>(seconds_));
    noteFirstDate();  // a new game begun during this run erased it
}

}  // namespace Zephyra
