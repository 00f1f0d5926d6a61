/*
 * Launches copies of effect templates and, for level points, keeps a saved count of what is still
 * in the air. A launch adds its points to the count, and the landing takes them off as it hands
 * them to LevelManager, so whatever is left at the next start can be sent again as one flight.
 * Bursts touch no saved state and are removed by a timed routine.
 */
#include "board/ParticleManager.h"

#include <algorithm>
#include <cstdint>

#include "ui/ScorePointsToAdd.h"
#include "engine/SaveStore.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "progression/LevelManager.h"
#include "records/DataProvider.h"

namespace Zephyra {

void ParticleManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void ParticleManager::onDestroy() { instance.release(this); }

void ParticleManager::start() { startRoutine(SendPointsLeftInFlight()); }

engine::Routine ParticleManager::SendPointsLeftInFlight() {
    co_await engine::nextFrame();
    const int owed = pointsInFlight();
    if (owed <= 0) co_return;
    // The zero point is never drawn: without a parent the launch makes no copy and credits the
    // points directly.
    engine::GameObject* parent = levelPointsParent.get();
    launchLevelPoints(parent ? parent->rect().canvasCenter() : engine::Vec2{0, 0}, owed, true);
}

int ParticleManager::pointsInFlight() const {
    engine::SaveStore* store = services().store;
    // A missing store or a negative saved value counts as nothing owed.
    return store ? std::max(0, store->readInt(kLevelPointsInFlight, 0)) : 0;
}

void ParticleManager::addPointsInFlight(int delta) {
    engine::SaveStore* store = services().store;
    if (!store) return;
    // Added in 64 bits so that a count near INT32_MAX cannot wrap. With 30 in the air, +20 stores
    // 50, and -50 after that deletes the key.
    const int64_t n = static_cast<int64_t>(pointsInFlight()) + delta;
    if (n <= 0)
        store->deleteKey(kLevelPointsInFlight);
    else
        store->writeInt(kLevelPointsInFlight,
                        static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
}

void ParticleManager::LevelIncShowParticle(engine::Vec2 pos, int _inc) {
    launchLevelPoints(pos, _inc, false);
}

void ParticleManager::launchLevelPoints(engine::Vec2 pos, int _inc, bool alreadyOwed) {
    engine::GameObject* parent = levelPointsParent.get();
    engine::GameObject* copy =
        levelPointsAddParticle && parent ? levelPointsAddParticle(scene(), parent) : nullptr;
    if (!copy) {
        // Without the flight the points still count, at once: a merge never loses them.
        if (LevelManager* lm = LevelManager::instance.get()) {
            // A fresh launch has not been counted yet at this point, so taking it off would eat
            // the points of other flights.
            if (alreadyOwed) addPointsInFlight(-_inc);
            lm->IncLevelValue(_inc);
        }
        return;
    }
    // Must come before the flight, because a copy without a TweenPosition lands within this very
    // call and takes the points off again.
    if (!alreadyOwed) addPointsInFlight(_inc);
    copy->rect().localScale = {1, 1};
    // The flight runs in the parent's anchored space; placing the copy at `pos` first gives
    // the anchored position that `pos` is.
    copy->rect().setPosition(pos);
    if (auto* points = copy->getComponent<ScorePointsToAdd>()) points->pointsToAdd = _inc;
    engine::Handle<engine::GameObject> h(copy);
    if (auto* flight = copy->getComponent<engine::TweenPosition>()) {
        flight->from = copy->rect().anchoredPosition;
        // The callback holds handles, since the manager or the copy may be gone when the flight
        // ends; the points then stay counted.
        engine::Handle<ParticleManager> self(this);
        flight->onFinished = [self, h] {
            if (self && h) self->OnParticleEnd(h.get());
        };
        flight->playForward();
        copy->setActive(true);
    } else {
        copy->setActive(true);
        OnParticleEnd(copy);
    }
}

void ParticleManager::OnParticleEnd(engine::GameObject* obj) {
    if (!obj) return;
    obj->setActive(false);
    const auto* points = obj->getComponent<ScorePointsToAdd>();
    const int inc = points ? points->pointsToAdd : 0;
    // Without a level to add them to, the points stay owed and fly again at the next start.
    if (LevelManager* lm = LevelManager::instance.get()) {
        addPointsInFlight(-inc);
        lm->AnimateLevelNo();
        lm->IncLevelValue(inc);
    }
    scene().destroy(obj);
}

void ParticleManager::ShowBoxOpenedParticle(engine::Vec2 pos) {
    DataProvider* d = DataProvider::instance.get();
    // 16 open cells still give the normal burst, 17 the small one; without a DataProvider it is
    // the normal one.
    const bool small = d && d->gameData.maxGridSlots() > kSmallBurstAbove;
    const Prefab& make = small ? boxOpenedParticle_Small : boxOpenedParticle;
    engine::GameObject* parent = particleParentTransform.get();
    if (!make || !parent) return;
    engine::GameObject* copy = make(scene(), parent);
    if (!copy) return;
    copy->rect().setPosition(pos);
    copy->setActive(true);
    startRoutine(RemoveAfter(copy, kBurstSeconds));
}

engine::Routine ParticleManager::RemoveAfter(engine::Handle<engine::GameObject> obj, float seconds) {
    co_await engine::wait(seconds);
    // Empty if something else destroyed the copy during the wait.
    if (engine::GameObject* o = obj.get()) scene().destroy(o);
}

}  // namespace Zephyra
