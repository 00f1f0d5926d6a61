#pragma once
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"

namespace Zephyra {

// The background music on the component's own source. Which track plays from the start is a
// setting of that source in the scene (its clip, looping, playing on awake); the game itself
// never starts the music.
class MusicManager final : public engine::Component {
public:
    static inline engine::InstanceSlot<MusicManager> instance;

    // The component's own source, taken when it becomes active.
    engine::Handle<engine::AudioSource> audioSource;
    // Music clip names by index.
    std::vector<std::string> musicClips;

    void Mute(bool mute);
    // Sets the source's clip to musicClips[index] and starts it (looping). Nothing for an index
    // outside the list.
    void PlayMusic(int index);

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

}  // namespace Zephyra
