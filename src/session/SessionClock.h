#pragma once
#include <cstdint>

#include "engine/DateTime.h"

namespace session {

// The wall clock a session hands the game. Stepped, it moves only when told (each fixed step,
// a script's "clock +N", a test), so a headless run replays exactly. Following the machine, it
// is the machine's own local clock shifted by whatever the run was told (a --now start, a
// script's "clock +N"), so a booster's hour in the window is an hour whatever the frame rate.
class SessionClock final : public engine::WallClock {
  public:
    SessionClock(engine::DateTime start, bool followMachine);
    engine::DateTime now() const override;
    bool followsMachine() const { return machine_; }
    // Moves the clock on (or back, with a negative count) by `seconds`.
    void advance(double seconds) { frac_ += seconds * 1000.0; }
    void set(engine::DateTime t);
    // One game step of `seconds` went by: a stepped clock moves with it; the machine's clock
    // has moved by itself.
    void stepped(double seconds) {
        if (!machine_) advance(seconds);
    }

  private:
    int64_t baseMs() const;
    bool machine_;
    int64_t offsetMs_;  // stepped: the start; machine: the start minus the machine's time then
    double frac_ = 0;
};

}  // namespace session
