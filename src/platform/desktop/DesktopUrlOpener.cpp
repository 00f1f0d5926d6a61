#include "platform/desktop/DesktopUrlOpener.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace desktop {

bool DesktopUrlOpener::allowed(const std::string& url) {
    if (url.size() > 500) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (starts("https://") || starts("http://")) return url.find("://") + 3 < url.size();
    const std::string store = "market://details?id=";
    if (!starts(store.c_str()) || url.size() == store.size()) return false;
    for (size_t i = store.size(); i < url.size(); ++i) {
        char c = url[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_'))
            return false;
    }
    return true;
}

bool DesktopUrlOpener::desktopHandles(const std::string& scheme) {
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!app) return false;
    g_object_unref(app);
    return true;
}

bool DesktopUrlOpener::open(const std::string& url) {
    if (!allowed(url)) {
        // What was refused may hold anything: its controls do not reach the terminal.
        std::string shown = url.substr(0, 200);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < ' ' || c == 0x7f || static_cast<unsigned char>(c) >= 0x80)
                c = '?';
        std::fprintf(stderr, "zephyra: not opening \"%s\": not an address the game opens\n",
                     shown.c_str());
        return false;
    }
    if (url.rfind("market:", 0) == 0 && !(handled_ && handled_("market"))) {
        std::fprintf(stderr, "zephyra: nothing on this desktop opens market: addresses\n");
        return false;
    }
    if (headless_) {
        std::fprintf(stderr, "zephyra: would open %s\n", url.c_str());
        return true;
    }
    reap();
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "zephyra: cannot start xdg-open for %s\n", url.c_str());
        return false;
    }
    children_.push_back({pid, url});
    return true;
}

DesktopUrlOpener::~DesktopUrlOpener() {
    reap();
}

void DesktopUrlOpener::reap() {
    // xdg-open hands the address on and ends soon; finished ones are collected without waiting.
    // One that fails (no browser, no program for the address) opened nothing.
    std::erase_if(children_, [this](const Child& c) {
        int status = 0;
        const pid_t r = waitpid(c.pid, &status, WNOHANG);
        if (r == 0) return false;
        if (r == c.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            std::fprintf(stderr, "zephyra: nothing opened %s\n", c.url.c_str());
            unopened_.push_back(c.url);
        }
        return true;
    });
}

std::vector<std::string> DesktopUrlOpener::takeUnopened() {
    if (!children_.empty()) reap();
    std::vector<std::string> out;
    out.swap(unopened_);
    return out;
}

}  // namespace desktop
