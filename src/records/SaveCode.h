#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SaveStore.h"

namespace records {

// A save as one line of text the player can copy, keep and paste back:
// "ZEPH1:" then base64 of the store's entries in a compact binary form (lengths and ints as
// varints, floats as their 4 bytes, so they come back bit for bit) followed by the CRC-32 of
// those bytes. The number after "ZEPH" is the code's version; a reader refuses a newer one.
class SaveCode {
  public:
    static constexpr int kVersion = 1;
    // Longer text than this is no save of ours (a save is a few kilobytes), and is not decoded.
    static constexpr size_t kMaxLength = 8 * 1024 * 1024;

    // The code of `entries` (any order; the code holds them sorted by key).
    static std::string encode(std::vector<engine::SaveStore::Entry> entries);

    // The entries of a code, sorted by key; whitespace anywhere in it (a code wrapped by a
    // mail program) is ignored. Nothing, with a message for the player in *error, when the
    // text is not a Zephyra save code, is one of a newer version, or is damaged or cut short.
    static std::optional<std::vector<engine::SaveStore::Entry>> decode(std::string_view text,
                                                                       std::string* error);

    static constexpr const char* kForeign = "This is not a Zephyra save code.";
    static constexpr const char* kNewer =
        "This save code was made by a newer version of Zephyra; import it with that version.";
    static constexpr const char* kDamaged =
        "This save code is damaged or incomplete (copy all of it, from \"ZEPH\" to its last "
        "character).";
    // What an import says of a whole code with no game in it (Zephyra::GameRecords::HoldsAGame).
    static constexpr const char* kNoGame =
        "This save code holds no game: it has none of the player's values.";
};

}  // namespace records
