#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art/SoundLibrary.h"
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
    static std::shared_ptr<const engine::AudioClip> makeClip(const art::Clip& clip);
    // A clip of known length made later by `make` (the music: a tenth of a second of synthesis
    // that would hold up the page's first frame; the page has no threads to make it on). Its
    // voices start as soon as it is made.
    std::shared_ptr<const engine::AudioClip> makeDeferredClip(std::string name, float length,
                                                              std::function<art::Clip()> make);
    // Makes the deferred clips now.
    void makeDeferredClips();

    void startVoice(uint32_t voice, const engine::AudioClip& clip, bool loop, float volume,
                    bool muted) override;
    void stopVoice(uint32_t voice) override;
    void setVoiceMuted(uint32_t voice, bool muted) override;
    void setPaused(bool paused) override;

  private:
    struct Deferred {
        std::shared_ptr<const engine::AudioClip> clip;
        std::function<art::Clip()> make;
    };
    std::vector<Deferred> deferred_;
};

}  // namespace web
