#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and time of day (no time zone), to the millisecond.
struct DateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    // Milliseconds since 0001-01-01 00:00:00 in the proleptic Gregorian calendar.
    int64_t ticksMs() const;
    static DateTime fromTicksMs(int64_t ms);

    DateTime addSeconds(double s) const;
    // this - other, in seconds.
    double secondsSince(const DateTime& other) const;
    bool operator<(const DateTime& o) const { return ticksMs() < o.ticksMs(); }
    bool operator==(const DateTime& o) const { return ticksMs() == o.ticksMs(); }

    // "YYYY-MM-DD HH:MM:SS" (the milliseconds are dropped).
    std::string toString() const;
    // Reads "YYYY-MM-DD HH:MM:SS" strictly (fields in range); nothing for any other text.
    static std::optional<DateTime> parse(std::string_view text);
};

// Seconds the device's time zone is ahead of UTC at the local date-time `local` (3600 for
// central European winter time, 7200 in its summer), by the zone's rules (the TZ setting). An
// hour that occurs twice reads as its first pass, one the clock skipped as the offset before.
int utcOffsetSecondsAt(const DateTime& local);

// The device's local date-time. Tests and scripted runs set it by hand.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime now() const = 0;
};

// A clock that only moves when told: the frame loop advances it with frame time in replayable
// runs, scripts move it, tests set it.
class ManualClock final : public WallClock {
public:
    explicit ManualClock(DateTime start) : now_(start.ticksMs()) {}
    DateTime now() const override { return DateTime::fromTicksMs(now_ + elapsedMs()); }
    void advance(double seconds) { frac_ += seconds * 1000.0; }
    void set(DateTime t) {
        now_ = t.ticksMs();
        frac_ = 0;
    }

private:
    int64_t elapsedMs() const { return static_cast<int64_t>(frac_ + (frac_ < 0 ? -0.5 : 0.5)); }
    int64_t now_;
    double frac_ = 0;
};

// The real local clock of the machine.
class SystemClock final : public WallClock {
public:
    DateTime now() const override;
};

}  // namespace engine
