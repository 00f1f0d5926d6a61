#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// How many characters of an outside value an error message repeats.
constexpr std::size_t kMessageValueLength = 80;

// `value` as a message repeats it: whole when short, else its first `maxChars` characters
// (UTF-8 letters, never half of one) and "...". A message about a bad value stays one readable
// line however large the value is.
std::string clippedForMessage(std::string_view value, std::size_t maxChars = kMessageValueLength);
// The same keeping the end ("..." and the last `maxChars` characters), for a value whose fault
// is at its end.
std::string clippedEndForMessage(std::string_view value,
                                 std::size_t maxChars = kMessageValueLength);

}  // namespace engine
