/*
 * Runs whole game sessions against a local test server and checks what a promotion in the server's
 * answer leads to: a banner, a cached video, or nothing at all. A test usually puts a picture or
 * video into the server's folder, serves an answer that names it, starts the session and steps
 * frames until the requests are over. It then reads the scene, the server's list of file requests,
 * the opened addresses and the data folder. Loops over cases end the session and drop the server
 * each round, because the request list lives as long as the server does. The picture decoder and
 * the text helpers are also tested directly, without a session.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "NetGame.h"
#include "services/QV.h"
#include "ui/GUIManager.h"

using Quorvane::QV;
using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

class CrossPromotion : public NetGame {
  protected:
    GUIManager& gui() { return *GUIManager::Instance.get(); }
    // Gives null both for a place that does not exist and for one without an image, so callers
    // assert on the result before they use it.
    engine::RawImage* banner(const char* place) {
        engine::GameObject* o = object(std::string("QVCrossPromoBannerCanvas/") + place);
        return o ? o->getComponent<engine::RawImage>() : nullptr;
    }
    // Starts against our server with a banner answer and waits until the picture is placed.
    void bannerRun(const std::string& consistent, const std::string& image = "skyharbor.png",
                   const std::string& bundle = "com.quorvane.skyharbor") {
        // The good picture is put under this one name whatever the answer asks for. A test that
        // passes another image name has to put that file itself, or expect no picture.
        put("PromoImages/skyharbor.png", bannerPng());
        serve(answerXml("0", promoXml("BannerBottom", image, "unused.mp4", consistent, bundle)));
        start();
        ASSERT_TRUE(stepUntil([&] { return web.pending() == 0 && hub().ADNETWORKSTARTED; }));
        // The result is ignored on purpose: tests with a refused picture also come through here,
        // run out this limit and go on. Whether a picture came is for the caller to check.
        stepUntil([&] { return hub().crossPromoImage != nullptr; }, 1000);
        wait(4.1);  // the picture is placed four seconds after it came
    }
    // Steps until a downloaded promotion video has been kept in the cache (written off the
    // frame) and then left it again because it does not play (probed off the frame).
    bool keptThenRemoved(const std::string& name) {
        // The file is missing before the download as well as after the removal, so its absence
        // alone proves nothing. The kept flag remembers that it was seen once, and only then does
        // a missing file count. A file that never appears makes stepUntil give up and return
        // false.
        const std::filesystem::path file = dir / "data/promotions" / name;
        bool kept = false;
        return stepUntil([&] {
            kept = kept || std::filesystem::exists(file);
            return kept && !std::filesystem::exists(file);
        });
    }
};

// Follows one banner through a run: placed, hidden by a screen, restored, tapped and closed. The
// order matters, since the close at the end is final for the run and the list of opened addresses
// grows from the tap before it.
TEST_F(CrossPromotion, ABannerShowsInItsPlaceWhileAPromotionPlaceIsShown) {
    bannerRun("0");
    engine::RawImage* img = banner("BannerBottom");
    ASSERT_TRUE(img && img->picture);
    EXPECT_EQ(img->picture->w, 400);
    EXPECT_EQ(img->picture->h, 100);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas/BannerBottom")) << "the main screen has a place";
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas/BannerTop"));
    // The whole list is compared, so a second fetch of the picture or a fetch of the video named
    // in the same answer would fail here.
    EXPECT_EQ(server->fileRequests(), std::vector<std::string>{"PromoImages/skyharbor.png"});

    // The unit store has a place of its own: the banner stays while it covers the main screen,
    // but out of sight and out of the way of the page's own buttons.
    gui().OpenScreenExplicitly(ScreenName::Store);
    steps(5);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas"));
    // An object with alpha 0 still counts as shown, so the line above cannot tell a visible banner
    // from a hidden one. The alpha has to be read separately.
    EXPECT_EQ(object("QVCrossPromoBannerCanvas")->getComponent<engine::CanvasGroup>()->alpha, 0);
    gui().Back();
    steps(5);
    // Settings has none: the banner goes while it is open and comes back after.
    gui().OpenScreenExplicitly(ScreenName::Settings);
    steps(5);
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    gui().Back();
    steps(5);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas/BannerBottom"));

    // The address is built from the promoted game's bundle, here the default of bannerRun.
    tap("QVCrossPromoBannerCanvas/BannerBottom");
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], "market://details?id=com.quorvane.skyharbor");

    // The player's close keeps it away for the run, whatever screens open.
    tap("QVCrossPromoBannerCanvas/BannerBottom/Button_CloseCrossPromo");
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    // The same way through the store and back that kept the banner alive earlier, so only the
    // close can be the reason that it now stays away.
    gui().OpenScreenExplicitly(ScreenName::Store);
    steps(5);
    gui().Back();
    steps(5);
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    EXPECT_EQ(urls.opened.size(), 1u) << "the close is not a tap on the banner";
}

// The counterpart of the test above: Settings hides a banner served with "0", and the only
// difference here is the "1".
TEST_F(CrossPromotion, AConsistentBannerStaysOnEveryScreen) {
    bannerRun("1");
    gui().OpenScreenExplicitly(ScreenName::Settings);
    steps(5);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas/BannerBottom"));
}

// Covers two separate checks. A bad image name must be refused before any request is made, so
// nothing is fetched or shown. A bad bundle does not stop the picture: the banner is fetched and
// shown, but a tap on it opens no address.
TEST_F(CrossPromotion, HostileNamesFetchAndOpenNothing) {
    const struct {
        const char* image;
        const char* bundle;
        bool fetched;
    } cases[] = {
        {"../../answers/com.quorvane.zephyra.xml", "com.quorvane.skyharbor", false},
        {".skyharbor.png", "com.quorvane.skyharbor", false},
        {"sky harbor.png", "com.quorvane.skyharbor", false},
        {"/etc/hostname", "com.quorvane.skyharbor", false},
        {"promotions/skyharbor.png", "com.quorvane.skyharbor", false},
        {"..\\skyharbor.png", "com.quorvane.skyharbor", false},
        {"sky\x1b[2Jharbor.png", "com.quorvane.skyharbor", false},
        {"skyharbor.png", "com.x --new-window file:///etc/passwd", true},
        {"skyharbor.png", "com.x;xdg-open", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image + std::string(" / ") + c.bundle);
        bannerRun("1", c.image, c.bundle);
        EXPECT_EQ(server->fileRequests().size(), c.fetched ? 1u : 0u);
        EXPECT_EQ(shown("QVCrossPromoBannerCanvas/BannerBottom"), c.fetched);
        if (c.fetched) tap("QVCrossPromoBannerCanvas/BannerBottom");
        EXPECT_TRUE(urls.opened.empty());
        // Looks at the names directly inside the data folder, not at those in its subfolders.
        for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
            EXPECT_EQ(e.path().filename().string().find(".."), std::string::npos);
        // The next round expects its own count of file requests, zero or one, so it needs a new
        // server as well as a new session.
        session.reset();
        server->stop();
        server.reset();
    }
}

// 123 bytes that an image library reading SVG would draw at 30000 x 30000.
const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\">"
    "<rect width=\"30000\" height=\"30000\" fill=\"#f80\"/></svg>\n";

// The decoder reads the format and size from the header and refuses before decoding anything.
TEST(PictureDecoder, TakesOnlyPngAndJpegWithinABannersSize) {
    sdl::SdlPictureDecoder decoder;
    const struct {
        const char* what;
        std::string bytes;
        const char* why;  // null: decoded
    } cases[] = {
        {"SVG", kSvg, "not a PNG or JPEG"},
        {"30000 square", pngHead(30000, 30000), "30000 x 30000, larger than 2048 x 1024"},
        {"16384 square", pngHead(16384, 16384), "16384 x 16384, larger than"},
        {"4096 square", plainPng(4096, 64), "4096 x 64, larger than"},
        {"too tall", plainPng(64, 1100), "64 x 1100, larger than"},
        {"a banner", plainPng(2048, 1024), nullptr},
    };
    // Each side has its own bound. 4096 x 64 has far fewer pixels than 2048 x 1024 and is still
    // refused for its width, as 64 x 1100 is for its height. The bound itself is allowed, which
    // the last case shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // The call returns a result that is filled in later. The picture and the error may be read
        // only once done is set, hence the wait below.
        std::shared_ptr<engine::PendingPicture> p = decoder.decodeLater(c.bytes);
        while (!p->done) std::this_thread::yield();
        if (!c.why) {
            ASSERT_TRUE(p->picture) << p->error;
            EXPECT_EQ(p->picture->w, 2048);
            continue;
        }
        EXPECT_FALSE(p->picture);
        EXPECT_NE(p->error.find(c.why), std::string::npos) << p->error;
    }
}

// Takes unusable bytes the whole way from the server to the hub, where the decoder test above
// stops at the decoder. The 5 MiB case is 5 << 20 = 5242880 bytes of the letter x.
TEST_F(CrossPromotion, APictureOverItsBoundOrNotAPictureIsNotShown) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"5 MiB", std::string(5u << 20, 'x')},
        {"not a picture", "GIF89a? no"},
        {"SVG", kSvg},
        {"30000 square", pngHead(30000, 30000)},
        {"16384 square", pngHead(16384, 16384)},
        {"wider and taller than a banner", plainPng(2100, 1100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is served under the same .png name, so the name gives no hint of what the
        // bytes are.
        put("PromoImages/big.png", c.bytes);
        bannerRun("1", "big.png");
        // By now bannerRun has used up its wait for a picture and the four seconds for placing it,
        // so one that was merely slow would have been noticed.
        EXPECT_FALSE(hub().crossPromoImage);
        EXPECT_FALSE(shown("QVCrossPromoBannerCanvas/BannerBottom"));
        session.reset();
        server->stop();
        server.reset();
    }
}

TEST_F(CrossPromotion, AVideoIsCachedPlaysMutedWithItsNameAndIsNotFetchedAgain) {
    ASSERT_TRUE(writeTestVideo((dir / "www/PromoVideos/skyharbor.mp4").string()));
    serve(answerXml("0", promoXml("Video", "unused.png", "skyharbor.mp4", "1")));
    start();
    ASSERT_TRUE(stepUntil([&] { return shown("CrossPromoVideoHolder"); }));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/promotions/skyharbor.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/promotions/skyharbor.mp4.part"));
    EXPECT_EQ(object("CrossPromoVideoHolder/Text_Label_Name")->getComponent<engine::Text>()->text,
              "Sky Harbor");
    auto* img = object("CrossPromoVideoHolder/VideoImage")->getComponent<engine::RawImage>();
    ASSERT_TRUE(img->picture);
    EXPECT_EQ(img->picture->w, 160);
    // The serial changes as new frames arrive. Comparing it across half a second tells a playing
    // video from a still first frame.
    const std::uint64_t before = img->picture->serial;
    wait(0.5);
    EXPECT_GT(img->picture->serial, before) << "the video plays";
    EXPECT_GT(video.framesShown(), 5);
    tap("CrossPromoVideoHolder/VideoImage");
    EXPECT_EQ(urls.opened, std::vector<std::string>{"market://details?id=com.quorvane.skyharbor"});

    // The next run finds it in the cache.
    session.reset();
    // Only the session is new. The server goes on with its request list from the first run, so the
    // single entry checked below means that the second run fetched nothing.
    start();
    ASSERT_TRUE(stepUntil([&] { return shown("CrossPromoVideoHolder"); }));
    EXPECT_EQ(server->fileRequests(), std::vector<std::string>{"PromoVideos/skyharbor.mp4"});
}

TEST_F(CrossPromotion, AVideoThatDoesNotPlayLeavesTheCacheAndIsNotShown) {
    // 3000 equal bytes under a video's name: the download itself succeeds, and the failure comes
    // only when the file is probed.
    put("PromoVideos/broken.mp4", std::string(3000, '\x17'));
    serve(answerXml("0", promoXml("Video", "unused.png", "broken.mp4", "1")));
    start();
    ASSERT_TRUE(keptThenRemoved("broken.mp4"));
    // A few more frames after the removal, so that a holder shown late would still be caught.
    steps(3);
    EXPECT_FALSE(shown("CrossPromoVideoHolder"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/promotions/broken.mp4"));
}

// The promotion cache is a folder of its own: a video name from the server that is one of the
// save folder's files neither counts as cached there nor replaces nor removes it.
TEST_F(CrossPromotion, AVideoNamedLikeASaveFileLeavesTheSaveFolderAlone) {
    // The save has to be on disk here. With a store in memory there would be no save files for a
    // video name to collide with.
    config.inMemoryStore = false;
    const char* names[] = {"zephyra.save", "zephyra.save-wal", "zephyra.save-shm",
                           "zephyra.save.lock", "zephyra.save-journal", "device-id", "backups"};
    // The kept round must come first: the other round puts files with these names into the
    // server's folder, and in the kept round the server should have none to give.
    for (const bool cached : {true, false}) {
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + (cached ? " (kept)" : " (downloaded)"));
            std::filesystem::remove_all(dir / "data");
            std::filesystem::create_directories(dir / "data");
            if (!cached) put(std::string("PromoVideos/") + name, std::string(3000, '\x17'));
            serve(answerXml("0", promoXml("Video", "unused.png", name, "1")));
            config.skipTutorials = true;
            start();
            store().writeString("probeKey", "still here");
            steps(2);  // on disk
            const std::string device = session->services().appInfo.deviceId;
            std::vector<std::string> before;
            // Taken before the wait for the answer, so it holds the files as they were before any
            // promotion was handled. Only regular files count; folders are left out.
            for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
                if (e.is_regular_file()) before.push_back(e.path().filename().string());
            ASSERT_FALSE(before.empty());
            ASSERT_TRUE(stepUntil([&] { return web.pending() == 0 && hub().ADNETWORKSTARTED; }));
            if (!cached) {
                // The download goes through the full cycle in the promotion folder, kept and then
                // removed, while the file of the same name in the save folder has to survive both
                // steps.
                ASSERT_TRUE(keptThenRemoved(name));
            }
            steps(5);
            EXPECT_FALSE(shown("CrossPromoVideoHolder"));
            for (const std::string& f : before)
                EXPECT_TRUE(std::filesystem::exists(dir / "data" / f)) << f << " was removed";
            session.reset();
            server->stop();
            server.reset();

            // Existing files could still have been overwritten. A second start reads the save and
            // the device id back, which shows that their contents survived too.
            start();
            EXPECT_EQ(store().readString("probeKey", ""), "still here");
            EXPECT_EQ(session->services().appInfo.deviceId, device);
            session.reset();
        }
    }
}

TEST_F(CrossPromotion, AVideoTooLargeOrNotInOurContainersIsNotShown) {
    // A playlist that names a file of this machine: the player opens only the file it is given.
    ASSERT_TRUE(writeTestVideo((dir / "local.mp4").string()));
    // The playlist points to a real video written just above, so a refusal cannot be put down to a
    // missing file.
    const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\n" +
                                 (dir / "local.mp4").string() + "\n#EXT-X-ENDLIST\n";
    // Each case builds its own file at the path it is given. The tall video is narrower than the
    // 1280 x 720 one that plays below but twice as high.
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;
    } cases[] = {
        {"big.mp4", [](const std::string& p) { return writeTestVideo(p, 4096, 4096, 2); }},
        {"tall.mp4", [](const std::string& p) { return writeTestVideo(p, 720, 1440, 2); }},
        {"promo.m3u8", [&](const std::string& p) {
             // The temporary stream closes at the end of this statement, so the playlist is
             // complete on disk before it is served.
             std::ofstream(p) << playlist;
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make((dir / "www/PromoVideos" / c.name).string()));
        serve(answerXml("0", promoXml("Video", "unused.png", c.name, "1")));
        start();
        ASSERT_TRUE(keptThenRemoved(c.name));
        steps(3);
        EXPECT_FALSE(shown("CrossPromoVideoHolder"));
        // The counter belongs to the fixture and is not reset between cases, so one frame shown in
        // an earlier case would fail the later ones as well.
        EXPECT_EQ(video.framesShown(), 0);
        session.reset();
        server->stop();
        server.reset();
    }
    // The bound is not the cause of every refusal: a video of the largest size plays.
    desktop::FfmpegVideoPlayer player;
    ASSERT_TRUE(writeTestVideo((dir / "hd.mp4").string(), 1280, 720, 2));
    std::string why;
    EXPECT_TRUE(player.open((dir / "hd.mp4").string(), &why)) << why;
}

// What a terminal takes as a command: escape codes (ESC, the C1 CSI), bell, carriage return.
bool hasTerminalControls(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Where char is signed, a byte such as 0xc3 is negative and would pass the test for less
        // than 0x20. The cast keeps accented letters from counting as controls.
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return true;
        // In UTF-8 the C1 controls are 0xc2 followed by 0x80 to 0x9f. The pair c2 9b is the CSI
        // and is caught, while c2 a0 and the c3 a9 of an accented e pass.
        if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

TEST(ServerText, IsEscapedForTheTerminalAndCutForTheScreen) {
    // Printable writes a control as visible text and keeps newline and tab; ShortName puts one
    // space for each control, newline and tab included. In the third case the carriage return,
    // 0x7f and the pair c2 9b become three single spaces, which gives "a b  31m".
    const struct {
        std::string text;
        std::string printable, shortName;
    } cases[] = {
        {"Sky Harbor", "Sky Harbor", "Sky Harbor"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J", " ]0;owned  [2J"},
        {"a\rb\x7f\xc2\x9b" "31m", "a\\x0db\\x7f\\xc2\\x9b31m", "a b  31m"},
        {"two\nlines\tand a tab", "two\nlines\tand a tab", "two lines and a tab"},
        {"Caf\xc3\xa9 \xe2\x9c\x88", "Caf\xc3\xa9 \xe2\x9c\x88", "Caf\xc3\xa9 \xe2\x9c\x88"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QV::Printable(c.text), c.printable);
        EXPECT_FALSE(hasTerminalControls(QV::Printable(c.text)));
        EXPECT_EQ(QV::ShortName(c.text), c.shortName);
    }
    // Long text is cut, never inside a character, and says so.
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "\xe2\x9c\x88";  // 100 three-byte characters
    // ShortName counts characters: 40 of three bytes each are 120 bytes.
    EXPECT_EQ(QV::ShortName(longName, 40), longName.substr(0, 120) + "...");
    // Printable counts bytes. 100 would end inside the 34th character, so the cut moves back to 33
    // x 3 = 99.
    EXPECT_EQ(QV::Printable(longName, 100), longName.substr(0, 99) + "...");
    // Without a limit argument Printable cuts at 4096 bytes, and the three dots come on top.
    EXPECT_EQ(QV::Printable(std::string(250000, 'W')).size(), 4096u + 3u);
}

// An answer that starts with terminal escape codes, and one whose promoted game has a name of a
// quarter of a million characters with such codes in it: the terminal gets them escaped, the
// screen a name of a few dozen characters.
TEST_F(CrossPromotion, ServerTextReachesTheTerminalEscapedAndTheScreenShort) {
    ASSERT_TRUE(writeTestVideo((dir / "www/PromoVideos/skyharbor.mp4").string()));
    // The literal is split before "31m" because a hex escape takes in all the hex digits that
    // follow it, and "\x9b31" would be read as one number.
    const std::string codes = "\x1b]0;owned\x07\x1b[2J\x1b[H\xc2\x9b" "31m";
    std::string named = answerXml("0", promoXml("Video", "unused.png", "skyharbor.mp4", "1"));
    named.replace(named.find("Sky Harbor"), 10, codes + std::string(250000, 'W'));
    for (const bool inName : {false, true}) {
        SCOPED_TRACE(inName ? "in the game's name" : "before the answer");
        serve(inName ? named : codes + answerXml("0"));
        ::testing::internal::CaptureStderr();
        start();
        // The outcome is stored and asserted only after the capture has ended. A failed ASSERT
        // leaves the test at once and would leave stderr captured.
        const bool came = stepUntil([&] {
            return inName ? shown("CrossPromoVideoHolder")
                          : web.pending() == 0 && hub().ADNETWORKSTARTED;
        });
        steps(3);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(came);
        EXPECT_NE(err.find("Xml Text = "), std::string::npos) << "the line that echoes the answer";
        EXPECT_NE(err.find("\\x1b]0;owned"), std::string::npos);
        EXPECT_FALSE(hasTerminalControls(err));
        // The name alone is 250000 characters, so a log below this size shows that the echoed
        // answer was cut.
        EXPECT_LT(err.size(), 20000u);
        if (inName) {
            const std::string label =
                object("CrossPromoVideoHolder/Text_Label_Name")->getComponent<engine::Text>()->text;
            // 40 characters and three dots. Bytes and characters agree here, because the codes
            // have become spaces and the rest is plain letters.
            EXPECT_LE(label.size(), 43u);
            EXPECT_FALSE(hasTerminalControls(label));
        }
        session.reset();
        server->stop();
        server.reset();
    }
}

}  // namespace
