// Best-fit layout of a label in its box, with a font whose every character is half its size wide.
#include <gtest/gtest.h>

#include "engine/TextFit.h"

namespace {

struct MonoMeasure final : engine::TextMeasure {
    float width(const std::string& s, int px, bool) override { return s.size() * px * 0.5f; }
    float lineSkip(int px, bool) override { return px * 1.2f; }
    float lineHeight(int px, bool) override { return static_cast<float>(px); }
};

TEST(TextFit, ShrinksToTheLargestSizeThatFitsDownToItsFloorAndBalancesItsLines) {
    struct Case {
        const char* what;
        const char* text;
        int px, minPx;
        float w, h;
        bool wrap;
        int size;                         // drawn at
        std::vector<std::string> lines;   // as broken
        bool fits;
    };
    const Case cases[] = {
        {"fits as it is", "854.12K", 20, 12, 100, 30, true, 20, {"854.12K"}, true},
        // 7 characters: 70 wide at 20; 60 wide fits 17 (59.5).
        {"one line shrinks to the width", "854.12K", 20, 12, 60, 30, false, 17, {"854.12K"}, true},
        {"never below the floor", "854.12K", 20, 18, 60, 30, false, 18, {"854.12K"}, false},
        // Greedy at 100 would give "a lot of kites to" / "pay"; balanced lines are even.
        {"no lone last word", "a lot of kites to pay", 10, 6, 100, 100, true, 10,
         {"a lot of", "kites to pay"}, true},
        // Two lines do not fit 20 high at 10 (22): smaller until one line of 21 chars fits 100.
        {"a wrap too tall shrinks to one line", "a lot of kites to pay", 10, 6, 110, 20, true, 10,
         {"a lot of kites to pay"}, true},
        {"a word wider than the box stays whole", "MOUNTAIN", 20, 20, 50, 30, true, 20,
         {"MOUNTAIN"}, false},
        {"newlines are kept", "A\nB", 20, 12, 100, 60, true, 20, {"A", "B"}, true},
    };
    MonoMeasure m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::FittedText f = engine::fitText(c.text, c.px, c.minPx, c.w, c.h, c.wrap, false, m);
        EXPECT_EQ(f.px, c.size);
        EXPECT_EQ(f.lines, c.lines);
        EXPECT_EQ(f.fits, c.fits);
    }
}

}  // namespace
