// What a start maps into the program: libraries a first frame has no use for (FFmpeg's, and the
// codecs they bring) stay out until something asks for them. The dynamic loader names every
// file it loads when asked (LD_DEBUG=files), so a headless run shows what a start loaded.
#include "ProgramTest.h"

#include <string>

namespace {

class StartLoads : public ProgramTest {};

TEST_F(StartLoads, AGameThatPlaysNoVideoNeverLoadsTheVideoLibraries) {
    Outcome r = zephyra("wait 2\nassert active MainMenu\n", "", "LD_DEBUG=files");
    ASSERT_EQ(r.code, 0) << r.out << r.err.substr(0, 2000);
    ASSERT_NE(r.err.find("file=libsqlite3.so"), std::string::npos)
        << "the loader's list of files is missing:\n" << r.err.substr(0, 2000);
    for (const char* lib : {"libavformat.so", "libavcodec.so", "libswscale.so", "libavutil.so"})
        EXPECT_EQ(r.err.find(std::string("file=") + lib), std::string::npos) << lib;
}

}  // namespace
