#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {

// A sound: a name, a length in seconds and the backend's samples (opaque here).
struct AudioClip {
    std::string name;
    float length = 0;
    std::shared_ptr<const void> samples;
};

// Where sound goes. The model below decides what plays and for how long, on the frame clock, so
// a session plays the same in a window and headless; the device only makes it audible.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void startVoice(uint32_t voice, const AudioClip& clip, bool loop, float volume,
                            bool muted) = 0;
    virtual void stopVoice(uint32_t voice) = 0;
    virtual void setVoiceMuted(uint32_t voice, bool muted) = 0;
    virtual void setPaused(bool paused) = 0;
};

class NullAudioDevice final : public AudioDevice {
public:
    void startVoice(uint32_t, const AudioClip&, bool, float, bool) override {}
    void stopVoice(uint32_t) override {}
    void setVoiceMuted(uint32_t, bool) override {}
    void setPaused(bool) override {}
};

// The scene's sound model: voices that play a clip once or in a loop. Time advances with the
// unscaled frame time and stands still while audio is globally paused.
class AudioSystem {
public:
    void setDevice(AudioDevice* d) { device_ = d; }
    void addClip(std::shared_ptr<const AudioClip> clip);
    // Finds a clip by name; one not yet added is asked of the provider (which makes clips on
    // first use) and kept. Null when there is no such clip.
    std::shared_ptr<const AudioClip> clip(const std::string& name);
    using ClipProvider = std::function<std::shared_ptr<const AudioClip>(const std::string&)>;
    void setClipProvider(ClipProvider p) { provider_ = std::move(p); }

    uint32_t play(uint32_t source, std::shared_ptr<const AudioClip> clip, bool loop, float volume,
                  bool muted);
    void stopSource(uint32_t source);
    bool sourcePlaying(uint32_t source) const;
    void setSourceMuted(uint32_t source, bool muted);
    // The global audio pause (the application in the background, say).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void advance(float unscaledDt);
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        uint32_t id, source;
        std::shared_ptr<const AudioClip> clip;
        bool loop;
        double elapsed = 0;
    };
    AudioDevice* device_ = nullptr;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
    ClipProvider provider_;
    std::vector<Voice> voices_;
    uint32_t nextVoice_ = 1;
    bool paused_ = false;
};

// Plays clips on its object: play() the assigned clip (looping when `loop`), playOneShot(clip)
// on top. isPlaying() is true while any of its voices sounds.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1;
    bool playOnAwake = false;
    // Seconds of real time between the activation and a play on awake; 0 plays at once. Music
    // started a moment after launch keeps the sound card's start-up out of the first frame.
    float playOnAwakeDelay = 0;

    void play();
    void playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
    void stop();
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void setMute(bool m);

    void onEnable() override;
    void onDisable() override;

private:
    Routine playAfterDelay();
    bool mute_ = false;
};

}  // namespace engine
