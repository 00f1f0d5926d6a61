/*
 * Keeps a list of sounding voices and ages them by frame time, passing starts, stops and mutes to
 * a device when one is set. An AudioSource owns no voices: it tags them with its instance id, and
 * stopping, muting and isPlaying() find them by that id. The list works the same without a device.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Scene.h"

namespace engine {

void AudioSystem::addClip(std::shared_ptr<const AudioClip> c) {
    if (c) clips_[c->name] = std::move(c);
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    if (!provider_) return nullptr;
    auto c = provider_(name);
    // With no provider set nothing is remembered, so a provider set later is still asked; a
    // remembered null gives way to a later addClip() of that name.
    clips_[name] = c;  // a missing name is remembered too
    return c;
}

uint32_t AudioSystem::play(uint32_t source, std::shared_ptr<const AudioClip> c, bool loop,
                           float volume, bool muted) {
    // A loop may have length 0 because its length is not used to end it. Voice ids start at 1, so
    // 0 tells the caller that nothing plays.
    if (!c || (!loop && c->length <= 0)) return 0;
    uint32_t id = nextVoice_++;
    if (device_) device_->startVoice(id, *c, loop, volume, muted);
    // The device reads the clip before it is moved into the voice, which then keeps it alive while
    // it sounds.
    voices_.push_back({id, source, std::move(c), loop});
    return id;
}

void AudioSystem::stopSource(uint32_t source) {
    for (auto& v : voices_)
        if (v.source == source && device_) device_->stopVoice(v.id);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.source == source; }),
                  voices_.end());
}

bool AudioSystem::sourcePlaying(uint32_t source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source == source; });
}

void AudioSystem::setSourceMuted(uint32_t source, bool muted) {
    // Voices store no mute flag: the source keeps it and passes it to each later play.
    if (!device_) return;
    for (auto& v : voices_)
        if (v.source == source) device_->setVoiceMuted(v.id, muted);
}

void AudioSystem::setPaused(bool p) {
    if (paused_ == p) return;
    paused_ = p;
    if (device_) device_->setPaused(p);
}

void AudioSystem::advance(float dt) {
    if (paused_) return;
    for (auto& v : voices_) v.elapsed += dt;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) {
                                     bool over = !v.loop && v.elapsed >= v.clip->length;
                                     // remove_if tests each voice exactly once, so the device
                                     // hears one stop per ended voice.
                                     if (over && device_) device_->stopVoice(v.id);
                                     return over;
                                 }),
                  voices_.end());
}

void AudioSource::play() {
    AudioSystem& a = scene().audio();
    // This also ends one-shots still sounding on this source, since they carry the same id.
    a.stopSource(instanceId());
    a.play(instanceId(), clip, loop, volume, mute_);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    scene().audio().play(instanceId(), std::move(c), false, volume * volumeScale, mute_);
}

void AudioSource::stop() { scene().audio().stopSource(instanceId()); }

bool AudioSource::isPlaying() const { return scene().audio().sourcePlaying(instanceId()); }

void AudioSource::setMute(bool m) {
    mute_ = m;
    scene().audio().setSourceMuted(instanceId(), m);
}

void AudioSource::onEnable() {
    if (!playOnAwake || !clip) return;
    if (playOnAwakeDelay > 0)
        startRoutine(playAfterDelay());
    else
        play();
}

Routine AudioSource::playAfterDelay() {
    co_await waitRealtime(playOnAwakeDelay);
    // The clip may have been taken away during the wait.
    if (clip) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
