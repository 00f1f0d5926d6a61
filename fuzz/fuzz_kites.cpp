// The kite catalogue loader (data/kites.json) on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/DataTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto table = content::parseKiteCatalogue(
        std::string_view(reinterpret_cast<const char*>(data), size), "kites.json", &error);
    if (!table && error.rfind("kites.json", 0) != 0) __builtin_trap();  // names the file
    return 0;
}
