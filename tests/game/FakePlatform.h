#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Services.h"

// A notifier that keeps what the game schedules and, when polled, "posts" what is due.
class RecordingNotifier final : public engine::Notifier {
  public:
    std::map<int, engine::LocalNotification> scheduled;  // by id
    struct Posted {
        engine::LocalNotification note;
        std::string postedAt;  // the wall clock of the poll that posted it
    };
    std::vector<Posted> posted;  // still up, in posting order
    int cancels = 0;

    void schedule(const engine::LocalNotification& n) override { scheduled[n.id] = n; }
    void cancelAll() override {
        ++cancels;
        scheduled.clear();
        posted.clear();
    }
    void poll(const engine::DateTime& now) override {
        for (auto it = scheduled.begin(); it != scheduled.end();) {
            if (now < it->second.at) {
                ++it;
                continue;
            }
            posted.push_back({it->second, now.toString()});
            it = scheduled.erase(it);
        }
    }
};

// Keeps every address the game asks to open; refuses those that are not web addresses, as the
// desktop's opener does.
class RecordingUrls final : public engine::UrlOpener {
  public:
    std::vector<std::string> asked, opened;
    bool open(const std::string& url) override {
        asked.push_back(url);
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
        opened.push_back(url);
        return true;
    }
};
