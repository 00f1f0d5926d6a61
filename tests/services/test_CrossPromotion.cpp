/*
 * Follows a cross-promotion from the server's answer to the picture or video on the screen and on
 * to the store link a tap opens. Each test lays its files in the server's folder, serves an answer
 * that names them and starts the game, then compares what is shown with the server's list of file
 * requests and the recorded links. Files and answer must be there before start(). The data folder
 * outlives a session, which lets one test run the game twice on the same cache.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "NetGame.h"
#include "ui/GUIManager.h"

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

class CrossPromotion : public NetGame {
  protected:
    GUIManager& gui() { return *GUIManager::Instance.get(); }
    // Null when the canvas has no object for that place or the object carries no picture
    // component.
    engine::RawImage* banner(const char* place) {
        engine::GameObject* o = object(std::string("QVCrossPromoBannerCanvas/") + place);
        return o ? o->getComponent<engine::RawImage>() : nullptr;
    }
    // Starts against our server with a banner answer and waits until the picture is placed.
    void bannerRun(const std::string& consistent, const std::string& image = "skyharbor.png",
                   const std::string& bundle = "com.quorvane.skyharbor") {
        // The picture is laid out under this name whatever the answer asks for, so a case with
        // another name fails because of the name or its own file.
        put("PromoImages/skyharbor.png", bannerPng());
        serve(answerXml("0", promoXml("BannerBottom", image, "unused.mp4", consistent, bundle)));
        start();
        // Both conditions are needed: before the request goes out nothing is pending either, so an
        // idle web alone would end the wait too early.
        ASSERT_TRUE(stepUntil([&] { return web.pending() == 0 && hub().ADNETWORKSTARTED; }));
        // The result is left unchecked on purpose, because refused names and unreadable pictures
        // never set the image. Those cases run to the limit and check it themselves.
        stepUntil([&] { return hub().crossPromoImage != nullptr; }, 1000);
        wait(4.1);  // the picture is placed four seconds after it came
    }
};

TEST_F(CrossPromotion, ABannerShowsInItsPlaceWhileAPromotionPlaceIsShown) {
    bannerRun("0");
    engine::RawImage* img = banner("BannerBottom");
    ASSERT_TRUE(img && img->picture);
    EXPECT_EQ(img->picture->w, 400);
    EXPECT_EQ(img->picture->h, 100);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas/BannerBottom")) << "the main screen has a place";
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas/BannerTop"));
    // Exactly one file is asked for: a banner answer also names a video, but that is not fetched.
    EXPECT_EQ(server->fileRequests(), std::vector<std::string>{"PromoImages/skyharbor.png"});

    // The unit store has a place of its own: the banner stays while it covers the main screen.
    gui().OpenScreenExplicitly(ScreenName::Store);
    steps(5);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas"));
    gui().Back();
    steps(5);
    // Settings has none: the banner goes while it is open and comes back after.
    gui().OpenScreenExplicitly(ScreenName::Settings);
    steps(5);
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    gui().Back();
    steps(5);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas/BannerBottom"));

    tap("QVCrossPromoBannerCanvas/BannerBottom");
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], "market://details?id=com.quorvane.skyharbor");

    // The player's close keeps it away for the run, whatever screens open.
    tap("QVCrossPromoBannerCanvas/BannerBottom/Button_CloseCrossPromo");
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    gui().OpenScreenExplicitly(ScreenName::Store);
    steps(5);
    gui().Back();
    steps(5);
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    EXPECT_EQ(urls.opened.size(), 1u) << "the close is not a tap on the banner";
}

// The same Settings screen takes the banner away when isConsistent is 0; with 1 it needs no
// promotion place on the screen.
TEST_F(CrossPromotion, AConsistentBannerStaysOnEveryScreen) {
    bannerRun("1");
    gui().OpenScreenExplicitly(ScreenName::Settings);
    steps(5);
    EXPECT_TRUE(shown("QVCrossPromoBannerCanvas/BannerBottom"));
}

// Two separate rules. An image name that is not plain is never requested, so nothing is shown. A
// bundle with a space or semicolon does not stop the picture, which is fetched and shown, but a
// tap on it opens no link. That is why fetched also serves as the expected visibility.
TEST_F(CrossPromotion, HostileNamesFetchAndOpenNothing) {
    const struct {
        const char* image;
        const char* bundle;
        bool fetched;
    } cases[] = {
        {"../../answers/com.quorvane.zephyra.xml", "com.quorvane.skyharbor", false},
        {".skyharbor.png", "com.quorvane.skyharbor", false},
        {"sky harbor.png", "com.quorvane.skyharbor", false},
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
        // Looks at what reached the data folder too, so a refused name must not turn up as a
        // cached file either.
        for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
            EXPECT_EQ(e.path().filename().string().find(".."), std::string::npos);
        // The session goes before the server it talks to. Each round then counts its file requests
        // from zero, which the expected 1 for two rounds in a row depends on.
        session.reset();
        server->stop();
        server.reset();
    }
}

TEST_F(CrossPromotion, APictureOverItsBoundOrNotAPictureIsNotShown) {
    const struct {
        const char* what;
        // The first body is 5 x 1,048,576 = 5,242,880 bytes. The second begins with the GIF
        // signature but holds no image, so matching the first bytes would not be enough to accept
        // it.
        std::string bytes;
    } cases[] = {{"5 MiB", std::string(5u << 20, 'x')}, {"not a picture", "GIF89a? no"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("PromoImages/big.png", c.bytes);
        bannerRun("1", "big.png");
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
    EXPECT_TRUE(std::filesystem::exists(dir / "data/skyharbor.mp4"));
    // The .part name must be gone by the time the video shows; only the finished file stays in the
    // cache.
    EXPECT_FALSE(std::filesystem::exists(dir / "data/skyharbor.mp4.part"));
    EXPECT_EQ(object("CrossPromoVideoHolder/Text_Label_Name")->getComponent<engine::Text>()->text,
              "Sky Harbor");
    auto* img = object("CrossPromoVideoHolder/VideoImage")->getComponent<engine::RawImage>();
    ASSERT_TRUE(img->picture);
    EXPECT_EQ(img->picture->w, 160);
    // The serial changes with each new video frame, so a growing number shows playback where a
    // still picture would keep it.
    const std::uint64_t before = img->picture->serial;
    wait(0.5);
    EXPECT_GT(img->picture->serial, before) << "the video plays";
    EXPECT_GT(video.framesShown(), 5);
    tap("CrossPromoVideoHolder/VideoImage");
    EXPECT_EQ(urls.opened, std::vector<std::string>{"market://details?id=com.quorvane.skyharbor"});

    // The next run finds it in the cache.
    session.reset();
    start();
    ASSERT_TRUE(stepUntil([&] { return shown("CrossPromoVideoHolder"); }));
    EXPECT_EQ(server->fileRequests(), std::vector<std::string>{"PromoVideos/skyharbor.mp4"});
}

TEST_F(CrossPromotion, AVideoThatDoesNotPlayLeavesTheCacheAndIsNotShown) {
    put("PromoVideos/broken.mp4", std::string(3000, '\x17'));
    serve(answerXml("0", promoXml("Video", "unused.png", "broken.mp4", "1")));
    start();
    // Waits for the file request as well as for an idle web, since nothing is pending between the
    // answer and the download either.
    ASSERT_TRUE(
        stepUntil([&] { return server->fileRequests().size() == 1 && web.pending() == 0; }));
    steps(3);
    EXPECT_FALSE(shown("CrossPromoVideoHolder"));
    // A file left here would be taken by the next run in place of a new download, and the video
    // could never recover.
    EXPECT_FALSE(std::filesystem::exists(dir / "data/broken.mp4"));
}

}  // namespace
