#include <gtest/gtest.h>

#include "engine/MessageText.h"

TEST(MessageText, LongValuesAreCutAtWholeLetters) {
    const struct {
        std::string value;
        size_t most;
        std::string shown;
    } cases[] = {
        {"", 80, ""},
        {std::string(80, 'a'), 80, std::string(80, 'a')},
        {std::string(81, 'a'), 80, std::string(80, 'a') + "..."},
        {std::string(10'000'000, 'k'), 80, std::string(80, 'k') + "..."},
        // Letters, not bytes: "é" is two bytes and is never split.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9..."},
        {"ab\xF0\x9F\xAA\x81zz", 3, "ab\xF0\x9F\xAA\x81..."},  // a four-byte letter (a kite)
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::clippedForMessage(c.value, c.most), c.shown) << c.value.substr(0, 90);
    // Keeping the end, for a value whose fault is at its end.
    EXPECT_EQ(engine::clippedEndForMessage(std::string(100, 'k') + "<U+000A>", 10),
              "...kk<U+000A>");
    EXPECT_EQ(engine::clippedEndForMessage("\xC3\xA9\xC3\xA9z", 2), "...\xC3\xA9z");
    EXPECT_EQ(engine::clippedEndForMessage("abc", 3), "abc");
}
