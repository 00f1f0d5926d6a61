/*
 * Turns the JSON text of the achievement sets into specs, or into one message about the first
 * problem met. Control goes from the table to a set, from a set to its tiers and from a tier to
 * its fields. The checks return an empty text when all is well; otherwise each level puts its own
 * place in front, which ends as "sets[2].ACHIEVEMENTS[1].TARGET: ...". One Seen travels through
 * all the sets, so a record or ID used twice is caught even across sets.
 */
#include "content/AchievementTable.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "content/JsonFile.h"

namespace content {

namespace {

using namespace content::jsonfile;
namespace fs = std::filesystem;

// Each must fit its one line of a list item.
constexpr std::size_t kLongestName = 24;
constexpr std::size_t kLongestDescription = 34;

// Skips UTF-8 continuation bytes (10xxxxxx): "é" is the bytes C3 A9, of which just C3 counts, so
// its length is 1.
std::size_t letters(const std::string& s) {
    // Characters, not bytes.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Fills *out before testing the content, so after a failure it can hold the refused text;
// checkTier's caller then drops the whole tier. The limit itself is allowed: a NAME of 24
// characters passes, one of 25 does not.
std::string readLine(const json& t, const char* key, std::size_t longest, std::string* out) {
    auto it = t.find(key);
    if (it == t.end()) return std::string(key) + ": missing";
    if (!it->is_string()) return std::string(key) + ": must be a text";
    *out = it->get<std::string>();
    if (out->find_first_not_of(" \t\r\n") == std::string::npos)
        return std::string(key) + ": must not be empty";
    if (letters(*out) > longest)
        return std::string(key) + ": " + it->dump() + " is longer than " + std::to_string(longest) +
               " characters (it must fit the achievements list)";
    return {};
}

struct Seen {
    std::map<std::string, std::string> records;  // record name -> where it was given
    std::map<std::string, std::string> ids;      // ID text -> where it was given
};

// Checks one tier; returns the problem as ".<field>: <what>" (or ": <what>"), empty when sound.
std::string checkTier(const json& t, const std::string& where, Seen* seen,
                      Zephyra::AchievementSpec* out) {
    if (!t.is_object()) return ": must be an object";
    // Runs ahead of the lookups, so a misspelt key such as "TARGT" is reported as itself and not
    // as a missing TARGET.
    if (std::string u =
            unknownField(t, {"record", "ID", "NAME", "DESCRIPTION", "TARGET", "REWARD"});
        !u.empty())
        return "." + u;

    auto record = t.find("record");
    if (record == t.end()) return ".record: missing (the name the tier is saved under)";
    if (!record->is_string()) return ".record: must be a text";
    out->record = record->get<std::string>();
    // all_of is true for an empty range, hence the separate test for an empty name. The
    // written-out ranges do not depend on the locale and refuse accented letters.
    const bool plain =
        !out->record.empty() && std::all_of(out->record.begin(), out->record.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '_';
        });
    if (!plain) return ".record: " + record->dump() + " must be letters, digits and _ only";
    // emplace leaves an existing entry alone, so on a clash `it` points at the tier that took the
    // name first.
    if (auto [it, fresh] = seen->records.emplace(out->record, where); !fresh)
        return ".record: " + record->dump() + " is already the record of " + it->second +
               " (records form the saved keys)";

    if (std::string p = readAmount(t, "ID", Floor::ZeroOrMore, &out->ID); !p.empty())
        return "." + p;
    // IDs are compared as the text they print to, so two numbers with the same text clash.
    const std::string idText = Zephyra::achievementNumberText(out->ID);
    if (auto [it, fresh] = seen->ids.emplace(idText, where); !fresh)
        return ".ID: " + quote(t.at("ID")) + " is already the ID of " + it->second +
               " (the ID names the tier's list item)";

    if (std::string p = readLine(t, "NAME", kLongestName, &out->NAME); !p.empty()) return "." + p;
    if (std::string p = readLine(t, "DESCRIPTION", kLongestDescription, &out->DESCRIPTION);
        !p.empty())
        return "." + p;
    if (std::string p = readAmount(t, "TARGET", Floor::AboveZero, &out->TARGET); !p.empty())
        return "." + p;
    if (std::string p = readAmount(t, "REWARD", Floor::ZeroOrMore, &out->REWARD); !p.empty())
        return "." + p;
    return {};
}

std::string checkSet(const json& s, std::size_t i, Seen* seen, Zephyra::AchievementSetSpec* out) {
    if (!s.is_object()) return ": must be an object";
    if (std::string u = unknownField(s, {"TYPE", "ACHIEVEMENTS"}); !u.empty()) return "." + u;

    // The position decides the type, and TYPE in the data must agree with it. The caller keeps i
    // below kAchievementSetCount, so the cast stays within the known types.
    const auto expected = static_cast<Zephyra::AchievementType>(i);
    const std::string expectedText =
        "\"" + std::string(Zephyra::achievementTypeText(expected)) + "\"";
    auto type = s.find("TYPE");
    if (type == s.end()) return ".TYPE: missing (expected " + expectedText + ")";
    if (!type->is_string() || *type != Zephyra::achievementTypeText(expected))
        return ".TYPE: " + quote(*type) + " should be " + expectedText +
               " (the sets run UNLOCK, REACH, BUY, MERGE, TAP, OPENCRATE, OPENMYSTERY)";
    out->TYPE = expected;

    auto tiers = s.find("ACHIEVEMENTS");
    if (tiers == s.end()) return ".ACHIEVEMENTS: missing";
    if (!tiers->is_array() || tiers->size() != static_cast<std::size_t>(kAchievementTiers))
        return ".ACHIEVEMENTS: must list " + std::to_string(kAchievementTiers) +
               " tiers, easiest first";
    for (std::size_t k = 0; k < tiers->size(); ++k) {
        const std::string at = ".ACHIEVEMENTS[" + std::to_string(k) + "]";
        Zephyra::AchievementSpec tier;
        tier.TYPE = expected;
        const std::string where = "sets[" + std::to_string(i) + "]" + at;
        if (std::string p = checkTier((*tiers)[k], where, seen, &tier); !p.empty()) return at + p;
        // Targets must rise strictly: 10, 50, 50 fails at the third tier. back() is the tier
        // before, since an accepted tier is appended before the next one is checked.
        if (k > 0 && !(tier.TARGET > out->ACHIEVEMENTS.back().TARGET))
            return at + ".TARGET: " + quote((*tiers)[k].at("TARGET")) +
                   " must be above the tier before (" +
                   Zephyra::achievementNumberText(out->ACHIEVEMENTS.back().TARGET) + ")";
        out->ACHIEVEMENTS.push_back(std::move(tier));
    }
    return {};
}

}  // namespace

std::optional<std::vector<Zephyra::AchievementSetSpec>> parseAchievementTable(
    std::string_view text, const std::string& file, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ": " + what;
        return std::nullopt;
    };
    const std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json* list = topList(*doc, "sets", file, error);
    if (!list) return std::nullopt;
    // Sized by the list found, not by the count wanted, so the test after the loop can report the
    // real number.
    std::vector<Zephyra::AchievementSetSpec> sets(list->size());
    Seen seen;
    // Stops at the shorter of the list and the wanted count: surplus sets go unread, and a bad
    // field in an early set is reported ahead of a wrong count.
    for (std::size_t i = 0; i < list->size() && i < static_cast<std::size_t>(kAchievementSetCount);
         ++i)
        if (std::string p = checkSet((*list)[i], i, &seen, &sets[i]); !p.empty())
            return fail("sets[" + std::to_string(i) + "]" + p);
    if (sets.size() != static_cast<std::size_t>(kAchievementSetCount))
        return fail("sets: must list " + std::to_string(kAchievementSetCount) +
                    " sets (UNLOCK, REACH, BUY, MERGE, TAP, OPENCRATE, OPENMYSTERY), found " +
                    std::to_string(sets.size()));
    return sets;
}

std::optional<std::vector<Zephyra::AchievementSetSpec>> loadAchievementTable(
    const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    return parseAchievementTable(text, fs::path(path).filename().string(), error);
}

}  // namespace content
