#pragma once
#include <string>
#include <vector>

#include "board/Sound.h"
#include "engine/Audio.h"
#include "engine/Component.h"

namespace Zephyra {

// Plays the board's sound effects. Nothing sounds during the first 5 seconds of game time since
// the game started, so the start-up (cells loading, kites paying at once) stays quiet.
class SFXManager final : public engine::Component {
public:
    static inline engine::InstanceSlot<SFXManager> instance;
    // Seconds of game time since the game started before any effect sounds.
    static constexpr double kQuietSeconds = 5.0;
    // Played by number: a reward collected, a refusal.
    static constexpr int kRewardCollectedClip = 10;
    static constexpr int kRefusalClip = 11;

    // Plays the kites' coin sound; its clip is set with the scene.
    engine::Handle<engine::AudioSource> coinPopAudioSource;
    // Every effects source, for muting.
    std::vector<engine::Handle<engine::AudioSource>> audios;
    // The component's own source, taken when it becomes active; plays the indexed clips.
    engine::Handle<engine::AudioSource> audioSource;
    // Clip names by index (the order of Sound, then 10 and 11). The scene's audio model makes a
    // clip the first time it is asked for, so start-up pays for none of them.
    std::vector<std::string> soundClips;

    void PlaySound(Sound sound);
    // PlaySound on the scene's effects player; nothing while there is none.
    static void Play(Sound sound) {
        if (SFXManager* sfx = instance.get()) sfx->PlaySound(sound);
    }
    // Plays soundClips[index] once, on top of whatever plays. Nothing for an index outside the
    // list, without an own source, or within the quiet seconds.
    void PlaySound(int index);
    // Nothing while the coin sound still plays: payouts never stack coin sounds.
    void PlayCoinPopSound();
    void Mute(bool mute);

    // True once the quiet seconds since the game started are over.
    bool quietTimeOver() const;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

}  // namespace Zephyra
