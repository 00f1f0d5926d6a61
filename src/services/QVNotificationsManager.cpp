#include "services/QVNotificationsManager.h"

#include <algorithm>

#include "engine/Scene.h"

namespace Zephyra {

void QVNotificationsManager::awake() {
    if (!Instance.claim(this)) scene().destroy(gameObject());
}

void QVNotificationsManager::onDestroy() {
    Instance.release(this);
}

void QVNotificationsManager::onApplicationPause(bool paused) {
    if (paused)
        ScheduleLocalNotifications();
    else
        // Back in the game: what it would have told the player is on the screen now.
        CancelAllNotifications();
}

void QVNotificationsManager::ScheduleLocalNotifications() {
    engine::SaveStore* store = services().store;
    if (!store || !planner || !planner->NotificationsWanted(*store)) return;
    engine::Notifier* notifier = services().notifier;
    if (!notifier) return;
    notifier->cancelAll();
    engine::WallClock* clock = services().clock;
    const engine::DateTime now = clock ? clock->now() : engine::SystemClock().now();
    for (const engine::LocalNotification& n : Predict(now)) notifier->schedule(n);
}

void QVNotificationsManager::CancelAllNotifications() {
    if (engine::Notifier* notifier = services().notifier) notifier->cancelAll();
}

engine::LocalNotification QVNotificationsManager::make(Kind kind, const engine::DateTime& at,
                                                       std::string title, std::string body) const {
    engine::LocalNotification n;
    n.id = kind;
    n.channel = DEFAULT_NOTIFICATION_CHANNEL;
    n.title = std::move(title);
    n.body = std::move(body);
    n.at = at;
    return n;
}

std::vector<engine::LocalNotification> QVNotificationsManager::Predict(
    const engine::DateTime& now) const {
    std::vector<engine::LocalNotification> out;
    engine::SaveStore* store = services().store;
    if (!store || !planner) return out;
    out = planner->Plan(*this, *store, now);
    std::stable_sort(out.begin(), out.end(),
                     [](const engine::LocalNotification& a, const engine::LocalNotification& b) {
                         return a.at < b.at;
                     });
    return out;
}

}  // namespace Zephyra
