#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The service library's settings (data/services.json): where ad control is asked, what the game
// is called there, and the studio's privacy and social addresses.
namespace content {

struct ServiceSettings {
    std::string baseUrl;     // http(s), ends in "/"; the control server's base address
    std::string gameBundle;  // empty: no ad control
    std::string domain;
    std::string platform = "Android";
    std::string privacyPolicyUrl;                    // https, or empty
    // The store listing's web page, for a system that cannot open "market:" addresses: https,
    // with "{package}" where the package name goes; or empty.
    std::string storeWebPage;
    std::map<std::string, std::string> socialPages;  // name -> https address
    std::string cloudSaveUrl;  // the save service's base address (it serves save/v1/); empty: none
    bool logView = false;  // the on-screen log view (development); set from the command line
};

// An address the game may ask a server or a browser for: "http://" or "https://" and a host.
bool webAddress(std::string_view url);

std::optional<ServiceSettings> parseServiceSettings(std::string_view text, const std::string& file,
                                                    std::string* error);
std::optional<ServiceSettings> loadServiceSettings(const std::string& path, std::string* error);

}  // namespace content
