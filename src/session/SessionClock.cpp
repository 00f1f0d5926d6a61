/*
 * Computes the time as a base, zero or the machine's clock, plus a millisecond offset and a
 * fractional total.
 */
#include "session/SessionClock.h"

namespace session {

SessionClock::SessionClock(engine::DateTime start, bool followMachine) : machine_(followMachine) {
    offsetMs_ = start.ticksMs() - baseMs();
}

int64_t SessionClock::baseMs() const {
    return machine_ ? engine::SystemClock().now().ticksMs() : 0;
}

engine::DateTime SessionClock::now() const {
    // The cast truncates, so half is added away from zero: 2.5 gives 3, -2.5 gives -3.
    const auto moved = static_cast<int64_t>(frac_ + (frac_ < 0 ? -0.5 : 0.5));
    return engine::DateTime::fromTicksMs(baseMs() + offsetMs_ + moved);
}

void SessionClock::set(engine::DateTime t) {
    frac_ = 0;
    offsetMs_ = t.ticksMs() - baseMs();
}

}  // namespace session
