#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Services.h"

typedef struct _NotifyNotification NotifyNotification;

namespace desktop {

// Desktop notifications through libnotify, which posts at once and has no timer: scheduled ones
// wait here until poll() is called with a wall-clock time at or past theirs. A desktop without a
// notification server (or without a session bus) is said once through `report`; the game goes
// on without notifications.
class LibnotifyNotifier final : public engine::Notifier {
  public:
    using Report = std::function<void(const std::string&)>;
    // One per process: libnotify keeps its application name globally. Null `report`: stderr.
    explicit LibnotifyNotifier(const std::string& appName = "Zephyra", Report report = {});
    ~LibnotifyNotifier() override;

    void schedule(const engine::LocalNotification& n) override;
    void cancelAll() override;
    void poll(const engine::DateTime& now) override;

    size_t scheduledCount() const { return scheduled_.size(); }
    size_t postedCount() const { return posted_.size(); }

  private:
    void post(const engine::LocalNotification& n);
    bool busReady();
    void say(const std::string& problem);
    Report report_;
    std::string appName_;
    const void* api_ = nullptr;  // libnotify's functions, once opened and initialised
    std::vector<engine::LocalNotification> scheduled_;
    std::map<int, NotifyNotification*> posted_;
    bool said_ = false;
    bool busChecked_ = false, busOk_ = false;
};

}  // namespace desktop
