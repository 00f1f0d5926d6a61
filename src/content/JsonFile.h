#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reading the game's JSON data files strictly: the text is checked before it is taken (so a key
// given twice or a syntax error is reported with its line and column), and field helpers phrase
// every problem as "<field>: <what is wrong>" so that a loader can name the file and the field.
namespace content::jsonfile {

using json = nlohmann::json;

// Parses `text`; on failure sets *error (if given) to "<file>: <where>: <what>".
std::optional<json> parseJson(std::string_view text, const std::string& file, std::string* error);
// Reads a whole file; on failure sets *error to "<file name>: cannot read <path>: <why>".
bool readFile(const std::string& path, std::string* text, std::string* error);
// A value as a message quotes it: numbers and strings as written, others by their kind.
std::string quote(const json& v);
// A JSON integer that fits int64_t.
bool wholeNumber(const json& v, int64_t* out);
// "" when `obj` names only `known` fields, else "<key>: unknown field (known: ...)".
std::string unknownField(const json& obj, std::initializer_list<const char*> known);

enum class Floor { AboveZero, ZeroOrMore };
// Reads obj[key] into a float, or returns the problem as "<key>: <what>".
std::string readAmount(const json& obj, const char* key, Floor lowest, float* out);
// The document must be an object holding the one list `listKey`; returns it or sets the error.
const json* topList(const json& doc, const char* listKey, const std::string& file,
                    std::string* error);

}  // namespace content::jsonfile
