/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pictures. decode reads the format and size from
 * the header, applies the size bound, and only then has SDL_image decode and SDL convert the
 * pixels. decodeLater runs the same decode on a new thread and hands back a shared result object
 * that the thread fills in. The destructor waits for those threads, since they use this object.
 */
#include "platform/sdl/SdlPictureDecoder.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "platform/sdl/SdlImageLibrary.h"

namespace sdl {

namespace {

// Big-endian read; the caller must have checked that four bytes are there. Going through uint8_t
// stops a signed char from spreading its sign bit: 00 00 04 38 gives 1080.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
unsigned be16(std::string_view b, std::size_t at) {
    return (unsigned(std::uint8_t(b[at])) << 8) | unsigned(std::uint8_t(b[at + 1]));
}

}  // namespace

std::optional<SdlPictureDecoder::Header> SdlPictureDecoder::readHeader(std::string_view b) {
    static constexpr char kPng[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the signature (8), the chunk length (4), the IHDR tag (4), and the width and
    // height (4 each), so both reads below stay in range.
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view(kPng, 8) && b.substr(12, 4) == "IHDR") {
        const std::uint32_t w = be32(b, 16), h = be32(b, 20);
        if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
        return Header{Header::Kind::Png, static_cast<int>(w), static_cast<int>(h)};
    }
    if (b.size() < 4 || std::uint8_t(b[0]) != 0xff || std::uint8_t(b[1]) != 0xd8)
        return std::nullopt;
    // JPEG: the segments up to the first frame header (SOFn) that gives the size.
    std::size_t i = 2;
    // A marker and its length need four bytes. Every path through the loop returns or moves i
    // forward, so damaged input cannot keep it running.
    while (i + 4 <= b.size()) {
        if (std::uint8_t(b[i]) != 0xff) return std::nullopt;
        const std::uint8_t m = std::uint8_t(b[i + 1]);
        if (m == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0xd8 || (m >= 0xd0 && m <= 0xd7) || m == 0x01) {  // no length
            i += 2;
            continue;
        }
        const unsigned len = be16(b, i + 2);
        if (len < 2) return std::nullopt;
        // C4, C8 and CC lie in the SOF range but are not frame headers: they mark Huffman tables,
        // a reserved code and arithmetic coding conditions.
        const bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            // After the marker (2), length (2) and precision (1) come height at i + 5 and width at
            // i + 7, which ends at i + 9. Height comes first, unlike in PNG.
            if (i + 9 > b.size()) return std::nullopt;
            const unsigned h = be16(b, i + 5), w = be16(b, i + 7);
            if (w == 0 || h == 0) return std::nullopt;
            return Header{Header::Kind::Jpeg, static_cast<int>(w), static_cast<int>(h)};
        }
        if (m == 0xd9 || m == 0xda) return std::nullopt;  // the end or the data, before a size
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20.
        i += 2 + len;
    }
    return std::nullopt;
}

SdlPictureDecoder::~SdlPictureDecoder() {
    // Joining under the lock cannot deadlock, because the worker code does not take mutex_.
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : workers_) t.join();
}

std::shared_ptr<engine::PendingPicture> SdlPictureDecoder::decodeLater(std::string bytes) {
    auto p = std::make_shared<engine::PendingPicture>();
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the thread starts, so working() is already true when this returns. The worker
    // writes picture and error first, then done, and lowers the count last. Its own copy of p
    // keeps the result alive if the caller drops theirs.
    ++working_;
    workers_.emplace_back([this, p, bytes = std::move(bytes)] {
        p->picture = decode(bytes, &p->error);
        p->done = true;
        --working_;
    });
    return p;
}

std::shared_ptr<engine::Picture> SdlPictureDecoder::decode(const std::string& bytes,
                                                           std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<engine::Picture> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.empty()) return fail("no bytes");
    // The header is checked before SDL_image is opened: a refused picture needs none of it.
    const std::optional<Header> head = readHeader(bytes);
    if (!head) return fail("not a PNG or JPEG picture");
    if (head->w > maxWidth_ || head->h > maxHeight_)
        return fail("the picture is " + std::to_string(head->w) + " x " + std::to_string(head->h) +
                    ", larger than " + std::to_string(maxWidth_) + " x " +
                    std::to_string(maxHeight_));
    std::string why;
    const SdlImage* img = sdlImage(&why);
    if (!img) return fail(why);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The header's kind picks the loader, so SDL_image does not probe its other formats. The
    // loaders leave the stream open, hence the close afterwards.
    SDL_Surface* loaded = head->kind == Header::Kind::Png ? img->loadPng(rw) : img->loadJpeg(rw);
    SDL_RWclose(rw);
    if (!loaded) return fail(std::string("not a picture: ") + IMG_GetError());
    // The header said one size; what was decoded must be no larger.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxWidth_ || loaded->h > maxHeight_) {
        SDL_FreeSurface(loaded);
        return fail("the picture is larger than its header said");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    auto pic = std::make_shared<engine::Picture>();
    pic->w = rgba->w;
    pic->h = rgba->h;
    pic->rgba.resize(static_cast<std::size_t>(pic->w) * pic->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may include padding, while the picture's rows
    // follow each other at exactly w * 4 bytes.
    for (int y = 0; y < pic->h; ++y)
        std::memcpy(pic->rgba.data() + static_cast<std::size_t>(y) * pic->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(pic->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    pic->serial = 1;
    return pic;
}

}  // namespace sdl
