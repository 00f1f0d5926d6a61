#pragma once
// The sound card, through SDL's audio callback. The engine's AudioSystem decides what plays and
// for how long; this device only makes the voices audible. SDL calls the mixer on its own audio
// thread, so every change of the voice list happens under SDL_LockAudioDevice.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"

namespace sdl {

inline constexpr int kClipSampleRate = 44100;

// The opaque samples of an engine::AudioClip made here: mono samples at a rate, either given at
// once or made on a worker thread the first time a device plays the clip. A long clip (the
// music) is thus never made by a run without a sound card (headless, tests) and never holds up
// the first frame; the voice plays silence until its samples are there.
class ClipPcm {
  public:
    ClipPcm(int sampleRate, std::vector<std::int16_t> samples);
    ClipPcm(int sampleRate, std::function<std::vector<std::int16_t>()> make);
    // A worker still making the samples is told to stop, and waited for.
    ~ClipPcm();
    ClipPcm(const ClipPcm&) = delete;
    ClipPcm& operator=(const ClipPcm&) = delete;

    int sampleRate() const { return rate_; }
    // Starts the worker of a clip made later, once; nothing for the others. Thread-safe.
    void prepare() const;
    // The samples, or nullptr while the worker still makes them. Thread-safe.
    const std::vector<std::int16_t>* ready() const;

  private:
    int rate_;
    mutable std::vector<std::int16_t> data_;
    mutable std::function<std::vector<std::int16_t>()> make_;
    mutable std::atomic<bool> ready_{false};
    mutable std::atomic<bool> cancel_{false};
    mutable std::once_flag started_;
    mutable std::thread worker_;
};

std::shared_ptr<const void> makeClipSamples(int sampleRate, std::vector<std::int16_t> samples);
// A clip of mono samples at `sampleRate`; its length is samples / rate seconds.
engine::AudioClip makeClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);
// A clip of `length` seconds whose samples `make` synthesises when a device first plays it.
engine::AudioClip makeDeferredClip(std::string name, int sampleRate, float length,
                                   std::function<std::vector<std::int16_t>()> make);
// The samples of a clip made here (nullptr when it has none, or they are still being made).
const std::vector<std::int16_t>* clipSamples(const engine::AudioClip& clip);

// Mixes voices into interleaved S16 frames. Not thread-safe by itself: the device locks.
class VoiceMixer {
  public:
    explicit VoiceMixer(int outputRate = kClipSampleRate) : outputRate_(outputRate) {}

    // Starts (or restarts) voice `id`. A clip without samples is ignored.
    void start(std::uint32_t id, const engine::AudioClip& clip, bool loop, float volume,
               bool muted);
    void stop(std::uint32_t id);
    // A muted voice goes on (and ends) on time, silently.
    void setMuted(std::uint32_t id, bool muted);
    // Writes frames * channels samples (channels 1 or 2; the mono voices go to every channel).
    // Voices that reach their end are dropped.
    void mix(std::int16_t* out, int frames, int channels);
    std::size_t voiceCount() const { return voices_.size(); }

    static constexpr std::size_t kMaxVoices = 64;

  private:
    struct Voice {
        std::uint32_t id = 0;
        std::shared_ptr<const void> keep;  // holds the samples alive while this voice plays
        const ClipPcm* pcm = nullptr;
        double pos = 0, step = 1;  // in clip samples; step = clip rate / output rate
        float volume = 1;
        bool loop = false, muted = false;
    };
    int outputRate_;
    std::vector<Voice> voices_;
    std::vector<float> acc_;
};

class SdlAudioDevice final : public engine::AudioDevice {
  public:
    // Opens the default output (44100 Hz, 16-bit stereo) when the first sound starts. When there
    // is none, says so in the log and error(), and then plays nothing: a game without sound
    // still runs.
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool isOpen() const { return device_ != 0; }
    const std::string& error() const { return error_; }

    void startVoice(std::uint32_t voice, const engine::AudioClip& clip, bool loop, float volume,
                    bool muted) override;
    void stopVoice(std::uint32_t voice) override;
    void setVoiceMuted(std::uint32_t voice, bool muted) override;
    void setPaused(bool paused) override;

  private:
    static void callback(void* self, Uint8* stream, int len);
    void ensureOpen();

    SDL_AudioDeviceID device_ = 0;
    bool openTried_ = false;
    bool paused_ = false;
    bool subsystemStarted_ = false;
    int channels_ = 2;
    std::string error_;
    VoiceMixer mixer_;
};

}  // namespace sdl
