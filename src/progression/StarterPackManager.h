#pragma once
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// The starter pack's limited time: once shown, the offer runs for hoursToShowFor hours of wall
// clock, ending at a saved local date-time, and its main-screen button counts down to it. The
// button goes when the time is up or the pack is taken.
class StarterPackManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<StarterPackManager> instance;
    // Present (written as 1) once the starter or the mega pack is taken.
    static constexpr const char* kStarterPackBought = "starterPackBought";
    // The offer's end, "YYYY-MM-DD HH:MM:SS" local time.
    static constexpr const char* kStarterPackTime = "starterPackTime";

    double hoursToShowFor = 24;
    // The offer runs: set by UpdateStarterPack, cleared when the countdown ends.
    bool starterPackAvailable = false;
    engine::Handle<engine::Text> timeText;   // on the main-screen button
    engine::Handle<engine::Text> timeText2;  // on the starter pack screen
    engine::Handle<engine::GameObject> starterPackButton;
    engine::DateTime targetDateTime;
    double remainingSeconds = 0;

    bool StarterPackBought() const;
    void setStarterPackBought(bool v);
    // The offer's end is now + hoursToShowFor, saved.
    void SaveStarterPackEndTime();
    // Reads the saved end (now + hoursToShowFor, not saved, when there is none) and the time
    // left; the offer runs while more than a second is left, else its button goes.
    void UpdateStarterPack();
    // Starts the countdown unless it runs, the pack was taken or the offer is over; shows the
    // button while the offer runs.
    void StartCountdown();
    // The offer is on the main screen: shown, not taken and not over.
    bool OfferRunning() const;

    void awake() override;
    void start() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    engine::Routine UpdateStartperPackTimer();
    void EndOffer();
    engine::DateTime now() const;
    bool ticking_ = false;
};

}  // namespace Zephyra
