#include "content/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/MessageText.h"

namespace content::jsonfile {

namespace fs = std::filesystem;

namespace {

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
                p += engine::clippedForMessage(f.key);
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
        // "...; last read: '<the token so far>'" repeats a token that may be megabytes long;
        // its end is where it went wrong.
        constexpr std::string_view kLastRead = "last read: '";
        std::size_t token = what.rfind(kLastRead);
        if (token != std::string_view::npos && what.back() == '\'') {
            token += kLastRead.size();
            return std::string(what.substr(0, token)) +
                   engine::clippedEndForMessage(what.substr(token, what.size() - 1 - token)) + "'";
        }
        return std::string(what);
    }

    std::string_view text_;
    const std::string& file_;
    std::vector<Frame> frames_;
    std::string problem_;
};

}  // namespace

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
    if (v.is_string()) return json(engine::clippedForMessage(v.get<std::string>())).dump();
    if (v.is_number()) return v.dump();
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
        return engine::clippedForMessage(item.key()) + ": unknown field (known: " + list + ")";
    }
    return {};
}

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
    // Judged after the narrowing: a tiny positive amount must not turn into 0 on the way in.
    const float f = static_cast<float>(d);
    if (lowest == Floor::AboveZero ? !(f > 0) : !(f >= 0)) return std::string(key) + ": " + rule;
    *out = f;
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

}  // namespace content::jsonfile
