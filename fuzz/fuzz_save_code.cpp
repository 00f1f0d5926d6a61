// The save code reader on any text. A code it accepts must encode back to a code that reads
// as the same entries (so an import followed by an export never changes a save).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/SaveCode.h"

namespace {
bool same(const engine::SaveStore::Entry& a, const engine::SaveStore::Entry& b) {
    return a.key == b.key && a.kind == b.kind && a.i == b.i &&
           std::memcmp(&a.f, &b.f, sizeof a.f) == 0 && a.s == b.s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto entries = records::SaveCode::decode(
        std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!entries) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    auto again = records::SaveCode::decode(records::SaveCode::encode(*entries), &error);
    if (!again || again->size() != entries->size()) __builtin_trap();
    for (size_t n = 0; n < entries->size(); ++n)
        if (!same((*entries)[n], (*again)[n])) __builtin_trap();
    return 0;
}
