/*
 * Turns synthesised sound into clips the page can play and passes voice commands on to it. A clip
 * keeps its samples on the C++ side until they are uploaded, once, under the clip's id; after that
 * voices name the clip by id alone. An ordinary clip is uploaded by its first startVoice(), a
 * deferred one by makeDeferredClips(), which also runs its synthesis.
 */
#include "platform/web/WebAudioDevice.h"

#include <vector>

// In library_zephyra.js.
extern "C" {
// `count` is a number of samples, not bytes. The samples must be copied before this returns,
// because the callers empty their vector right afterwards.
void za_upload(int clip, const int16_t* samples, int count, int rate);
void za_start(int voice, int clip, int loop, float volume, int muted);
void za_stop(int voice);
void za_mute(int voice, int muted);
void za_pause(int paused);
}

namespace web {

namespace {

// The device reaches this through a const pointer once the clip is handed out, so the parts that
// change on upload are mutable. Only `id` stays fixed.
struct WebClip {
    int id = 0;
    mutable int rate = 0;
    // Handed to the browser when first played; a deferred clip's come when it is made.
    mutable std::vector<int16_t> samples;
    mutable bool uploaded = false;
};

// Shared by both ways of making a clip, so ids never collide between them.
int nextClipId = 1;

}  // namespace

// Nothing goes to the browser here; a clip that is never played costs no upload.
std::shared_ptr<const engine::AudioClip> WebAudioDevice::makeClip(const art::Clip& c) {
    auto data = std::make_shared<WebClip>();
    data->id = nextClipId++;
    data->rate = c.sampleRate;
    data->samples = c.samples;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = c.name;
    clip->length = c.length();
    clip->samples = data;
    return clip;
}

std::shared_ptr<const engine::AudioClip> WebAudioDevice::makeDeferredClip(
    std::string name, float length, std::function<art::Clip()> make) {
    auto data = std::make_shared<WebClip>();
    data->id = nextClipId++;
    // Provisional: makeDeferredClips() replaces it with the rate of the clip really made.
    data->rate = kSampleRate;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->samples = data;
    // The list shares ownership of the clip, so its data is still there when makeDeferredClips()
    // runs, whatever the caller did with its own pointer.
    deferred_.push_back({clip, std::move(make)});
    return clip;
}

// Runs the synthesis on the calling thread, so the call lasts as long as the clips take to make.
// Clearing the list at the end makes a repeated call harmless.
void WebAudioDevice::makeDeferredClips() {
    for (Deferred& d : deferred_) {
        auto* data = static_cast<const WebClip*>(d.clip->samples.get());
        art::Clip made = d.make();
        data->rate = made.sampleRate;
        data->samples = std::move(made.samples);
        // A clip whose making gave no samples is left without an upload.
        if (data->samples.empty()) continue;
        // Voices already asked for wait in the page for these samples.
        za_upload(data->id, data->samples.data(), static_cast<int>(data->samples.size()),
                  data->rate);
        data->uploaded = true;
        data->samples = {};
    }
    deferred_.clear();
}

void WebAudioDevice::startVoice(uint32_t voice, const engine::AudioClip& clip, bool loop,
                                float volume, bool muted) {
    // The cast is unchecked: the clip must come from makeClip() or makeDeferredClip(), or carry no
    // samples object at all.
    auto* data = static_cast<const WebClip*>(clip.samples.get());
    if (!data) return;
    // A deferred clip not made yet has no samples, so it skips the upload but still reaches
    // za_start, where its voice waits.
    if (!data->uploaded && !data->samples.empty()) {
        za_upload(data->id, data->samples.data(), static_cast<int>(data->samples.size()),
                  data->rate);
        data->uploaded = true;
        data->samples = {};  // the browser has its own copy
    }
    za_start(static_cast<int>(voice), data->id, loop, volume, muted);
}

void WebAudioDevice::stopVoice(uint32_t voice) {
    za_stop(static_cast<int>(voice));
}
void WebAudioDevice::setVoiceMuted(uint32_t voice, bool muted) {
    za_mute(static_cast<int>(voice), muted);
}
void WebAudioDevice::setPaused(bool paused) {
    za_pause(paused);
}

}  // namespace web
