// The session's wall clock: stepped in headless runs and tests, the machine's own in a window.
#include <gtest/gtest.h>

#include <cmath>

#include "session/SessionClock.h"

namespace {

const engine::DateTime kStart = *engine::DateTime::parse("2026-12-22 10:00:00");

TEST(SessionClock, SteppedMovesOnlyWithTheStepsAndWhatItIsTold) {
    session::SessionClock c(kStart, false);
    for (int i = 0; i < 600; ++i) c.stepped(1.0 / 60);
    EXPECT_EQ(c.now().toString(), "2026-12-22 10:00:10");
    c.advance(3600);
    c.advance(-60);
    EXPECT_EQ(c.now().toString(), "2026-12-22 10:59:10");
}

TEST(SessionClock, FollowingTheMachineIgnoresStepsAndKeepsItsShift) {
    // Started now, it reads the machine's clock; a thousand steps (16 s of game) move nothing,
    // and a shift of an hour stays on it.
    session::SessionClock c(engine::SystemClock().now(), true);
    for (int i = 0; i < 1000; ++i) c.stepped(1.0 / 60);
    EXPECT_LT(std::fabs(c.now().secondsSince(engine::SystemClock().now())), 2.0);
    c.advance(3600);
    EXPECT_NEAR(c.now().secondsSince(engine::SystemClock().now()), 3600, 2.0);
    // A --now start is kept as a shift from the machine's clock.
    session::SessionClock shifted(kStart, true);
    EXPECT_NEAR(shifted.now().secondsSince(kStart), 0, 2.0);
}

}  // namespace
