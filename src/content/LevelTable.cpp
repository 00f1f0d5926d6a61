#include "content/LevelTable.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

namespace content {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A first pass over the text before the document is taken: nlohmann's DOM parser, run without
// exceptions, tells neither where the text is broken nor that an object gives a key twice (it
// keeps the last value silently).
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
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        f.key = k;
        if (f.keys.insert(k).second) return true;
        problem_ = file_ + ": " + path() + ": given twice";
        return false;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::json::exception& ex) override {
        // `position` counts the bytes read, the offending one included; lines and columns are
        // counted here so a raw line break is reported on its own line.
        const std::size_t at = std::min(position > 0 ? position - 1 : 0, text_.size());
        const auto line =
            1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + at, '\n'));
        const std::size_t lineStart = at == 0 ? std::string_view::npos : text_.rfind('\n', at - 1);
        const std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
        problem_ = file_ + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                   ": " + describe(ex.what());
        return false;
    }

  private:
    struct Frame {
        bool array;
        std::size_t index = 0;  // of the element being read, in an array
        std::string key;        // of the value being read, in an object
        std::set<std::string> keys;
    };

    bool open(bool array) {
        frames_.push_back(Frame{array, 0, {}, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return value();
    }
    bool value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    std::string path() const {
        std::string p;
        for (const Frame& f : frames_) {
            if (f.array)
                p += "[" + std::to_string(f.index) + "]";
            else
                p += (p.empty() ? "" : ".") + f.key;
        }
        return p;
    }
    // nlohmann writes "[json.exception.parse_error.101] parse error at line 1, column 9: syntax
    // error ..."; what follows its own position is kept.
    static std::string describe(std::string_view what) {
        if (!what.empty() && what[0] == '[')
            if (std::size_t close = what.find("] "); close != std::string_view::npos)
                what.remove_prefix(close + 2);
        if (what.substr(0, 11) == "parse error")
            if (std::size_t colon = what.find(": "); colon != std::string_view::npos)
                what.remove_prefix(colon + 2);
        return std::string(what);
    }

    std::string_view text_;
    const std::string& file_;
    std::vector<Frame> frames_;
    std::string problem_;
};

// A value as a message quotes it: numbers and strings as written, others by their kind.
std::string quote(const json& v) {
    if (v.is_object()) return "an object";
    if (v.is_array()) return "an array";
    return v.dump();
}

// Checks one entry; returns the problem as ".<field>: <what>" (or ": <what>"), empty when sound.
std::string checkLevel(const json& e, std::size_t i, Zephyra::PlayerLevel* out) {
    if (!e.is_object()) return ": must be an object";
    for (const auto& item : e.items())
        if (item.key() != "levelNo" && item.key() != "MaxRange")
            return "." + item.key() + ": unknown field (known: levelNo, MaxRange)";

    const std::string expectedNo = std::to_string(i + 1);
    auto no = e.find("levelNo");
    if (no == e.end()) return ".levelNo: missing (expected " + expectedNo + ")";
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
    SyntaxCheck check(text, file);
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!json::sax_parse(begin, end, &check)) {
        if (error) *error = check.problem();
        return std::nullopt;
    }
    const json doc = json::parse(begin, end, nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("must hold an object {\"levels\": [...]}");
    for (const auto& item : doc.items())
        if (item.key() != "levels") return fail(item.key() + ": unknown field (known: levels)");
    auto list = doc.find("levels");
    if (list == doc.end()) return fail("levels: missing");
    if (!list->is_array()) return fail("levels: must be an array");

    std::vector<Zephyra::PlayerLevel> levels(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        if (std::string p = checkLevel((*list)[i], i, &levels[i]); !p.empty())
            return fail("levels[" + std::to_string(i) + "]" + p);
    if (levels.size() != static_cast<std::size_t>(kLevelCount))
        return fail("levels: must list " + std::to_string(kLevelCount) + " levels (levelNo 1.." +
                    std::to_string(kLevelCount) + "), found " + std::to_string(levels.size()));
    return levels;
}

std::optional<std::vector<Zephyra::PlayerLevel>> loadLevelTable(const std::string& path,
                                                                std::string* error) {
    const std::string file = fs::path(path).filename().string();
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ": cannot read " + path + what;
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return fail(fs::exists(path, ec) ? ": not a regular file" : ": no such file");
    const auto size = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (!in || ec) return fail("");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return fail(": read stopped early");
    return parseLevelTable(text, file, error);
}

}  // namespace content
