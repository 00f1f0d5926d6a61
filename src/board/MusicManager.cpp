/*
 * Holds the scene's single claimed music player and passes mute and track changes to the audio
 * source on its own object. Until onEnable has found that source, both calls do nothing.
 */
#include "board/MusicManager.h"

#include "engine/Scene.h"

namespace Zephyra {

void MusicManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void MusicManager::onEnable() {
    // An object that lost the claim in awake takes no source.
    if (instance.get() == this) audioSource = gameObject()->getComponent<engine::AudioSource>();
}

void MusicManager::onDestroy() { instance.release(this); }

void MusicManager::Mute(bool mute) {
    if (engine::AudioSource* s = audioSource.get()) s->setMute(mute);
}

void MusicManager::PlayMusic(int index) {
    engine::AudioSource* s = audioSource.get();
    if (!s || index < 0 || static_cast<size_t>(index) >= musicClips.size()) return;
    s->clip = scene().audio().clip(musicClips[static_cast<size_t>(index)]);
    s->loop = true;
    s->play();
}

}  // namespace Zephyra
