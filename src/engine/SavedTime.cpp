/*
 * Saves a local time under two keys and, when reading it back, shifts it by the change in UTC
 * offset since it was written.
 */
#include "engine/SavedTime.h"

#include <cstdlib>

namespace engine {

void writeLocalTime(SaveStore& store, const std::string& key, const DateTime& t, int offset) {
    store.writeString(key, t.toString());
    store.writeInt(key + kUtcOffsetSuffix, offset);
}

std::optional<DateTime> readLocalTime(const SaveStore& store, const std::string& key,
                                      int offsetNow) {
    if (!store.hasKey(key)) return std::nullopt;
    std::optional<DateTime> t = DateTime::parse(store.readString(key));
    if (!t) return t;
    const std::string offsetKey = key + kUtcOffsetSuffix;
    if (store.hasKey(offsetKey)) {
        const int written = store.readInt(offsetKey);
        // Written at offset 3600 and read at 7200, a saved 12:00 comes back as 13:00.
        if (std::abs(written) <= kMaxUtcOffsetSeconds) t = t->addSeconds(offsetNow - written);
    }
    return t;
}

}  // namespace engine
