#pragma once
#include <optional>
#include <string>

#include "engine/DateTime.h"
#include "engine/SaveStore.h"

namespace engine {

// A local date-time saved as its text under `key` and, under `key` + "UtcOffset", the UTC
// offset in seconds of the clock it was read from, so that a span across a summer-time change
// or a trip across zones is the real time that went by. Saves from before the offset was kept
// have the text alone, which reads as it always did.
inline constexpr const char* kUtcOffsetSuffix = "UtcOffset";
// The widest offset a zone has (+14 h) with room to spare; a saved one beyond is ignored.
inline constexpr int kMaxUtcOffsetSeconds = 18 * 3600;

// Writes `t`, a time counted from a clock reading taken at UTC offset `offset`.
void writeLocalTime(SaveStore& store, const std::string& key, const DateTime& t, int offset);
// The saved time moved to the offset `offsetNow`: comparable with a clock reading of now.
// Nothing when the key is absent or its text is not a date-time.
std::optional<DateTime> readLocalTime(const SaveStore& store, const std::string& key,
                                      int offsetNow);

}  // namespace engine
