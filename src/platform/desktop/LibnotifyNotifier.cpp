#include "platform/desktop/LibnotifyNotifier.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <cstdio>

namespace desktop {

LibnotifyNotifier::LibnotifyNotifier(const std::string& appName, Report report)
    : report_(std::move(report)) {
    notify_init(appName.c_str());
}

LibnotifyNotifier::~LibnotifyNotifier() {
    // A game that quits takes its notices down, as one that comes back does: nothing it posted
    // stays on the desktop to speak for a game that is no longer there.
    cancelAll();
    notify_uninit();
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
    std::erase_if(scheduled_, [&](const engine::LocalNotification& s) { return s.id == n.id; });
    scheduled_.push_back(n);
}

void LibnotifyNotifier::cancelAll() {
    scheduled_.clear();
    for (auto& [id, n] : posted_) {
        // A server that went away has taken its notifications with it: nothing to report.
        notify_notification_close(n, nullptr);
        g_object_unref(n);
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
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
    for (const engine::LocalNotification& n : due) post(n);
}

bool LibnotifyNotifier::busReady() {
    if (busChecked_) return busOk_;
    busChecked_ = true;
    GError* err = nullptr;
    // libnotify talks over this shared connection. By default a process whose session bus goes
    // away is sent SIGTERM; a game keeps running without its notifications instead.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) {
        say(std::string("no session bus (") + (err ? err->message : "unknown error") + ")");
        if (err) g_error_free(err);
        return busOk_ = false;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    return busOk_ = true;
}

void LibnotifyNotifier::post(const engine::LocalNotification& n) {
    if (!busReady()) return;
    if (auto it = posted_.find(n.id); it != posted_.end()) {
        notify_notification_close(it->second, nullptr);
        g_object_unref(it->second);
        posted_.erase(it);
    }
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.body.c_str(), nullptr);
    if (!n.channel.empty()) notify_notification_set_category(note, n.channel.c_str());
    GError* err = nullptr;
    if (!notify_notification_show(note, &err)) {
        say(err ? err->message : "the notification server refused");
        if (err) g_error_free(err);
        g_object_unref(note);
        return;
    }
    posted_[n.id] = note;
}

}  // namespace desktop
