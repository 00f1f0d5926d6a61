// The automation script parser on any text: a message or commands, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto commands = automation::parseScript(
        std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!commands && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
