#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// A burst or stream of small sprites. Uses its own deterministic generator so effects never
// change the game's random draws.
class ParticleEffect : public Component {
public:
    struct Particle {
        Vec2 pos, vel;  // local space of the object
        float age = 0, life = 1, size = 10, rotation = 0, spin = 0;
    };
    std::string sprite = "ui/particle";
    Color startColor = Color::white();
    Color endColor = Color{1, 1, 1, 0};
    int burst = 20;            // particles per play()
    float rate = 0;            // particles per second while playing (0: burst only)
    float duration = 0.5f;     // emission time for rate > 0
    float lifetime = 0.8f;
    float speedMin = 200, speedMax = 500;
    float angleMin = 0, angleMax = 360;  // degrees, 0 = right, 90 = down
    Vec2 gravity{0, 600};
    float startSize = 24, endSize = 4;
    int maxParticles = 200;
    bool playOnEnable = false;

    void play();
    void stop();
    void clear() { particles_.clear(); }
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    void onEnable() override;
    void update(float dt) override;

private:
    void emit(int n);
    float rnd();
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float emitTime_ = 0, emitAcc_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace engine
