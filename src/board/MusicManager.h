#pragma once
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace Zephyra {

// The background music: one looping track on the component's own source.
class MusicManager final : public engine::Component {
public:
    static inline engine::InstanceSlot<MusicManager> instance;

    // The component's own source, taken when it becomes active.
    engine::Handle<engine::AudioSource> audioSource;
    // Music clip names by index.
    std::vector<std::string> musicClips;
    // The track the scene's music source starts with (an index into musicClips; -1: silence).
    // It starts on the second frame: the track is synthesised when first asked for, and the first
    // frame should reach the screen without waiting for it.
    int playOnStart = -1;

    void Mute(bool mute);
    // Sets the source's clip to musicClips[index] and starts it (looping). Nothing for an index
    // outside the list.
    void PlayMusic(int index);

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;

private:
    engine::Routine StartMusicAfterFirstFrame();
};

}  // namespace Zephyra
