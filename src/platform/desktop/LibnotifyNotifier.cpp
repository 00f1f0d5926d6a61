#include "platform/desktop/LibnotifyNotifier.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace desktop {
namespace {

// libnotify (with GIO's D-Bus and the rest of GLib) is opened when the first notification is
// due, not at start: they are posted while the game is in the background, if ever.
#define ZEPHYRA_NOTIFY_FUNCTIONS(X)                                                             \
    X(notify_init)                                                                              \
    X(notify_uninit)                                                                            \
    X(notify_notification_new)                                                                  \
    X(notify_notification_set_category)                                                         \
    X(notify_notification_show)                                                                 \
    X(notify_notification_close)                                                                \
    X(g_object_unref)                                                                           \
    X(g_error_free)                                                                             \
    X(g_bus_get_sync)                                                                           \
    X(g_dbus_connection_set_exit_on_close)

struct Notify {
#define ZEPHYRA_NOTIFY_POINTER(name) decltype(&::name) name = nullptr;
    ZEPHYRA_NOTIFY_FUNCTIONS(ZEPHYRA_NOTIFY_POINTER)
#undef ZEPHYRA_NOTIFY_POINTER
};

// The loaded functions (GLib's come with libnotify, which links them), or null with the reason;
// the same answer for the whole run.
const Notify* loadNotify(std::string* error) {
    static std::once_flag once;
    static Notify api;
    static const Notify* loaded = nullptr;
    static std::string why;
    std::call_once(once, [] {
        void* lib = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = std::string("libnotify.so.4 cannot be loaded (") + (e ? e : "not found") + ")";
            return;
        }
#define ZEPHYRA_NOTIFY_LOOKUP(name)                                                             \
        api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                      \
        if (!api.name) {                                                                        \
            why = "libnotify.so.4 lacks " #name;                                                \
            return;                                                                             \
        }
        ZEPHYRA_NOTIFY_FUNCTIONS(ZEPHYRA_NOTIFY_LOOKUP)
#undef ZEPHYRA_NOTIFY_LOOKUP
        loaded = &api;
    });
    if (!loaded && error) *error = why;
    return loaded;
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(const std::string& appName, Report report)
    : report_(std::move(report)), appName_(appName) {}

LibnotifyNotifier::~LibnotifyNotifier() {
    // A game that quits takes its notices down, as one that comes back does: nothing it posted
    // stays on the desktop to speak for a game that is no longer there.
    cancelAll();
    if (!api_) return;  // nothing was ever posted: libnotify was never opened
    static_cast<const Notify*>(api_)->notify_uninit();
}

void LibnotifyNotifier::say(const std::string& problem) {
    if (said_) return;
    said_ = true;
    const std::string text = "desktop notifications are not shown: " + problem;
    if (report_)
        report_(text);
    else
        std::fprintf(stderr, "zephyra: %s\n", text.c_str());
}

void LibnotifyNotifier::schedule(const engine::LocalNotification& n) {
    // An id has at most one waiting entry, so scheduling it again replaces the earlier text and
    // time.
    std::erase_if(scheduled_, [&](const engine::LocalNotification& s) { return s.id == n.id; });
    scheduled_.push_back(n);
}

void LibnotifyNotifier::cancelAll() {
    scheduled_.clear();
    if (posted_.empty()) return;  // (nothing posted: libnotify may not be open)
    const Notify& nt = *static_cast<const Notify*>(api_);
    for (auto& [id, n] : posted_) {
        // A server that went away has taken its notifications with it: nothing to report.
        nt.notify_notification_close(n, nullptr);
        nt.g_object_unref(n);
    }
    posted_.clear();
}

void LibnotifyNotifier::poll(const engine::DateTime& now) {
    if (scheduled_.empty()) return;
    std::vector<engine::LocalNotification> due;
    std::erase_if(scheduled_, [&](const engine::LocalNotification& s) {
        if (now < s.at) return false;
        due.push_back(s);
        return true;
    });
    // After a long gap several can be due at once: the oldest is posted first, and equal times
    // keep their scheduling order.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    for (const engine::LocalNotification& n : due) post(n);
}

bool LibnotifyNotifier::busReady() {
    if (busChecked_) return busOk_;
    busChecked_ = true;
    std::string why;
    const Notify* loaded = loadNotify(&why);
    if (!loaded) {
        say(why);
        return busOk_ = false;
    }
    const Notify& nt = *loaded;
    GError* err = nullptr;
    // libnotify talks over this shared connection. By default a process whose session bus goes
    // away is sent SIGTERM; a game keeps running without its notifications instead.
    GDBusConnection* bus = nt.g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        say(std::string("no session bus (") + (err ? err->message : "unknown error") + ")");
        if (err) nt.g_error_free(err);
        return busOk_ = false;
    }
    nt.g_dbus_connection_set_exit_on_close(bus, FALSE);
    nt.g_object_unref(bus);
    nt.notify_init(appName_.c_str());
    api_ = loaded;
    return busOk_ = true;
}

void LibnotifyNotifier::post(const engine::LocalNotification& n) {
    if (!busReady()) return;
    const Notify& nt = *static_cast<const Notify*>(api_);
    if (auto it = posted_.find(n.id); it != posted_.end()) {
        nt.notify_notification_close(it->second, nullptr);
        nt.g_object_unref(it->second);
        posted_.erase(it);
    }
    NotifyNotification* note = nt.notify_notification_new(n.title.c_str(), n.body.c_str(), nullptr);
    if (!n.channel.empty()) nt.notify_notification_set_category(note, n.channel.c_str());
    GError* err = nullptr;
    if (!nt.notify_notification_show(note, &err)) {
        say(err ? err->message : "the notification server refused");
        if (err) nt.g_error_free(err);
        nt.g_object_unref(note);
        return;
    }
    posted_[n.id] = note;
}

}  // namespace desktop
