#pragma once
#include "engine/Services.h"

namespace sdl {

// Pictures (PNG, JPEG and the other formats SDL2_image reads) from bytes in memory, as RGBA.
class SdlPictureDecoder final : public engine::PictureDecoder {
  public:
    static constexpr int kMaxSide = 4096;  // a bigger picture is refused, not drawn
    std::shared_ptr<engine::Picture> decode(const std::string& bytes, std::string* error) override;
};

}  // namespace sdl
