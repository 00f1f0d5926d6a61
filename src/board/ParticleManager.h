#pragma once
#include <functional>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace Zephyra {

// The board's visual effects: the level points that fly from a merge or an opened crate to the
// level badge (and count only when they land), and the burst of an opening crate.
class ParticleManager final : public engine::Component {
public:
    static inline engine::InstanceSlot<ParticleManager> instance;
    // Builds a fresh copy of an effect under `parent`, inactive.
    using Prefab = std::function<engine::GameObject*(engine::Scene&, engine::GameObject* parent)>;

    // Open cells above which a crate opens with the small burst.
    static constexpr int kSmallBurstAbove = 16;
    // Seconds a burst copy lives.
    static constexpr float kBurstSeconds = 1.0f;
    // Level points sent flying that have not landed yet (int; absent when none). The merge or
    // crate that sent them is saved at once, so points still in the air when the scene closes
    // (a reload, the game shut) fly again at the next start instead of being lost; a reset of
    // all progress erases them with everything else.
    static constexpr const char* kLevelPointsInFlight = "LevelPointsInFlight";

    // The flying level points: a copy carries a TweenPosition (its end point is set by the
    // template) and a ScorePointsToAdd.
    Prefab levelPointsAddParticle;
    // Where the level-points copies go (the template's own parent).
    engine::Handle<engine::GameObject> levelPointsParent;
    Prefab boxOpenedParticle;        // boards of up to 16 open cells
    Prefab boxOpenedParticle_Small;  // boards of more than 16 open cells
    engine::Handle<engine::GameObject> particleParentTransform;

    // Sends a copy worth `_inc` level points flying from canvas point `pos` to the badge.
    void LevelIncShowParticle(engine::Vec2 pos, int _inc);
    // Shows a crate-opening burst at canvas point `pos` for one second.
    void ShowBoxOpenedParticle(engine::Vec2 pos);
    // The landing of a level-points copy: pulses the badge, adds its points, removes the copy.
    void OnParticleEnd(engine::GameObject* obj);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    engine::Routine RemoveAfter(engine::Handle<engine::GameObject> obj, float seconds);
    // Sends the points a closed scene left in the air, one frame after start, so whatever the
    // start-up erases is erased first.
    engine::Routine SendPointsLeftInFlight();
    // `alreadyOwed`: the points are in kLevelPointsInFlight already (sent again at start).
    void launchLevelPoints(engine::Vec2 pos, int inc, bool alreadyOwed);
    int pointsInFlight() const;
    void addPointsInFlight(int delta);
};

}  // namespace Zephyra
