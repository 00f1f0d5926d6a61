// Local date-times and their UTC offsets: the offset at a local time by the zone's rules, and
// saved times that carry the offset they were written in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/SavedTime.h"
#include "records/MemorySaveStore.h"

namespace {

class Berlin : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* was = std::getenv("TZ")) before_ = was;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (before_)
            setenv("TZ", before_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static engine::DateTime at(const char* text) { return *engine::DateTime::parse(text); }

  private:
    std::optional<std::string> before_;
};

TEST_F(Berlin, TheOffsetFollowsTheZonesRulesWhateverWasAskedBefore) {
    const struct {
        const char* local;
        int offset;
    } cases[] = {
        {"2026-01-15 12:00:00", 3600},
        {"2026-07-15 12:00:00", 7200},
        {"2026-03-29 01:59:59", 3600},
        {"2026-03-29 02:30:00", 3600},  // skipped by the clock: the offset before
        {"2026-03-29 03:00:00", 7200},
        {"2026-10-25 01:59:59", 7200},
        {"2026-10-25 02:30:00", 7200},  // occurs twice: its first pass
        {"2026-10-25 03:00:00", 3600},
    };
    // Twice over, in both orders: the answer for an hour that occurs twice must not depend on
    // the question before it.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.local);
            EXPECT_EQ(engine::utcOffsetSecondsAt(at(c.local)), c.offset);
        }
    for (int i = static_cast<int>(std::size(cases)) - 1; i >= 0; --i)
        EXPECT_EQ(engine::utcOffsetSecondsAt(at(cases[i].local)), cases[i].offset)
            << cases[i].local;
}

TEST_F(Berlin, ASavedTimeReadsBackInTheOffsetOfNow) {
    records::MemorySaveStore store;
    engine::writeLocalTime(store, "end", at("2026-03-29 01:30:00"), 3600);
    EXPECT_EQ(store.readString("end"), "2026-03-29 01:30:00");
    EXPECT_EQ(store.readInt("endUtcOffset"), 3600);
    EXPECT_EQ(engine::readLocalTime(store, "end", 7200)->toString(), "2026-03-29 02:30:00");
    EXPECT_EQ(engine::readLocalTime(store, "end", 3600)->toString(), "2026-03-29 01:30:00");
    // Older saves (no offset) and offsets no zone has read the text alone.
    store.writeInt("endUtcOffset", 100000);
    EXPECT_EQ(engine::readLocalTime(store, "end", 7200)->toString(), "2026-03-29 01:30:00");
    store.deleteKey("endUtcOffset");
    EXPECT_EQ(engine::readLocalTime(store, "end", 7200)->toString(), "2026-03-29 01:30:00");
    store.writeString("end", "yesterday");
    EXPECT_FALSE(engine::readLocalTime(store, "end", 7200));
    EXPECT_FALSE(engine::readLocalTime(store, "absent", 7200));
}

}  // namespace
