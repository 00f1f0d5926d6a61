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

#include <nlohmann/json.hpp>

#include "records/GameRecords.h"

namespace content {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The parsed document is only taken after this first pass accepts the text: nlohmann's own DOM
// parser, run without exceptions, says neither where the text went wrong nor that an object named
// a key twice (it keeps the last one, silently dropping the other value).
class SyntaxCheck final : public nlohmann::json_sax<json> {
  public:
    SyntaxCheck(std::string_view text, const std::string& file) : text_(text), file_(file) {}

    const std::string& problem() const { return problem_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }

    bool start_object(std::size_t) override {
        frames_.push_back(Frame{false, 0, {}, {}});
        return true;
    }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        f.key = k;
        if (!f.keys.insert(k).second) {
            problem_ = file_ + ": " + path() + ": given twice";
            return false;
        }
        return true;
    }
    bool end_object() override {
        frames_.pop_back();
        return value();
    }
    bool start_array(std::size_t) override {
        frames_.push_back(Frame{true, 0, {}, {}});
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return value();
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::json::exception& ex) override {
        // `position` counts the bytes read, the offending one included. nlohmann's own line and
        // column put a raw line break at column 0 of the next line, so count them here.
        std::size_t at = std::min(position > 0 ? position - 1 : 0, text_.size());
        std::size_t line =
            1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + at, '\n'));
        std::size_t lineStart = text_.rfind('\n', at == 0 ? 0 : at - 1);
        std::size_t column =
            lineStart == std::string_view::npos || at == 0 ? at + 1 : at - lineStart;
        problem_ = file_ + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                   ": " + describe(ex.what());
        return false;
    }

  private:
    struct Frame {
        bool array;
        std::size_t index;  // of the element being read, in an array
        std::string key;    // of the value being read, in an object
        std::set<std::string> keys;
    };

    bool value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }

    std::string path() const {
        std::string p;
        for (const Frame& f : frames_) {
            if (f.array) {
                p += "[" + std::to_string(f.index) + "]";
            } else {
                if (!p.empty()) p += ".";
                p += f.key;
            }
        }
        return p;
    }

    // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 9:
    // syntax error ..."; keep what follows its own position.
    static std::string describe(std::string_view what) {
        if (what.size() > 0 && what[0] == '[') {
            std::size_t close = what.find("] ");
            if (close != std::string_view::npos) what.remove_prefix(close + 2);
        }
        if (what.substr(0, 11) == "parse error") {
            std::size_t colon = what.find(": ");
            if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
        }
        return std::string(what);
    }

    std::string_view text_;
    const std::string& file_;
    std::vector<Frame> frames_;
    std::string problem_;
};

std::optional<json> parseJson(std::string_view text, const std::string& file, std::string* error) {
    SyntaxCheck check(text, file);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!json::sax_parse(begin, end, &check)) {
        if (error) *error = check.problem();
        return std::nullopt;
    }
    json doc = json::parse(begin, end, nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = file + ": not valid JSON";
        return std::nullopt;
    }
    return doc;
}

bool readFile(const std::string& path, std::string* text, std::string* error) {
    const std::string file = fs::path(path).filename().string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        if (error)
            *error = file + ": cannot read " + path + ": " +
                     (fs::exists(path, ec) ? "not a regular file" : "no such file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const auto size = fs::file_size(path, ec);
    if (!in || ec) {
        if (error) *error = file + ": cannot read " + path;
        return false;
    }
    text->assign(static_cast<std::size_t>(size), '\0');
    in.read(text->data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        if (error) *error = file + ": cannot read " + path + ": read stopped early";
        return false;
    }
    return true;
}

// A value as a message quotes it: numbers and strings as written, others by their kind.
std::string quote(const json& v) {
    if (v.is_number() || v.is_string()) return v.dump();
    if (v.is_object()) return "an object";
    if (v.is_array()) return "an array";
    return v.dump();  // true, false, null
}

bool wholeNumber(const json& v, int64_t* out) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        *out = static_cast<int64_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        *out = v.get<int64_t>();
        return true;
    }
    return false;
}

// Checks that `obj` names only `known` fields; the first stranger is reported, since a misspelt
// field would otherwise only show up as a missing one.
std::string unknownField(const json& obj, std::initializer_list<const char*> known) {
    for (const auto& item : obj.items()) {
        bool found = false;
        for (const char* k : known) found = found || item.key() == k;
        if (found) continue;
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        return item.key() + ": unknown field (known: " + list + ")";
    }
    return {};
}

enum class Floor { AboveZero, ZeroOrMore };

// Reads obj[key] into a float, or returns the problem as "<key>: <what>".
std::string readAmount(const json& obj, const char* key, Floor lowest, float* out) {
    const std::string rule =
        lowest == Floor::AboveZero ? "must be a number above 0" : "must be a number, 0 or more";
    auto it = obj.find(key);
    if (it == obj.end()) return std::string(key) + ": missing (" + rule + ")";
    if (!it->is_number()) return std::string(key) + ": " + rule;
    const double d = it->get<double>();
    if (!(std::abs(d) <= std::numeric_limits<float>::max()))
        return std::string(key) + ": " + quote(*it) +
               " does not fit a 32-bit float (at most about 3.4e38)";
    // Judged after the narrowing: a tiny positive payout interval would become 0 and the
    // kite would pay out without end.
    const float f = static_cast<float>(d);
    if (lowest == Floor::AboveZero ? !(f > 0) : !(f >= 0)) return std::string(key) + ": " + rule;
    *out = f;
    return {};
}

std::string checkKite(const json& k, std::size_t i, std::map<std::string, std::size_t>* names,
                      Zephyra::UnitSpec* spec) {
    if (!k.is_object()) return ": must be an object";
    if (std::string p =
            unknownField(k, {"id", "name", "rewardMoney", "rewardTime", "price", "status"});
        !p.empty())
        return "." + p;

    auto id = k.find("id");
    if (id == k.end()) return ".id: missing";
    int64_t idValue = -1;
    if (!wholeNumber(*id, &idValue) || idValue != static_cast<int64_t>(i))
        return ".id: expected " + std::to_string(i) + " (ids run 0, 1, 2, ... in order)";
    spec->id = static_cast<int32_t>(i);

    auto name = k.find("name");
    if (name == k.end()) return ".name: missing";
    if (!name->is_string()) return ".name: must be a text";
    spec->name = name->get<std::string>();
    if (spec->name.find_first_not_of(" \t\r\n") == std::string::npos)
        return ".name: must not be empty";
    auto [seen, fresh] = names->emplace(spec->name, i);
    if (!fresh)
        return ".name: " + name->dump() + " is already the name of kite " +
               std::to_string(seen->second);

    for (auto [key, lowest, out] :
         {std::tuple{"rewardMoney", Floor::ZeroOrMore, &spec->rewardMoney},
          std::tuple{"rewardTime", Floor::AboveZero, &spec->rewardTime},
          std::tuple{"price", Floor::ZeroOrMore, &spec->price}}) {
        if (std::string p = readAmount(k, key, lowest, out); !p.empty()) return "." + p;
    }

    // Absent means locked: the catalogue unlocks only what a new game starts with.
    spec->status = Zephyra::UnitStatus::locked;
    if (auto status = k.find("status"); status != k.end()) {
        if (*status == "unlocked")
            spec->status = Zephyra::UnitStatus::unlocked;
        else if (*status != "locked")
            return ".status: must be \"unlocked\" or \"locked\"";
    }
    if (i == 0 && spec->status != Zephyra::UnitStatus::unlocked)
        return ".status: kite 0 must be \"unlocked\": every new game starts with it";

    spec->sprite = "kite/" + std::to_string(i);
    return {};
}

// The document must be an object holding the one list `listKey`; returns it or sets the error.
const json* topList(const json& doc, const char* listKey, const std::string& file,
                    std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ": " + what;
        return nullptr;
    };
    if (!doc.is_object())
        return fail("must hold an object {\"" + std::string(listKey) + "\": [...]}");
    if (std::string p = unknownField(doc, {listKey}); !p.empty()) return fail(p);
    auto list = doc.find(listKey);
    if (list == doc.end()) return fail(std::string(listKey) + ": missing");
    if (!list->is_array()) return fail(std::string(listKey) + ": must be an array");
    return &*list;
}

}  // namespace

std::string dataDir() {
    if (const char* env = std::getenv("ZEPHYRA_DATA_DIR"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path() / ".." / "share" / "zephyra" / "data";
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
#ifdef ZEPHYRA_DATA_DIR
    return ZEPHYRA_DATA_DIR;
#else
    return "data";
#endif
}

std::optional<std::vector<Zephyra::UnitSpec>> parseKiteCatalogue(std::string_view text,
                                                                 const std::string& file,
                                                                 std::string* error) {
    std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json* list = topList(*doc, "kites", file, error);
    if (!list) return std::nullopt;
    if (list->empty()) {
        if (error) *error = file + ": kites: must list at least one kite";
        return std::nullopt;
    }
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

    std::vector<Zephyra::SlotSpec> slots(kSlots);
    std::vector<int> givenBy(kSlots, -1);  // entry index that set each slot
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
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
        if (!wholeNumber(*slot, &number) || number < 1 || number > kSlots)
            return fail(".slot: " + quote(*slot) + " is not a slot number " + slotRange);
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
        if (spec.tutType == Zephyra::SlotType::Unit) {
            if (unit == e.end()) return fail(".unit: missing (a \"Unit\" slot names its kite id)");
            int64_t id = -1;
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

std::optional<std::vector<Zephyra::SlotSpec>> loadBoardStart(const std::string& path, int unitCount,
                                                             std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    return parseBoardStart(text, unitCount, fs::path(path).filename().string(), error);
}

}  // namespace content
