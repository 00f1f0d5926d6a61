/*
 * Turns the first six hexadecimal digits of a text into red, green and blue from 0 to 1, ignoring
 * whatever follows them.
 */
#include "services/ColorUtils.h"

namespace Quorvane {

std::optional<engine::Color> ColorUtils::ParseColor(std::string_view s) {
    if (s.substr(0, 1) == "#") s.remove_prefix(1);
    if (s.substr(0, 2) == "0x") s.remove_prefix(2);
    if (s.size() < 6) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float ch[3];
    for (int i = 0; i < 3; ++i) {
        int hi = digit(s[2 * i]), lo = digit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Two digits make one byte: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return engine::Color{ch[0], ch[1], ch[2], 1};
}

}  // namespace Quorvane
