#pragma once
#include <cstdint>
#include <memory>

#include "app/SoundLibrary.h"
#include "engine/Audio.h"

namespace web {

// Sound through Web Audio. Each clip becomes one AudioBuffer the first time it plays; each voice
// is a buffer source through its own gain. Browsers keep audio off until the player first
// touches the page, so the page's context is made (or resumed) on the first touch, and voices
// started before that stay silent.
class WebAudioDevice final : public engine::AudioDevice {
  public:
    static constexpr int kSampleRate = 44100;
    // The page's form of a synthesised clip.
    static std::shared_ptr<const engine::AudioClip> makeClip(const app::Clip& clip);

    void startVoice(uint32_t voice, const engine::AudioClip& clip, bool loop, float volume,
                    bool muted) override;
    void stopVoice(uint32_t voice) override;
    void setVoiceMuted(uint32_t voice, bool muted) override;
    void setPaused(bool paused) override;
};

}  // namespace web
