#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Services.h"
#include "services/QVGameHooks.h"

namespace Zephyra {

// Local notifications: when the game goes to the background and its planner wants them, it asks
// the planner for the moments the game can foresee (Zephyra's: game/ServiceHooks.h) and hands
// them to the platform's notifier, which posts each at its time. They are all withdrawn when the
// game comes back and when the player turns notifications off.
class QVNotificationsManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<QVNotificationsManager> Instance;

    // One id per kind: each kind is scheduled at most once per absence.
    enum Kind {
        BoardFull = 1,
        EarningsCapped,
        FreeGiftReady,
        Coins2XEnded,
        Coins4XEnded,
        BetterCratesEnded,
        FasterCratesEnded,
    };

    std::string DEFAULT_NOTIFICATION_CHANNEL = "QVDefaultChannel";
    std::string THEME_TEXT = "Kites";
    std::string CURRENCY_TEXT = "Cash";
    std::string LAND_TEXT = "Land";
    std::string BOX_TEXT = "Kite Crates";
    // The game's side: whether to notify, and of what. Without one nothing is scheduled.
    std::shared_ptr<Quorvane::QVNotificationPlanner> planner;

    // When the planner wants notifications now, schedules Predict(now).
    void ScheduleLocalNotifications();
    void CancelAllNotifications();
    // What would be scheduled at `now`, earliest first: only moments after `now`.
    std::vector<engine::LocalNotification> Predict(const engine::DateTime& now) const;

    void awake() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

    // One notification of `kind` at `at` on the default channel (for the planner).
    engine::LocalNotification make(Kind kind, const engine::DateTime& at, std::string title,
                                   std::string body) const;
};

}  // namespace Zephyra
