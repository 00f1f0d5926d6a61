#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/DesktopUrlOpener.h"

namespace {

// Only web and store addresses go to the desktop's opener; whatever else could make it run a
// file, a program or an option is refused before anything starts.
TEST(DesktopUrlOpener, HandsOnOnlyWebAndStoreAddresses) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.facebook.com/quorvane", true},
        {"http://example.org/a?b=c", true},
        {"market://details?id=com.quorvane.zephyra", true},
        {"instagram://user?username=quorvane", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https://", false},
        {"HTTPS://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"market://details?id=com.quorvane.zephyra&x=--y", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::DesktopUrlOpener::allowed(c.url), c.allowed) << c.url;
    desktop::DesktopUrlOpener opener(false);
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
}

// A store address goes on only where the desktop has a program for it; a web page always does.
TEST(DesktopUrlOpener, AStoreAddressOpensOnlyWhereTheDesktopHasAProgramForIt) {
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "market: handled" : "nothing for market:");
        std::vector<std::string> askedFor;
        desktop::DesktopUrlOpener opener(true, [&](const std::string& scheme) {
            askedFor.push_back(scheme);
            return handled;
        });
        EXPECT_EQ(opener.open("market://details?id=com.quorvane.zephyra"), handled);
        EXPECT_EQ(askedFor, std::vector<std::string>{"market"});
        EXPECT_TRUE(opener.open("https://store.quorvane.example/apps/details?id=com.quorvane.zephyra"));
    }
}

}  // namespace
