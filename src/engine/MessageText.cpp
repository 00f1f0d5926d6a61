/*
 * Shortens UTF-8 text by counting the bytes that start letters, so a cut falls only between
 * letters.
 */
#include "engine/MessageText.h"

namespace engine {
namespace {
// A UTF-8 letter starts at any byte that is not a continuation byte (10xxxxxx).
bool startsALetter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}
}  // namespace

std::string clippedForMessage(std::string_view value, std::size_t maxChars) {
    std::size_t letters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!startsALetter(value[i])) continue;
        // Cuts at the first letter too many, so exactly maxChars letters stay whole: "abcd" with 3
        // gives "abc...".
        if (letters++ == maxChars) return std::string(value.substr(0, i)) + "...";
    }
    return std::string(value);
}

std::string clippedEndForMessage(std::string_view value, std::size_t maxChars) {
    std::size_t letters = 0, kept = value.size();
    // The test precedes the decrement, so the unsigned index reaches 0 without wrapping. "abcd"
    // with 3 gives "...bcd".
    for (std::size_t i = value.size(); i-- > 0;) {
        if (!startsALetter(value[i])) continue;
        if (letters++ == maxChars) return "..." + std::string(value.substr(kept));
        kept = i;
    }
    return std::string(value);
}

}  // namespace engine
