// The level table loader (data/levels.json) on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/LevelTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto table = content::parseLevelTable(
        std::string_view(reinterpret_cast<const char*>(data), size), "levels.json", &error);
    // rfind with position 0 matches a prefix only, so a refusal traps unless its message starts
    // with the file name; an empty message traps too.
    if (!table && error.rfind("levels.json", 0) != 0) __builtin_trap();
    return 0;
}
