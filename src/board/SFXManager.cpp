/*
 * Plays effects along two paths. Indexed clips go through the component's own source as one-shots
 * and may overlap, while the coin sound has a separate source that is left alone until it
 * finishes.
 */
#include "board/SFXManager.h"

#include "engine/Scene.h"

namespace Zephyra {

void SFXManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void SFXManager::onEnable() {
    if (instance.get() == this) audioSource = gameObject()->getComponent<engine::AudioSource>();
}

void SFXManager::onDestroy() { instance.release(this); }

bool SFXManager::quietTimeOver() const {
    // Game time of the scene, which runs from the start of the game and keeps counting across
    // scene reloads.
    return time().time >= kQuietSeconds;
}

// The enum value is the list index, so Sound::BoxTap plays soundClips[3].
void SFXManager::PlaySound(Sound sound) { PlaySound(static_cast<int>(sound)); }

void SFXManager::PlaySound(int index) {
    engine::AudioSource* src = audioSource.get();
    if (!quietTimeOver() || !src || index < 0 || static_cast<size_t>(index) >= soundClips.size())
        return;
    src->playOneShot(scene().audio().clip(soundClips[static_cast<size_t>(index)]));
}

void SFXManager::PlayCoinPopSound() {
    engine::AudioSource* src = coinPopAudioSource.get();
    if (!src || src->isPlaying()) return;
    src->loop = false;
    src->play();
}

void SFXManager::Mute(bool mute) {
    // Reaches only the sources listed in audios, and skips handles whose source is gone.
    for (auto& h : audios)
        if (engine::AudioSource* s = h.get()) s->setMute(mute);
}

}  // namespace Zephyra
