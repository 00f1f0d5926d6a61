#include "platform/desktop/DesktopUrlOpener.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <mutex>
#include <vector>

extern char** environ;

namespace desktop {

bool DesktopUrlOpener::allowed(const std::string& url) {
    if (url.size() > 500) return false;
    // The cast keeps bytes above 0x7f from counting as negative where char is signed, which would
    // refuse them as controls.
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

namespace {

// GIO (with the rest of GLib) is opened the first time the desktop is asked about a scheme, not
// at start: only a store address asks.
struct Gio {
    decltype(&::g_app_info_get_default_for_uri_scheme) defaultForScheme = nullptr;
    decltype(&::g_object_unref) unref = nullptr;
};

// The loaded functions, or null when GIO cannot be opened; the same answer for the whole run.
const Gio* loadGio() {
    static std::once_flag once;
    static Gio api;
    static const Gio* loaded = nullptr;
    std::call_once(once, [] {
        void* lib = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            std::fprintf(stderr, "zephyra: cannot ask the desktop what opens an address: %s\n",
                         e ? e : "libgio-2.0.so.0 not found");
            return;
        }
        api.defaultForScheme = reinterpret_cast<decltype(&::g_app_info_get_default_for_uri_scheme)>(
            dlsym(lib, "g_app_info_get_default_for_uri_scheme"));
        // GObject comes with GIO, which links it.
        api.unref = reinterpret_cast<decltype(&::g_object_unref)>(dlsym(lib, "g_object_unref"));
        if (api.defaultForScheme && api.unref) loaded = &api;
    });
    return loaded;
}

}  // namespace

bool DesktopUrlOpener::desktopHandles(const std::string& scheme) {
    const Gio* gio = loadGio();
    if (!gio) return false;  // nothing known to open it
    GAppInfo* app = gio->defaultForScheme(scheme.c_str());
    if (!app) return false;
    gio->unref(app);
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
