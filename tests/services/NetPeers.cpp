/*
 * Makes the media the web tests serve. The two picture functions draw on an SDL surface, save it
 * as PNG into a fixed memory buffer and return just the bytes written. The video function encodes
 * generated frames with FFmpeg straight into an MP4 file at the given path, and returns false if
 * the encoder or the file cannot be set up.
 */
#include "NetPeers.h"

#include <SDL.h>
#include <SDL_image.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <vector>

std::string plainPng(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 120, 220, 255));
    // SDL_RWFromMem cannot grow, so the room is reserved up front: an eighth of the raw pixels
    // plus 1 MiB. One flat colour packs far smaller; 1000 x 1000 gets 1548576 bytes.
    std::vector<uint8_t> buf(static_cast<size_t>(w) * h * 4 / 8 + (1 << 20));
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    // The 0 leaves the stream open, since its position, read next, is the length of the PNG.
    IMG_SavePNG_RW(s, rw, 0);
    const Sint64 n = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
}

std::string bannerPng() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 400, 100, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) {
            // Rows are `pitch` bytes apart, which may be more than width times 4.
            uint8_t* p = px + y * s->pitch + x * 4;
            // Eight bands of 50 pixels: x = 120 is band 2, giving red 30 and green 60.
            const int band = x / 50;
            p[0] = static_cast<uint8_t>(band % 2 ? 250 : 30);
            p[1] = static_cast<uint8_t>(band % 3 == 0 ? 200 : 60);
            p[2] = static_cast<uint8_t>(y < 50 ? 220 : 90);
            p[3] = 255;
        }
    std::vector<uint8_t> buf(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    IMG_SavePNG_RW(s, rw, 0);
    const Sint64 n = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
}

bool writeTestVideo(const std::string& path, int w, int h, int frames) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVFormatContext* fmt = nullptr;
    if (!codec || avformat_alloc_output_context2(&fmt, nullptr, "mp4", path.c_str()) < 0)
        return false;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = w;
    c->height = h;
    c->time_base = {1, 24};
    c->framerate = {24, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 12;
    // Such a container keeps the codec's header data in its own header; the flag must be set
    // before the codec is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(c, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, c) >= 0;
    st->time_base = c->time_base;
    ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(fmt, nullptr) >= 0;
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(c, pkt) == 0) {
            // Writing the header may change the stream's time base, so timestamps are converted
            // from the codec's.
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold the previous frame's buffers; this gives the frame its own
        // copy if so.
        av_frame_make_writable(f);
        for (int y = 0; y < c->height; ++y)
            for (int x = 0; x < c->width; ++x)
                f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(x + y + i * 8);
        // YUV420P stores colour at half the width and height.
        for (int y = 0; y < c->height / 2; ++y)
            for (int x = 0; x < c->width / 2; ++x) {
                f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + i * 4);
                f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(64 + x);
            }
        f->pts = i;
        avcodec_send_frame(c, f);
        drain();
    }
    // A null frame ends the input, so the drain after it collects the packets the encoder held
    // back.
    avcodec_send_frame(c, nullptr);
    drain();
    if (ok) av_write_trailer(fmt);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    if (fmt->pb) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}
