/*
 * Turns the JSON level list into a vector of levels, or into one message naming the file and the
 * field. Loading reads the file and hands its text to the parser, which checks the entries in
 * order and then the length of the list. The first problem ends the work, so a caller gets either
 * the full table or nothing.
 */
#include "content/LevelTable.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <system_error>

#include "content/JsonFile.h"

namespace content {

namespace {

using namespace content::jsonfile;
namespace fs = std::filesystem;

// Checks one entry; returns the problem as ".<field>: <what>" (or ": <what>"), empty when sound.
std::string checkLevel(const json& e, std::size_t i, Zephyra::PlayerLevel* out) {
    if (!e.is_object()) return ": must be an object";
    // Runs before the lookups below, so a misspelt key is reported by its own name and not as a
    // missing field.
    if (std::string u = unknownField(e, {"levelNo", "MaxRange"}); !u.empty()) return "." + u;

    const std::string expectedNo = std::to_string(i + 1);
    auto no = e.find("levelNo");
    if (no == e.end()) return ".levelNo: missing (expected " + expectedNo + ")";
    // An unsigned number past the signed range turns negative in this conversion, so it still
    // fails to match i + 1.
    if (!no->is_number_integer() || no->get<int64_t>() != static_cast<int64_t>(i + 1))
        return ".levelNo: " + quote(*no) + " should be " + expectedNo +
               " (levels are numbered 1, 2, 3, ... in order)";
    out->levelNo = static_cast<int32_t>(i + 1);

    const char* rule = "must be a whole number above 0";
    auto range = e.find("MaxRange");
    if (range == e.end()) return ".MaxRange: missing (" + std::string(rule) + ")";
    if (!range->is_number_integer()) return ".MaxRange: " + quote(*range) + " " + rule;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Unsigned numbers are read as such: past the signed 64-bit range they would wrap.
    const bool tooLarge = range->is_number_unsigned() ? range->get<uint64_t>() > uint64_t{kMax}
                                                      : range->get<int64_t>() > kMax;
    if (tooLarge)
        return ".MaxRange: " + quote(*range) + " does not fit a 32-bit integer (at most " +
               std::to_string(kMax) + ")";
    // The size check must come first: 2147483647 gets here and fits, while 2147483648 has already
    // been refused. Zero and negative numbers pass that check and are refused next.
    const int64_t r = range->get<int64_t>();
    if (r <= 0) return ".MaxRange: " + quote(*range) + " " + rule;
    out->MaxRange = static_cast<int32_t>(r);
    return {};
}

}  // namespace

std::optional<std::vector<Zephyra::PlayerLevel>> parseLevelTable(std::string_view text,
                                                                 const std::string& file,
                                                                 std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ": " + what;
        return std::nullopt;
    };
    const std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json* list = topList(*doc, "levels", file, error);
    if (!list) return std::nullopt;

    // Sized up front so that checkLevel can fill each entry in place; a failure drops the partly
    // filled vector.
    std::vector<Zephyra::PlayerLevel> levels(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        if (std::string p = checkLevel((*list)[i], i, &levels[i]); !p.empty())
            return fail("levels[" + std::to_string(i) + "]" + p);
    // Counted after the entries, so a bad entry is reported before a wrong length.
    if (levels.size() != static_cast<std::size_t>(kLevelCount))
        return fail("levels: must list " + std::to_string(kLevelCount) + " levels (levelNo 1.." +
                    std::to_string(kLevelCount) + "), found " + std::to_string(levels.size()));
    return levels;
}

std::optional<std::vector<Zephyra::PlayerLevel>> loadLevelTable(const std::string& path,
                                                                std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    // Messages carry the bare file name: data/levels.json gives "levels.json: levels[2].MaxRange:
    // ...".
    const std::string file = fs::path(path).filename().string();
    return parseLevelTable(text, file, error);
}

}  // namespace content
