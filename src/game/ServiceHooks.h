#pragma once
// The game's side of the service library's hooks (services/QVGameHooks.h): what Zephyra's
// notifications foresee and how the hub's popups hold Zephyra's screens. They reach the managers
// through their instance slots, so one copy serves every scene load.
#include <vector>

#include "services/QVGameHooks.h"

namespace Zephyra {

class VideoAds;

// From the saved state and the board: the board full of crates, the earnings while away reaching
// their cap, the free gift ready, each running booster's end. Only after the first tutorial and
// with notifications on in the settings (a fresh store holds them as on).
class NotificationPlanner final : public Quorvane::QVNotificationPlanner {
  public:
    bool NotificationsWanted(engine::SaveStore& store) const override;
    std::vector<engine::LocalNotification> Plan(const QVNotificationsManager& manager,
                                                engine::SaveStore& store,
                                                const engine::DateTime& now) const override;
};

// Whether the player bought the removal of adverts (the saved "removeAds" of the player record).
bool AdsRemoved();

// Hands the advert provider what it asks of Zephyra: whether ads were removed, the play time
// (progression/PlayTime) and whether a level-up or new-kite card is the screen on top.
void HookUpVideoAds(VideoAds& ads);

// The screen manager's back key: held while the hub's consent question is up, given back when
// it is answered unless a tutorial took the screen meanwhile; and whether the main screen is
// covered.
class ScreenOpener final : public Quorvane::QVScreenOpener {
  public:
    bool HoldScreens() override;
    void ReleaseScreens() override;
    // Another screen than the main one, the screen manager leaving, or an item's information
    // over the main screen.
    bool MainScreenCovered() const override;
};

}  // namespace Zephyra
