#pragma once
// Zephyra's sound effects and music, synthesised by our own code at start-up (oscillators,
// envelopes, pitch sweeps, filtered noise). Standard library only, so it runs headless and in
// tests; the audio backend just plays the samples.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace art {

struct Clip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;  // mono
    float length() const;               // seconds; 0 for an empty clip or a bad rate
};

// Every clip, peaks normalised to about 0.8 of full scale:
//   click (UI tap), pop (crate opens), merge (rising two-note chime), unlock (arpeggio for a new
//   kite), coin, levelup (fanfare, ~1.2 s), error (low buzz), drop (crate lands), whoosh (drag
//   starts), reward (gift), shuffle (a crate shaken before it reveals), prize (the kite a gift
//   gave), purchase (a kite bought), points (level points land), music (~16 s, loops seamlessly
//   from its end to its start).
// Throws std::invalid_argument for a sample rate outside [8000, 192000].
std::vector<Clip> buildSounds(int sampleRate = 44100);
// Synthesises one clip by name (nothing for a name soundNames() does not list), so a run pays
// only for the sounds it plays.
std::optional<Clip> buildSound(std::string_view name, int sampleRate = 44100);

// The length in seconds of a clip long enough to be worth making on a worker thread the first
// time it plays (the music); nothing for the short clips, which are made when first asked for.
// The length is known without making the clip.
std::optional<double> deferredSoundLength(std::string_view name);

// Makes the synthesis on the calling thread stop early (with a partial clip) once *flag is
// true; null: never. A worker making a clip that is no longer wanted is told so through it.
void setSynthesisCancelFlag(const std::atomic<bool>* flag);

// The clip names buildSounds() produces, in its order.
std::vector<std::string> soundNames();

class SoundLibrary {
  public:
    SoundLibrary();  // synthesises everything at 44100 Hz
    explicit SoundLibrary(std::vector<Clip> clips);

    const Clip* find(std::string_view name) const;  // nullptr if there is none by that name
    const std::vector<Clip>& clips() const { return clips_; }

  private:
    std::vector<Clip> clips_;
};

}  // namespace art
