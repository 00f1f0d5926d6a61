#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Services.h"

namespace sdl {

// Pictures from bytes in memory, as RGBA: PNG and JPEG only (the formats promotions come in;
// never SVG or the other formats SDL2_image could read). The size is read from the file's
// header first, and a picture larger than the decoder's bound is refused before any of it is
// decoded. decodeLater decodes on a worker thread of its own.
class SdlPictureDecoder final : public engine::PictureDecoder {
  public:
    // A banner's picture fits in this.
    static constexpr int kMaxWidth = 2048;
    static constexpr int kMaxHeight = 1024;

    SdlPictureDecoder(int maxWidth = kMaxWidth, int maxHeight = kMaxHeight)
        : maxWidth_(maxWidth), maxHeight_(maxHeight) {}
    ~SdlPictureDecoder() override;
    SdlPictureDecoder(const SdlPictureDecoder&) = delete;
    SdlPictureDecoder& operator=(const SdlPictureDecoder&) = delete;

    std::shared_ptr<engine::Picture> decode(const std::string& bytes, std::string* error) override;
    std::shared_ptr<engine::PendingPicture> decodeLater(std::string bytes) override;

    struct Header {
        enum class Kind { Png, Jpeg } kind;
        int w = 0, h = 0;
    };
    // The format and size a PNG or JPEG file's header gives; none for anything else.
    static std::optional<Header> readHeader(std::string_view bytes);
    // Whether a job of its own thread is still running (a headless run gives it a moment
    // between steps, as it gives the network).
    bool working() const { return working_.load() > 0; }

  private:
    int maxWidth_, maxHeight_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::atomic<int> working_{0};
};

}  // namespace sdl
