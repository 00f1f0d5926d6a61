// The board start loader (data/board.json) on any text; the first byte is the catalogue size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/DataTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int unitCount = data[0] % 64;
    std::string error;
    auto table = content::parseBoardStart(
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), unitCount,
        "board.json", &error);
    if (!table && error.rfind("board.json", 0) != 0) __builtin_trap();
    return 0;
}
