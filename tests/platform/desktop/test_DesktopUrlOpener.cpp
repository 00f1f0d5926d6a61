#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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

// An xdg-open that ends in failure (as on a desktop with no browser) opened nothing: the address
// comes back from takeUnopened, once; one that succeeds does not.
TEST(DesktopUrlOpener, AnAddressTheSystemCouldNotOpenIsReportedOnce) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::temp_directory_path() / ("zephyra-xdg-" + std::to_string(getpid()));
    fs::create_directories(bin);
    const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    for (const int code : {3, 0}) {
        SCOPED_TRACE("xdg-open exits " + std::to_string(code));
        {
            std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit " << code << "\n";
        }
        chmod((bin / "xdg-open").c_str(), 0755);
        desktop::DesktopUrlOpener opener(false);
        const std::string url = "https://quorvane.example/privacy";
        ASSERT_TRUE(opener.open(url));
        std::vector<std::string> unopened;
        for (int i = 0; i < 5000 && opener.running() > 0; ++i) {
            for (const std::string& u : opener.takeUnopened()) unopened.push_back(u);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(opener.running(), 0u);
        for (const std::string& u : opener.takeUnopened()) unopened.push_back(u);
        EXPECT_EQ(unopened, code == 0 ? std::vector<std::string>{} : std::vector<std::string>{url});
        EXPECT_TRUE(opener.takeUnopened().empty());
    }
    fs::remove_all(bin);
}

}  // namespace
