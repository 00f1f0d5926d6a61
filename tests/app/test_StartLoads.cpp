// What a start maps into the program: libraries a first frame has no use for (FFmpeg's and the
// codecs they bring, libcurl, libnotify, SDL_image) stay out until something asks for them. The dynamic loader names every
// file it loads when asked (LD_DEBUG=files), so a headless run shows what a start loaded.
#include "ProgramTest.h"

#include <string>
#include <vector>

namespace {

class StartLoads : public ProgramTest {};

// What the loader mapped in a run: whether each library is in its list.
std::vector<bool> loaded(const std::string& loaderLog, const std::vector<std::string>& libs) {
    std::vector<bool> out;
    for (const std::string& lib : libs)
        out.push_back(loaderLog.find("file=" + lib) != std::string::npos);
    return out;
}

TEST_F(StartLoads, TheFirstFrameLoadsNeitherVideoNorNetworkNorNotifications) {
    const std::vector<std::string> libs = {"libsqlite3.so", "libavformat.so", "libavcodec.so",
                                           "libswscale.so", "libcurl.so",     "libnotify.so",
                                           "libSDL2_image"};
    struct Case {
        const char* what;
        const char* script;
        std::vector<bool> want;
    };
    const Case cases[] = {
        // The hub asks the network for its settings after the first frame.
        {"a first frame", "assert active MainMenu\n",
         {true, false, false, false, false, false, false}},
        {"two seconds of play without a video", "wait 2\nassert active MainMenu\n",
         {true, false, false, false, true, false, false}},
        // A screenshot is written as a PNG.
        {"a screenshot", "shot first.png\n", {true, false, false, false, false, false, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Outcome r = zephyra(k.script, "", "LD_DEBUG=files");
        ASSERT_EQ(r.code, 0) << r.out << r.err.substr(0, 2000);
        EXPECT_EQ(loaded(r.err, libs), k.want);
        if (k.want.back()) expectShot("first.png");
    }
}

}  // namespace
