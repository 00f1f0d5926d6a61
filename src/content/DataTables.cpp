/*
 * Turns the JSON text of the kite catalogue and of the starting board into spec lists, or into one
 * error message. The load functions read a file and pass its text, with the bare file name for
 * messages, to the matching parse function. That one checks the outer shape and then entry after
 * entry, and gives up at the first problem, so a caller gets a complete table or none. The board
 * is checked against the number of kites, so the catalogue has to be loaded first. dataDir works
 * out the folder in which such files are looked for.
 */
#include "content/DataTables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "content/JsonFile.h"
#include "records/GameRecords.h"

namespace content {

namespace {

using namespace content::jsonfile;
namespace fs = std::filesystem;

// Inclusive: 20 characters pass, 21 are refused.
constexpr std::size_t kLongestKiteName = 20;
constexpr double kShortestPayoutSeconds = 0.1;

// Returns an empty text when the kite is good, otherwise the tail of a message, starting with ":"
// for the whole entry or "." for a field. The caller puts the position in front, as in
// "kites.json: kites[2].id: missing". `names` carries the names seen so far from one call to the
// next. On failure `spec` may be half filled and must be dropped.
std::string checkKite(const json& k, std::size_t i, std::map<std::string, std::size_t>* names,
                      Zephyra::UnitSpec* spec) {
    if (!k.is_object()) return ": must be an object";
    // Refusing unknown fields catches a mistyped key; a misspelt "status" would otherwise count as
    // absent and quietly leave the kite locked.
    if (std::string p =
            unknownField(k, {"id", "name", "rewardMoney", "rewardTime", "price", "status"});
        !p.empty())
        return "." + p;

    auto id = k.find("id");
    if (id == k.end()) return ".id: missing";
    // The id must equal the position, so that a kite can be found by using its id as an index. If
    // the ids run 0, 1, 3, the entry at position 2 is refused with "expected 2".
    int64_t idValue = -1;
    if (!wholeNumber(*id, &idValue) || idValue != static_cast<int64_t>(i))
        return ".id: expected " + std::to_string(i) + " (ids run 0, 1, 2, ... in order)";
    spec->id = static_cast<int32_t>(i);

    auto name = k.find("name");
    if (name == k.end()) return ".name: missing";
    if (!name->is_string()) return ".name: must be a text";
    spec->name = name->get<std::string>();
    // Catches the empty text as well as one made of blanks, since both have no other character to
    // find.
    if (spec->name.find_first_not_of(" \t\r\n") == std::string::npos)
        return ".name: must not be empty";
    // Characters, not bytes: a name is one line of a dialog title.
    const auto letters = std::count_if(spec->name.begin(), spec->name.end(),
                                       [](char c) { return (c & 0xC0) != 0x80; });
    // The count above skips UTF-8 continuation bytes (binary 10xxxxxx), so an "é" of two bytes
    // counts as one character.
    if (static_cast<std::size_t>(letters) > kLongestKiteName)
        return ".name: " + quote(*name) + " is longer than " + std::to_string(kLongestKiteName) +
               " characters (it must fit a dialog title)";
    // emplace leaves an existing entry alone, so on a clash `seen` still points to the earlier
    // kite, which the message names. The comparison is exact: "Red" and "red" are two names.
    auto [seen, fresh] = names->emplace(spec->name, i);
    if (!fresh)
        return ".name: " + quote(*name) + " is already the name of kite " +
               std::to_string(seen->second);

    // Each row pairs a key with its lower limit and the field that receives the value. Reward and
    // price may be 0, but a payout interval has to be above 0.
    for (auto [key, lowest, out] :
         {std::tuple{"rewardMoney", Floor::ZeroOrMore, &spec->rewardMoney},
          std::tuple{"rewardTime", Floor::AboveZero, &spec->rewardTime},
          std::tuple{"price", Floor::ZeroOrMore, &spec->price}}) {
        if (std::string p = readAmount(k, key, lowest, out); !p.empty()) return "." + p;
    }
    // Payouts catch up on every frame: an interval far below a frame (a slip such as 0.0025
    // for 2.5) would pay thousands of times a frame.
    if (spec->rewardTime < kShortestPayoutSeconds)
        return ".rewardTime: " + quote(k.at("rewardTime")) + " is below " +
               quote(json(kShortestPayoutSeconds)) + " (seconds between payouts)";

    // Absent means locked: the catalogue unlocks only what a new game starts with.
    spec->status = Zephyra::UnitStatus::locked;
    if (auto status = k.find("status"); status != k.end()) {
        // Compares the JSON value itself, so no type check is needed: a number or true equals
        // neither text and ends in the error.
        if (*status == "unlocked")
            spec->status = Zephyra::UnitStatus::unlocked;
        else if (*status != "locked")
            return ".status: must be \"unlocked\" or \"locked\"";
    }
    // Other kites may be unlocked too; this one has to say so in the file, because an absent
    // status means locked.
    if (i == 0 && spec->status != Zephyra::UnitStatus::unlocked)
        return ".status: kite 0 must be \"unlocked\": every new game starts with it";

    // Comes from the position, which equals the id by now. The file cannot choose a picture: a
    // "sprite" field is refused as unknown.
    spec->sprite = "kite/" + std::to_string(i);
    return {};
}

}  // namespace

std::string dataDir() {
    // A variable that is set but empty counts as not set. A folder named here is returned without
    // a look at whether it exists.
    if (const char* env = std::getenv("ZEPHYRA_DATA_DIR"); env && *env) return env;
    std::error_code ec;
    // This link to the running program is a Linux feature. Where it cannot be read, `ec` is set
    // and the search goes on to the fallback below instead of throwing.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The first folder that exists wins. For a program in /usr/games the first candidate is
    // /usr/games/../share/games/zephyra/data, tidied to /usr/share/games/zephyra/data.
    // is_directory gets `ec`, so a folder that cannot be examined counts as absent and does not
    // throw.
    if (!ec) {
        // Debian puts games in /usr/games and their data in /usr/share/games/<name>; other
        // installs (a plain prefix/bin) use prefix/share/<name>.
        for (const fs::path& installed :
             {exe.parent_path() / ".." / "share" / "games" / "zephyra" / "data",
              exe.parent_path() / ".." / "share" / "zephyra" / "data"})
            if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
#ifdef ZEPHYRA_DATA_DIR
    return ZEPHYRA_DATA_DIR;
#else
    // A relative path, so it depends on the folder the game is started from.
    return "data";
#endif
}

std::optional<std::vector<Zephyra::UnitSpec>> parseKiteCatalogue(std::string_view text,
                                                                 const std::string& file,
                                                                 std::string* error) {
    std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    // `list` is a pointer obtained from `doc`, so `doc` has to stay alive until the last entry is
    // read.
    const json* list = topList(*doc, "kites", file, error);
    if (!list) return std::nullopt;
    // Needs its own check: the rule that kite 0 is unlocked sits in the loop below, which does not
    // run for an empty list.
    if (list->empty()) {
        if (error) *error = file + ": kites: must list at least one kite";
        return std::nullopt;
    }
    // Sized in advance, so each entry is written straight to its final place; a failure discards
    // them all.
    std::vector<Zephyra::UnitSpec> kites(list->size());
    std::map<std::string, std::size_t> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        std::string p = checkKite((*list)[i], i, &names, &kites[i]);
        if (!p.empty()) {
            if (error) *error = file + ": kites[" + std::to_string(i) + "]" + p;
            return std::nullopt;
        }
    }
    return kites;
}

std::optional<std::vector<Zephyra::SlotSpec>> parseBoardStart(std::string_view text, int unitCount,
                                                              const std::string& file,
                                                              std::string* error) {
    constexpr int kSlots = Zephyra::GameRecords::kSlotCount;
    std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json* list = topList(*doc, "slots", file, error);
    if (!list) return std::nullopt;

    // Entries may come in any order and leave slots out, because the slot number and not the
    // position decides the place. An empty list is therefore valid and gives a board of default
    // slots.
    std::vector<Zephyra::SlotSpec> slots(kSlots);
    // -1 marks a slot that no entry has set yet.
    std::vector<int> givenBy(kSlots, -1);  // entry index that set each slot
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        // Returns nullopt, so that each check below can report and leave in one statement.
        auto fail = [&](const std::string& what) {
            if (error) *error = file + ": slots[" + std::to_string(i) + "]" + what;
            return std::nullopt;
        };
        if (!e.is_object()) return fail(": must be an object");
        if (std::string p = unknownField(e, {"slot", "type", "unit"}); !p.empty())
            return fail("." + p);

        const std::string slotRange = "(1.." + std::to_string(kSlots) + ")";
        auto slot = e.find("slot");
        if (slot == e.end()) return fail(".slot: missing " + slotRange);
        int64_t number = 0;
        // The range is tested on the 64-bit value before it becomes an index, so a huge number
        // cannot wrap round into a valid slot. Slot 1 is index 0.
        if (!wholeNumber(*slot, &number) || number < 1 || number > kSlots)
            return fail(".slot: " + quote(*slot) + " is not a slot number " + slotRange);
        // A reference, so the assignment below records this entry as the owner. If slots[0] and
        // slots[3] both name slot 5, the message for slots[3] points back to slots[0].
        int& owner = givenBy[static_cast<std::size_t>(number - 1)];
        if (owner >= 0)
            return fail(".slot: slot " + std::to_string(number) + " is already given by slots[" +
                        std::to_string(owner) + "]");
        owner = static_cast<int>(i);

        auto type = e.find("type");
        if (type == e.end()) return fail(".type: missing");
        Zephyra::SlotSpec spec;
        if (*type == "Empty")
            spec.tutType = Zephyra::SlotType::Empty;
        else if (*type == "Unit")
            spec.tutType = Zephyra::SlotType::Unit;
        else if (*type == "Box")
            spec.tutType = Zephyra::SlotType::Box;
        else
            return fail(".type: must be \"Empty\", \"Unit\" or \"Box\"");

        auto unit = e.find("unit");
        // A kite id is required for "Unit" and refused for the other types, so a wrong type beside
        // an id is reported and the id is not silently lost.
        if (spec.tutType == Zephyra::SlotType::Unit) {
            if (unit == e.end()) return fail(".unit: missing (a \"Unit\" slot names its kite id)");
            int64_t id = -1;
            // With 12 kites the ids 0 to 11 pass. With none every id fails, and the message says
            // so instead of printing a range of 0..-1.
            if (!wholeNumber(*unit, &id) || id < 0 || id >= unitCount)
                return fail(".unit: " + quote(*unit) + " is not a kite id " +
                            (unitCount > 0 ? "(0.." + std::to_string(unitCount - 1) + ")"
                                           : std::string("(there are no kites)")));
            spec.tutUid = static_cast<int32_t>(id);
        } else if (unit != e.end()) {
            return fail(".unit: only a \"Unit\" slot holds a kite");
        }
        slots[static_cast<std::size_t>(number - 1)] = spec;
    }
    return slots;
}

std::optional<std::vector<Zephyra::UnitSpec>> loadKiteCatalogue(const std::string& path,
                                                                std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    return parseKiteCatalogue(text, fs::path(path).filename().string(), error);
}

// `unitCount` should be the size of the catalogue in use; a larger number would let through ids
// that have no kite.
std::optional<std::vector<Zephyra::SlotSpec>> loadBoardStart(const std::string& path, int unitCount,
                                                             std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    return parseBoardStart(text, unitCount, fs::path(path).filename().string(), error);
}

}  // namespace content
