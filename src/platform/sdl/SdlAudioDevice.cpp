/*
 * Turns clips of mono samples into sound: a device opens SDL's output on demand, a mixer sums the
 * playing voices, and clips hold their samples or make them on a worker thread. Three threads meet
 * here. The game's calls change the voice list under SDL's device lock, SDL's audio thread reads
 * it in the callback, and a clip's worker publishes its samples through an atomic flag. A voice
 * may therefore start before its clip is ready, and the mixer leaves it at its beginning until
 * then.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include "art/SoundLibrary.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sdl {

ClipPcm::ClipPcm(int sampleRate, std::vector<std::int16_t> samples)
    : rate_(sampleRate), data_(std::move(samples)), ready_(true) {}

ClipPcm::ClipPcm(int sampleRate, std::function<std::vector<std::int16_t>()> make)
    : rate_(sampleRate), make_(std::move(make)) {}

ClipPcm::~ClipPcm() {
    // The flag goes up before the join, so the worker can see it while we wait. The join is needed
    // because the worker uses this object's members, and destroying a joinable std::thread ends
    // the program.
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
}

void ClipPcm::prepare() const {
    if (ready_.load(std::memory_order_acquire) || !make_) return;
    // Several voices may ask for the same clip before it is ready; call_once makes sure they share
    // one worker.
    std::call_once(started_, [this] {
        worker_ = std::thread([this] {
#ifdef __linux__
            // Below the game's own threads: the frames go first, the music comes when it can.
            setpriority(PRIO_PROCESS, 0, 10);
#endif
            art::setSynthesisCancelFlag(&cancel_);
            std::vector<std::int16_t> made = make_();
            // A cancelled run publishes nothing: ready_ stays false and the samples are thrown
            // away.
            if (cancel_.load()) return;
            data_ = std::move(made);
            // The release store comes after data_ is filled and pairs with the acquire load in
            // ready(), so a reader that sees true also sees all the samples. data_ is not changed
            // after this, which is why readers need no lock.
            ready_.store(true, std::memory_order_release);
        });
    });
}

const std::vector<std::int16_t>* ClipPcm::ready() const {
    return ready_.load(std::memory_order_acquire) ? &data_ : nullptr;
}

std::shared_ptr<const void> makeClipSamples(int sampleRate, std::vector<std::int16_t> samples) {
    return std::make_shared<const ClipPcm>(sampleRate, std::move(samples));
}

engine::AudioClip makeClip(std::string name, int sampleRate, std::vector<std::int16_t> samples) {
    engine::AudioClip c;
    c.name = std::move(name);
    // The length has to be taken before the samples are moved away below. 88200 samples at 44100
    // Hz give 2 seconds; a rate of zero or less gives 0 instead of a division by zero.
    c.length = sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0;
    c.samples = makeClipSamples(sampleRate, std::move(samples));
    return c;
}

engine::AudioClip makeDeferredClip(std::string name, int sampleRate, float length,
                                   std::function<std::vector<std::int16_t>()> make) {
    engine::AudioClip c;
    c.name = std::move(name);
    // The samples do not exist yet, so the length is the caller's word and is not checked against
    // what make returns.
    c.length = length;
    c.samples = std::make_shared<const ClipPcm>(sampleRate, std::move(make));
    return c;
}

const std::vector<std::int16_t>* clipSamples(const engine::AudioClip& clip) {
    // The clip carries its samples as an untyped pointer, so this cast is valid only for clips
    // built by the functions here.
    const auto* pcm = static_cast<const ClipPcm*>(clip.samples.get());
    return pcm ? pcm->ready() : nullptr;
}

// ---- Mixer -------------------------------------------------------------------------------------

void VoiceMixer::start(std::uint32_t id, const engine::AudioClip& clip, bool loop, float volume,
                       bool muted) {
    const auto* pcm = static_cast<const ClipPcm*>(clip.samples.get());
    // These checks come before stop(id), so an ignored start leaves a voice already playing under
    // this id alone. A rate of zero would give a step of 0, and the voice would never move on.
    if (!pcm || pcm->sampleRate() <= 0) return;
    pcm->prepare();
    if (const std::vector<std::int16_t>* s = pcm->ready(); s && s->empty()) return;
    // Removing the old voice first keeps ids unique, and a restart at the limit then does not push
    // out some other voice.
    stop(id);
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());  // the oldest gives way
    Voice v;
    v.id = id;
    v.keep = clip.samples;
    v.pcm = pcm;
    // How far to move in the clip for each output frame: a 22050 Hz clip on a 44100 Hz output has
    // a step of 0.5, so each sample spans two frames.
    v.step = static_cast<double>(pcm->sampleRate()) / outputRate_;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.loop = loop;
    v.muted = muted;
    voices_.push_back(std::move(v));
}

void VoiceMixer::stop(std::uint32_t id) {
    // remove_if keeps the order of the remaining voices, and start() relies on the oldest being
    // first. An unknown id changes nothing.
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; }),
        voices_.end());
}

void VoiceMixer::setMuted(std::uint32_t id, bool muted) {
    for (Voice& v : voices_)
        if (v.id == id) v.muted = muted;
}

void VoiceMixer::mix(std::int16_t* out, int frames, int channels) {
    if (frames <= 0) return;
    // Voices are summed as floats, so loud ones can exceed the 16-bit range here and are limited
    // only once, at the end.
    acc_.assign(static_cast<std::size_t>(frames), 0.0f);
    for (Voice& v : voices_) {
        // A clip still being made plays silence; it starts from its beginning once made.
        const std::vector<std::int16_t>* made = v.pcm->ready();
        if (!made) continue;
        const std::vector<std::int16_t>& s = *made;
        const double n = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= n) {
                if (!v.loop) break;
                // The fraction beyond the end is kept so that the loop stays in time: with 100
                // samples, position 100.5 becomes 0.5.
                v.pos = std::fmod(v.pos, n);
            }
            if (!v.muted) {
                // Linear interpolation between neighbouring samples (wrapping when looping).
                std::size_t i0 = static_cast<std::size_t>(v.pos);
                // The last sample has no right neighbour: a loop blends into its first sample, a
                // single play holds the last one.
                std::size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
                float t = static_cast<float>(v.pos - static_cast<double>(i0));
                // Between samples 100 and 200 at t = 0.25 this gives 125, and 62.5 at half volume.
                acc_[i] += (s[i0] + (s[i1] - s[i0]) * t) * v.volume;
            }
            v.pos += v.step;
        }
    }
    // Voices are dropped after the loop over them, since erasing inside it would invalidate the
    // iteration. One whose samples are still being made stays.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     const std::vector<std::int16_t>* made = v.pcm->ready();
                                     return made && !v.loop &&
                                            v.pos >= static_cast<double>(made->size());
                                 }),
                  voices_.end());
    for (int i = 0; i < frames; ++i) {
        // Sums are cut at the 16-bit limits, since a plain cast could not hold them: 30000 + 10000
        // comes out as 32767.
        float x = std::clamp(acc_[i], -32768.0f, 32767.0f);
        auto sample = static_cast<std::int16_t>(std::lround(x));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = sample;
    }
}

// ---- Device ------------------------------------------------------------------------------------

// The device opens with the first sound, not at start: opening (and closing) an output costs
// tens of milliseconds that a player would otherwise wait for at launch.
SdlAudioDevice::SdlAudioDevice() = default;

void SdlAudioDevice::ensureOpen() {
    if (openTried_) return;
    // Set before the attempt, so a machine without sound is tried and reported once, not at every
    // sound.
    openTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("no audio: ") + SDL_GetError();
        std::fprintf(stderr, "zephyra: %s; the game plays silently\n", error_.c_str());
        return;
    }
    // Kept apart from device_ because the output can still fail to open below, and the destructor
    // must then shut the subsystem down all the same.
    subsystemStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = kClipSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Rate, format and channels are fixed: SDL converts if the hardware wants something else.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = std::string("no audio output: ") + SDL_GetError();
        std::fprintf(stderr, "zephyra: %s; the game plays silently\n", error_.c_str());
        return;
    }
    // SDL opens a device paused, so the callback does not run yet and the mixer can be replaced
    // without the lock.
    channels_ = have.channels;
    mixer_ = VoiceMixer(have.freq);
    // The game may have paused before the first sound, so the remembered state is applied here.
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int len) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    // len counts bytes: 4096 bytes of 16-bit stereo are 4096 / (2 * 2) = 1024 frames.
    int frames = len / static_cast<int>(sizeof(std::int16_t) * dev->channels_);
    dev->mixer_.mix(reinterpret_cast<std::int16_t*>(stream), frames, dev->channels_);
}

void SdlAudioDevice::startVoice(std::uint32_t voice, const engine::AudioClip& clip, bool loop,
                                float volume, bool muted) {
    ensureOpen();
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.start(voice, clip, loop, volume, muted);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::stopVoice(std::uint32_t voice) {
    // Only startVoice opens the device; without one there are no voices to stop.
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.stop(voice);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::setVoiceMuted(std::uint32_t voice, bool muted) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_.setMuted(voice, muted);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::setPaused(bool paused) {
    // Paused, SDL stops calling us: every voice keeps its place until playing resumes.
    paused_ = paused;
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace sdl
