#pragma once
// What the studio's service library asks of the game it serves. The library is reused across the
// studio's games and knows none of them: each game implements these and hands them over when it
// builds the hub and the notifications manager (the game's content does).
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/SaveStore.h"
#include "engine/Services.h"

namespace Zephyra {
class QVNotificationsManager;
}

namespace Quorvane {

// The local notifications a game can foresee when it goes to the background.
class QVNotificationPlanner {
  public:
    virtual ~QVNotificationPlanner() = default;
    // Whether the player is to get notifications at all now (the game's own setting, and
    // whatever the game waits for first).
    virtual bool NotificationsWanted(engine::SaveStore& store) const = 0;
    // The moments after `now` worth a notification, from the saved state and the scene, in any
    // order; `manager` makes each (its id, channel and texts).
    virtual std::vector<engine::LocalNotification> Plan(
        const Zephyra::QVNotificationsManager& manager, engine::SaveStore& store,
        const engine::DateTime& now) const = 0;
};

// The game's screens, as far as the hub's own popups (the consent question) need them.
class QVScreenOpener {
  public:
    virtual ~QVScreenOpener() = default;
    // A popup of the hub takes the screen: the back key opens nothing beneath it. False when
    // the game has no screens to hold (nothing to give back later).
    virtual bool HoldScreens() = 0;
    // The popup is answered: the back key is the game's screens' again, unless the game holds
    // it for itself meanwhile (a tutorial).
    virtual void ReleaseScreens() = 0;
    // Whether a page or a dialog of the game lies over its main screen now: the places the
    // hub's promotions take are free only on the main screen, so they hide meanwhile.
    virtual bool MainScreenCovered() const = 0;
};

// The hub's plain message popup, filled by the game's panel that carries it.
class QVMessageSink {
  public:
    virtual ~QVMessageSink() = default;
    virtual void ShowMessage(const std::string& p_title, const std::string& p_message) = 0;
};

}  // namespace Quorvane
