#pragma once
#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/DateTime.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// The hourly free gift crate of the unit store. The time the next gift becomes available is kept
// in the store as local date-time text; a routine counts it down once a second on the store's
// gift button and enables the button when the time has come. Nothing happens below player
// level 5.
class GiftBoxTimer final : public engine::Component {
  public:
    static inline engine::InstanceSlot<GiftBoxTimer> instance;

    // "YYYY-MM-DD HH:MM:SS", local time: when the next free gift becomes available. Absent: now.
    static constexpr const char* kGiftboxTime = "giftboxTime";
    static constexpr double kGiftIntervalSeconds = 3600;
    // The timer works from this player level on.
    static constexpr int kFirstLevelNo = 5;

    double remaingSeconds = 0;
    bool giftAvailable = true;
    engine::Handle<engine::Text> giftBoxText;
    engine::Handle<engine::Button> giftBoxButton;
    engine::DateTime targetDateTime;

    // Recomputes the time left from the saved time (at start-up and after a reset only).
    void CheckTimer();
    // Starts the next hour once the free gift has been taken.
    void ResetTimer();

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    engine::Routine GiftBoxTimerWorker();
    void WorkerStep();
    void ShowStoreBadge();
    int levelNo() const;
    engine::DateTime now() const;
};

}  // namespace Zephyra
