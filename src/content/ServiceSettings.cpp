/*
 * Turns the JSON text of the service settings into a checked ServiceSettings value, or into no
 * value and one message. Loading reads the file and passes its text to the parser, which refuses
 * unknown fields, copies the text fields and then checks their form. The first problem ends the
 * parse, so a result that comes back has passed each check.
 */
#include "content/ServiceSettings.h"

#include <filesystem>

#include "content/JsonFile.h"

namespace content {

using namespace content::jsonfile;

bool webAddress(std::string_view url) {
    std::string_view rest;
    if (url.substr(0, 8) == "https://")
        rest = url.substr(8);
    else if (url.substr(0, 7) == "http://")
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || url.size() > 500) return false;
    // Without the cast, bytes above 0x7f would be negative where char is signed, and would be
    // refused as if they were control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == 0x7f)
            return false;
    return true;
}

namespace {

// An empty name passes, since the loop has nothing to refuse; that is the value that means no ad
// control.
bool packageName(const std::string& s) {
    if (s.size() > 150) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_'))
            return false;
    return true;
}

}  // namespace

std::optional<ServiceSettings> parseServiceSettings(std::string_view text, const std::string& file,
                                                    std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<ServiceSettings> {
        if (error) *error = file + ": " + what;
        return std::nullopt;
    };
    const std::optional<json> doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) return fail("must be an object");
    // A misspelt optional key would otherwise be ignored without a word. logView is not in the
    // list, so the file cannot set it.
    if (std::string u = unknownField(
            *doc, {"baseUrl", "gameBundle", "domain", "platform", "privacyPolicyUrl", "storeWebPage",
                    "social", "cloudSaveUrl"});
        !u.empty())
        return fail(u);
    ServiceSettings s;
    // Returns the problem, or an empty text for none. An optional field that is absent leaves *out
    // as the struct set it.
    auto str = [&](const char* key, std::string* out, bool required) -> std::string {
        auto it = doc->find(key);
        if (it == doc->end()) return required ? std::string(key) + ": missing" : std::string();
        if (!it->is_string()) return std::string(key) + ": " + quote(*it) + " must be a text";
        *out = it->get<std::string>();
        return {};
    };
    for (auto [key, out] : {std::pair{"baseUrl", &s.baseUrl},
                            {"gameBundle", &s.gameBundle},
                            {"domain", &s.domain},
                            {"platform", &s.platform},
                            {"privacyPolicyUrl", &s.privacyPolicyUrl},
                            {"storeWebPage", &s.storeWebPage},
                            {"cloudSaveUrl", &s.cloudSaveUrl}})
        if (std::string p = str(key, out,
                                std::string_view(key) != "privacyPolicyUrl" &&
                                    std::string_view(key) != "storeWebPage" &&
                                    std::string_view(key) != "cloudSaveUrl");
            !p.empty())
            return fail(p);
    // The empty test comes first because back() must not be called on an empty string. For baseUrl
    // below, webAddress does that job by refusing an empty text.
    if (!s.cloudSaveUrl.empty() && (!webAddress(s.cloudSaveUrl) || s.cloudSaveUrl.back() != '/'))
        return fail("cloudSaveUrl: \"" + s.cloudSaveUrl +
                    "\" must be an http:// or https:// address ending in \"/\"");
    if (!webAddress(s.baseUrl) || s.baseUrl.back() != '/')
        return fail("baseUrl: \"" + s.baseUrl +
                    "\" must be an http:// or https:// address ending in \"/\"");
    if (!packageName(s.gameBundle))
        return fail("gameBundle: \"" + s.gameBundle +
                    "\" must be a package name (letters, digits, '.' and '_'), or empty");
    if (s.platform.empty()) return fail("platform: must not be empty");
    if (!s.privacyPolicyUrl.empty() && s.privacyPolicyUrl.substr(0, 8) != "https://")
        return fail("privacyPolicyUrl: \"" + s.privacyPolicyUrl + "\" must be an https:// address");
    if (!s.privacyPolicyUrl.empty() && !webAddress(s.privacyPolicyUrl))
        return fail("privacyPolicyUrl: \"" + s.privacyPolicyUrl + "\" is not an address");
    if (!s.storeWebPage.empty() &&
        (s.storeWebPage.substr(0, 8) != "https://" || !webAddress(s.storeWebPage) ||
         s.storeWebPage.find("{package}") == std::string::npos))
        return fail("storeWebPage: \"" + s.storeWebPage +
                    "\" must be an https:// address with {package} where the package name goes");
    // The names are free, but an empty address is refused here: a page the studio lacks is left
    // out, not set to "".
    if (auto it = doc->find("social"); it != doc->end()) {
        if (!it->is_object()) return fail("social: must be an object of name: address");
        for (const auto& item : it->items()) {
            const std::string where = "social." + item.key();
            if (!item.value().is_string()) return fail(where + ": must be a text");
            std::string url = item.value().get<std::string>();
            if (url.substr(0, 8) != "https://" || !webAddress(url))
                return fail(where + ": \"" + url + "\" must be an https:// address");
            s.socialPages[item.key()] = url;
        }
    }
    return s;
}

std::optional<ServiceSettings> loadServiceSettings(const std::string& path, std::string* error) {
    std::string text;
    if (!readFile(path, &text, error)) return std::nullopt;
    // Messages carry the file name without its folders, such as "services.json: platform: must not
    // be empty".
    return parseServiceSettings(text, std::filesystem::path(path).filename().string(), error);
}

}  // namespace content
