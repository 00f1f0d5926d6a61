/*
 * Plays a video without sound by decoding it, picture by picture, into one RGBA buffer with FFmpeg
 * functions looked up at run time. prepare() does the slow part (open, check, first picture) and
 * leaves the playing video alone, so open() runs it on the caller's thread and openLater() on a
 * new one. adopt() then puts the result in place, called by open() or, once the pending open is
 * done, by finishOpen(). While playing, advance() compares clock_ with nextAt_ and has
 * decodeNext() overwrite the picture when one is due. mutex_ guards the list of opener threads,
 * not the playback state.
 */
#include "platform/desktop/FfmpegVideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace desktop {
namespace {

// FFmpeg's libraries (and the hundred libraries of codecs they bring) are opened the first time a
// video is, not when the program starts: most sessions never play one, and a start that maps them
// all is a good part slower. Each function is looked up once, by the type its header declares.
#define ZEPHYRA_FFMPEG_FUNCTIONS(X)                                                            \
    X(util, av_log_set_level)                                                                  \
    X(util, av_frame_alloc)                                                                    \
    X(util, av_frame_free)                                                                     \
    X(util, av_frame_unref)                                                                    \
    X(util, av_dict_set)                                                                       \
    X(util, av_dict_free)                                                                      \
    X(scale, sws_getContext)                                                                   \
    X(scale, sws_freeContext)                                                                  \
    X(scale, sws_scale)                                                                        \
    X(codec, av_packet_alloc)                                                                  \
    X(codec, av_packet_free)                                                                   \
    X(codec, av_packet_unref)                                                                  \
    X(codec, avcodec_alloc_context3)                                                           \
    X(codec, avcodec_free_context)                                                             \
    X(codec, avcodec_parameters_to_context)                                                    \
    X(codec, avcodec_open2)                                                                    \
    X(codec, avcodec_send_packet)                                                              \
    X(codec, avcodec_receive_frame)                                                            \
    X(codec, avcodec_flush_buffers)                                                            \
    X(format, avformat_open_input)                                                             \
    X(format, avformat_find_stream_info)                                                       \
    X(format, avformat_close_input)                                                            \
    X(format, av_find_best_stream)                                                             \
    X(format, av_guess_frame_rate)                                                             \
    X(format, av_read_frame)                                                                   \
    X(format, av_seek_frame)

// The list above is expanded twice, here into one pointer for each function and in ffmpeg() into
// its lookup, so a new function needs just one new entry. A pointer bears the name of its
// function, and calls read as FFmpeg's own with "ff." in front.
struct Ffmpeg {
#define ZEPHYRA_FFMPEG_POINTER(lib, name) decltype(&::name) name = nullptr;
    ZEPHYRA_FFMPEG_FUNCTIONS(ZEPHYRA_FFMPEG_POINTER)
#undef ZEPHYRA_FFMPEG_POINTER
};

// The library versions the headers were built against, by their sonames.
const char* const kUtil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
const char* const kScale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
const char* const kCodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
const char* const kFormat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// The loaded functions, or null with the reason (the same answer for the whole run: the
// libraries stay loaded once opened, and a missing one is not looked for again).
const Ffmpeg* ffmpeg(std::string* error) {
    static std::once_flag once;
    static Ffmpeg api;
    static const Ffmpeg* loaded = nullptr;
    static std::string why;
    // Opener threads and the frame may come here together: call_once makes the later ones wait,
    // and after it neither api, loaded nor why changes, so they can be read without a lock.
    std::call_once(once, [] {
        void* util = nullptr;
        void* scale = nullptr;
        void* codec = nullptr;
        void* format = nullptr;
        for (auto [handle, name] : {std::pair{&util, kUtil}, std::pair{&scale, kScale},
                                    std::pair{&codec, kCodec}, std::pair{&format, kFormat}}) {
            *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!*handle) {
                const char* e = dlerror();
                why = std::string("videos need FFmpeg's ") + name + ": " + (e ? e : "not found");
                return;
            }
        }
#define ZEPHYRA_FFMPEG_LOOKUP(lib, name)                                                        \
        api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                      \
        if (!api.name) {                                                                        \
            why = "videos need FFmpeg's " #name ", which its libraries lack";                   \
            return;                                                                             \
        }
        // The first word of a list entry (util, scale, codec, format) names one of the local
        // handles above, so those variables must keep their names. The return inside the macro
        // leaves the lambda at the first function not found.
        ZEPHYRA_FFMPEG_FUNCTIONS(ZEPHYRA_FFMPEG_LOOKUP)
#undef ZEPHYRA_FFMPEG_LOOKUP
        api.av_log_set_level(AV_LOG_ERROR);
        // Set only after the last lookup, so a caller that gets a pointer can call every function
        // in the list without testing it.
        loaded = &api;
    });
    if (!loaded && error) *error = why;
    return loaded;
}

}  // namespace

// What one open video needs for decoding. The pointers start as null and are filled by prepare()
// step by step, and the Decoder owns what they point to.
struct FfmpegVideoPlayer::Decoder {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    // Seconds between pictures; 1/25 stands when the file gives no usable rate.
    double frameSeconds = 1.0 / 25;
    int outW = 0, outH = 0;
    // True once the file has ended and the codec has been told so; advance() clears it when it
    // rewinds.
    bool drained = false;

    const Ffmpeg& ff;  // loaded before any decoder is made
    explicit Decoder(const Ffmpeg& api) : ff(api) {}
    // Also runs on a decoder that prepare() gave up halfway: these FFmpeg functions accept what is
    // still null.
    ~Decoder() {
        ff.sws_freeContext(sws);
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        ff.avcodec_free_context(&codec);
        ff.avformat_close_input(&fmt);
    }
};

FfmpegVideoPlayer::FfmpegVideoPlayer() = default;
// An opener thread counts working_ down in this object as its last act, so it must end before the
// members go. Destruction therefore waits for an open still under way. The openers do not take
// mutex_, so holding it while joining cannot block them.
FfmpegVideoPlayer::~FfmpegVideoPlayer() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : openers_) t.join();
}

bool FfmpegVideoPlayer::withinBounds(int w, int h) {
    // Either way up: a landscape video up to 1280 x 720, a portrait one up to 720 x 1280.
    const int longer = std::max(w, h), shorter = std::min(w, h);
    // A 720 x 1280 video passes as longer 1280 and shorter 720, but 1000 x 1000 fails on its
    // shorter side. Refusing a zero side also protects the division by the width in prepare().
    return shorter > 0 && longer <= kMaxWidthSide && shorter <= kMaxHeightSide;
}

// picture_ is left alone, so the last picture outlives the decoder that made it.
void FfmpegVideoPlayer::close() {
    d_.reset();
    playing_ = false;
    clock_ = nextAt_ = 0;
    shown_ = 0;
}

// Carries a decoder and its first picture from prepare() to adopt(), which empties it.
struct FfmpegVideoPlayer::Prepared {
    std::unique_ptr<Decoder> d;
    std::shared_ptr<engine::Picture> picture;
};

std::shared_ptr<FfmpegVideoPlayer::Prepared> FfmpegVideoPlayer::prepare(const std::string& path,
                                                                         std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Prepared> {
        if (error) *error = why;
        return nullptr;
    };
    std::string whyNot;
    const Ffmpeg* api = ffmpeg(&whyNot);
    if (!api) return fail("cannot play " + path + ": " + whyNot);
    const Ffmpeg& ff = *api;
    auto d = std::make_unique<Decoder>(ff);
    // Only the containers promotions come in, read from the file itself: a playlist or any
    // other format that names further files or addresses is refused before it is read.
    AVDictionary* opts = nullptr;
    ff.av_dict_set(&opts, "format_whitelist", kContainers, 0);
    ff.av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // FFmpeg takes the options it knows out of opts and leaves the others there, so the dictionary
    // is freed whether or not the open succeeds.
    const int opened = ff.avformat_open_input(&d->fmt, path.c_str(), nullptr, &opts);
    ff.av_dict_free(&opts);
    if (opened < 0) return fail("cannot open " + path + " as an MP4 or WebM video");
    if (ff.avformat_find_stream_info(d->fmt, nullptr) < 0) return fail("no streams in " + path);
    const AVCodec* dec = nullptr;
    d->stream = ff.av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (d->stream < 0 || !dec) return fail("no picture stream in " + path);
    AVStream* st = d->fmt->streams[d->stream];
    // A picture larger than a promotion needs costs every step while it plays: refused unread.
    if (!withinBounds(st->codecpar->width, st->codecpar->height))
        return fail("the video's pictures are larger than " + std::to_string(kMaxWidthSide) +
                    " x " + std::to_string(kMaxHeightSide));
    d->codec = ff.avcodec_alloc_context3(dec);
    if (!d->codec || ff.avcodec_parameters_to_context(d->codec, st->codecpar) < 0 ||
        ff.avcodec_open2(d->codec, dec, nullptr) < 0)
        return fail("cannot decode the pictures of " + path);
    // The size is tested again because the first test saw what the container declares, while these
    // are the codec's own figures after it was opened, and the scaling below is built on them.
    const int w = d->codec->width, h = d->codec->height;
    if (!withinBounds(w, h))
        return fail("the video's pictures are larger than " + std::to_string(kMaxWidthSide) +
                    " x " + std::to_string(kMaxHeightSide));
    d->timeBase = av_q2d(st->time_base);
    AVRational rate = ff.av_guess_frame_rate(d->fmt, st, nullptr);
    // The time of one picture is the rate turned over: 30/1 gives 1/30, about 0.033 s. The clamp
    // bounds odd rates, so 1000 a second gives 0.005 rather than 0.001.
    if (rate.num > 0 && rate.den > 0)
        d->frameSeconds = std::clamp(av_q2d(av_inv_q(rate)), 0.005, 1.0);
    d->outW = std::min(w, kMaxWidth);
    // Keeps the proportions: with outW at 640, a 1280 x 720 video gets 720 * 640 / 1280 = 360
    // rows. The division rounds down, and the max keeps one row for a very flat picture. A video
    // narrower than kMaxWidth is not enlarged.
    d->outH = std::max(1, static_cast<int>(static_cast<long>(h) * d->outW / w));
    d->sws = ff.sws_getContext(w, h, d->codec->pix_fmt, d->outW, d->outH, AV_PIX_FMT_RGBA,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    d->packet = ff.av_packet_alloc();
    d->frame = ff.av_frame_alloc();
    if (!d->sws || !d->packet || !d->frame) return fail("cannot convert the pictures of " + path);
    auto p = std::make_shared<Prepared>();
    p->picture = std::make_shared<engine::Picture>();
    p->picture->w = d->outW;
    p->picture->h = d->outH;
    // Four bytes a pixel with no padding between rows; decodeInto() writes with a stride of outW *
    // 4 and relies on this size.
    p->picture->rgba.assign(static_cast<std::size_t>(d->outW) * d->outH * 4, 0);
    // Decoding one picture now turns away a file that opens but cannot be decoded, and gives
    // adopt() something to show before play().
    if (!decodeInto(*d, *p->picture)) return fail(path + " holds no picture that decodes");
    p->d = std::move(d);
    return p;
}

void FfmpegVideoPlayer::adopt(Prepared& p) {
    // Must come first: it drops the old decoder and zeroes the counters, and would do the same to
    // the new ones if called later.
    close();
    d_ = std::move(p.d);
    picture_ = std::move(p.picture);
    shown_ = 1;
}

bool FfmpegVideoPlayer::open(const std::string& path, std::string* error) {
    // The old video goes before the new one is tried, so a failed open() leaves none. A failed
    // finishOpen(), by contrast, leaves the current one playing.
    close();
    std::shared_ptr<Prepared> p = prepare(path, error);
    if (!p) return false;
    adopt(*p);
    return true;
}

std::shared_ptr<engine::VideoPlayer::PendingOpen> FfmpegVideoPlayer::openLater(
    const std::string& path) {
    auto pending = std::make_shared<PendingOpen>();
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the thread starts, so that working_ is not zero while an open is on its way.
    ++working_;
    openers_.emplace_back([this, pending, path] {
        // Only the pending open is touched here: the player itself stays the frame's.
        std::shared_ptr<Prepared> p = prepare(path, &pending->error);
        pending->ok = p != nullptr;
        pending->prepared = std::move(p);
        // Comes after error, ok and prepared, which finishOpen() reads on the strength of it.
        pending->done = true;
        --working_;
    });
    return pending;
}

bool FfmpegVideoPlayer::finishOpen(PendingOpen& pending, std::string* error) {
    auto p = std::static_pointer_cast<Prepared>(pending.prepared);
    // The result is taken out of the pending open, so it can be adopted once; a second call finds
    // nothing and returns false.
    pending.prepared.reset();
    if (!pending.done || !pending.ok || !p || !p->d) {
        if (error) *error = pending.done ? pending.error : "the video is still being read";
        return false;
    }
    adopt(*p);
    return true;
}

bool FfmpegVideoPlayer::decodeNext() {
    if (!decodeInto(*d_, *picture_)) return false;
    ++shown_;
    return true;
}

bool FfmpegVideoPlayer::decodeInto(Decoder& d, engine::Picture& picture) {
    const Ffmpeg& ff = d.ff;
    // The codec is asked for a picture before it is fed, since one packet may yield none or
    // several. EAGAIN means it needs more input: one packet is read, handed over, and the question
    // asked again.
    while (true) {
        int r = ff.avcodec_receive_frame(d.codec, d.frame);
        if (r == 0) {
            // RGBA lies in a single plane, so only the first of the four destinations is used.
            uint8_t* dst[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
            int stride[4] = {d.outW * 4, 0, 0, 0};
            ff.sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.codec->height, dst, stride);
            ff.av_frame_unref(d.frame);
            ++picture.serial;
            return true;
        }
        if (r == AVERROR_EOF) return false;
        if (r != AVERROR(EAGAIN)) return false;
        // With the input at its end there is nothing left to feed, and going on would loop without
        // end.
        if (d.drained) return false;
        // Packets of other streams (sound) are skipped: the video plays muted.
        int rr = ff.av_read_frame(d.fmt, d.packet);
        if (rr < 0) {
            d.drained = true;
            // A null packet tells the codec that no more input comes; it then hands out the
            // pictures it still holds back, and after them AVERROR_EOF.
            ff.avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (d.packet->stream_index == d.stream) ff.avcodec_send_packet(d.codec, d.packet);
        // Needed for skipped packets too: av_read_frame() hands over a reference with each one,
        // which must be released before the next read.
        ff.av_packet_unref(d.packet);
    }
}

void FfmpegVideoPlayer::play() {
    if (d_) playing_ = true;
}

void FfmpegVideoPlayer::stop() {
    // The decoder and clock stay as they are, so play() goes on from the same place.
    playing_ = false;
}

void FfmpegVideoPlayer::advance(double seconds) {
    if (!playing_ || !d_) return;
    clock_ += seconds;
    // At most two frames a step: a slow frame loop drops frames rather than falls further behind.
    for (int n = 0; n < 2 && clock_ >= nextAt_; ++n) {
        if (!decodeNext()) {
            // The end: back to the start, and on.
            d_->ff.av_seek_frame(d_->fmt, d_->stream, 0, AVSEEK_FLAG_BACKWARD);
            // After the null packet the codec takes no more input until it is flushed, and drained
            // would make decodeInto() give up at its first EAGAIN; without both resets the second
            // round would show nothing.
            d_->ff.avcodec_flush_buffers(d_->codec);
            d_->drained = false;
            if (!decodeNext()) {
                // No picture even from the start: playing ends here, rather than seeking again at
                // every step.
                playing_ = false;
                return;
            }
        }
        nextAt_ += d_->frameSeconds;
    }
    // Time that two pictures could not cover is let go. With 0.04 s a picture, a first step of 0.5
    // s decodes two and brings nextAt_ to 0.08; it is then moved to 0.5, so a following step of
    // 0.016 s owes one picture, not a backlog of ten.
    if (clock_ > nextAt_) nextAt_ = clock_;
}

}  // namespace desktop
