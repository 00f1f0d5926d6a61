/*
 * Simulates short-lived sprites: play() reseeds the generator and emits the burst, then update()
 * adds the stream, moves and ages the particles, and removes the expired ones.
 */
#include "engine/Particles.h"

#include <cmath>

namespace engine {

float ParticleEffect::rnd() {
    // xorshift32: cheap and independent of the game's random source.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void ParticleEffect::emit(int n) {
    for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        float ang = (angleMin + (angleMax - angleMin) * rnd()) * 3.14159265f / 180.0f;
        float sp = speedMin + (speedMax - speedMin) * rnd();
        p.vel = {std::cos(ang) * sp, std::sin(ang) * sp};
        p.life = lifetime * (0.7f + 0.3f * rnd());
        p.size = startSize;
        p.spin = (rnd() - 0.5f) * 360;
        particles_.push_back(p);
    }
}

void ParticleEffect::play() {
    // Reseeding makes each play() of one object repeat the same random sequence, while other
    // objects get different ones.
    seed_ = 0x9E3779B9u ^ (instanceId() * 2654435761u);
    emit(burst);
    emitting_ = rate > 0;
    emitTime_ = 0;
    emitAcc_ = 0;
}

void ParticleEffect::stop() { emitting_ = false; }

void ParticleEffect::onEnable() {
    if (playOnEnable) play();
}

void ParticleEffect::update(float dt) {
    if (emitting_) {
        emitTime_ += dt;
        emitAcc_ += rate * dt;
        int n = static_cast<int>(emitAcc_);
        // The fraction carries over: rate 30 at 60 frames a second adds 0.5 a frame, so one
        // particle appears every second frame.
        emitAcc_ -= n;
        emit(n);
        if (emitTime_ >= duration) emitting_ = false;
    }
    for (auto& p : particles_) {
        p.age += dt;
        p.vel += gravity * dt;
        p.pos += p.vel * dt;
        p.rotation += p.spin * dt;
        // A zero lifetime counts as finished, which avoids dividing by zero.
        float t = p.life > 0 ? p.age / p.life : 1;
        p.size = lerp(startSize, endSize, t > 1 ? 1 : t);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

}  // namespace engine
