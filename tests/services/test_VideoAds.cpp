#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "art/SpriteCache.h"
#include "game/CrateGame.h"
#include "game/TestGame.h"
#include "houseads/HouseAdService.h"
#include "platform/sdl/Screenshot.h"
#include "services/VideoAds.h"

using engine::AdResult;
using Zephyra::VideoAds;

namespace {

// An advertising service whose readiness and reports the test decides.
class ScriptedAdService final : public engine::AdService {
  public:
    bool startsUp = true;  // whether initialize() succeeds
    std::set<std::string> ready;
    // Requests are recorded in call order, with an empty string for an advert without a placement.
    // That lets a test tell "asked once" from "asked again".
    std::vector<std::string> shown, bannersShown;
    int bannerHides = 0;
    engine::AdListener* listener = nullptr;
    std::string gameId;
    bool testMode = false;
    bool initialized = false;

    void initialize(const std::string& id, bool test, engine::AdListener* l) override {
        gameId = id;
        testMode = test;
        listener = l;
        // The listener is stored even when the start fails, so the tests without a running service
        // differ from the others only in isInitialized().
        initialized = startsUp;
    }
    bool isInitialized() const override { return initialized; }
    bool isReady(const std::string& p) const override { return ready.count(p) > 0; }
    // Loading does nothing here: a placement is ready exactly while its name is in the set.
    // Showing does not remove it either, so a second video can follow without further setup.
    void load(const std::string&) override {}
    void show(const std::string& p) override { shown.push_back(p); }
    void showBanner(const std::string& p) override { bannersShown.push_back(p); }
    void hideBanner() override { ++bannerHides; }

    // Plays the service's part at the end of an advert by passing a result straight to the
    // listener, in the same call. The placement need not have been shown, which lets a test report
    // results for placements it never requested.
    void finish(const std::string& p, AdResult r) {
        ASSERT_TRUE(listener);
        listener->onAdFinish(p, r);
    }
};

// Starts the game on the scripted service with everything ready, so a test takes readiness away
// where it needs a refusal.
class VideoAdsTest : public TestGame {
  protected:
    ScriptedAdService ads;
    int rewards = 0;

    void SetUp() override {
        // The empty name is the placement of the default full-screen advert and needs its own
        // entry; without it ShowInter() would find nothing ready.
        ads.ready = {"rewardedVideo", "bannerPlacement", ""};
        // The service is put in place before start(), because the gateway initializes it while the
        // game comes up.
        adService = &ads;
        start();
    }
    VideoAds& video() { return *VideoAds::instance.get(); }
    // A rewarded feature, as callers do it: test, assign, show.
    void requestReward(std::function<void()> reward) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later checks still run and may fail as well.
        ASSERT_TRUE(video().IsRewardVideoAvailable());
        video().OnAdRewardedCallBack = std::move(reward);
        video().ShowRewardVideo();
    }
};

TEST_F(VideoAdsTest, StartsTheServiceWithTheGameIdentifierInTestMode) {
    ASSERT_TRUE(VideoAds::instance);
    EXPECT_EQ(ads.gameId, video().gameId);
    EXPECT_EQ(ads.gameId.size(), 7u);
    EXPECT_TRUE(ads.testMode);
    EXPECT_EQ(ads.listener, &video());
}

TEST_F(VideoAdsTest, OnlyAFinishedRewardedVideoRunsTheReward) {
    const struct {
        const char* placement;
        AdResult result;
        int rewards;
    } cases[] = {
        {"rewardedVideo", AdResult::Finished, 1},   {"rewardedVideo", AdResult::Skipped, 0},
        {"rewardedVideo", AdResult::Failed, 0},     {"", AdResult::Finished, 0},
        {"bannerPlacement", AdResult::Finished, 0},
    };
    // In the cases that pay nothing, the action stays assigned. The next requestReward() replaces
    // it, and the counter is cleared first, so cases do not affect one another.
    for (const auto& c : cases) {
        rewards = 0;
        requestReward([this] { ++rewards; });
        EXPECT_EQ(ads.shown.back(), "rewardedVideo");
        ads.finish(c.placement, c.result);
        steps(1);
        EXPECT_EQ(rewards, c.rewards)
            << "placement \"" << c.placement << "\" result " << static_cast<int>(c.result);
    }
}

TEST_F(VideoAdsTest, TheLastAssignedRewardRunsAndRunsAgainOnTheNextVideo) {
    std::vector<std::string> got;
    requestReward([&] { got.push_back("first"); });
    // A second feature assigns its reward while the first video still plays.
    video().OnAdRewardedCallBack = [&] { got.push_back("second"); };
    // The gateway reads the action when the result arrives, not when the video starts, so "second"
    // runs although "first" was assigned at the request.
    ads.finish("rewardedVideo", AdResult::Finished);
    // No new assignment: the next finished video runs the same action again.
    video().ShowRewardVideo();
    // Running the action does not clear it, hence the same entry twice. A feature that shows a
    // video without assigning its own action gets the previous one.
    ads.finish("rewardedVideo", AdResult::Finished);
    EXPECT_EQ(got, (std::vector<std::string>{"second", "second"}));
}

TEST_F(VideoAdsTest, FullScreenAdvertsAndBannerShowOnlyWhenTheServiceHasThem) {
    video().ShowInter();
    EXPECT_EQ(ads.shown, (std::vector<std::string>{""}));  // the default advert, no placement

    ads.ready.clear();
    EXPECT_FALSE(video().IsRewardVideoAvailable());
    video().ShowRewardVideo();
    // The count of 1 is the full-screen advert from above; the refused rewarded video adds
    // nothing.
    EXPECT_EQ(ads.shown.size(), 1u) << "a rewarded video that is not ready is not asked for";

    // The banner asked for before it is ready shows at the first half-second poll after.
    video().ShowBanner();
    steps(12);
    // The banner becomes ready at frame 12 but must not appear yet, because the gateway looks only
    // every half second, 30 frames. Frames 12 + 17 = 29 still show nothing; two more pass the poll
    // at 30.
    ads.ready.insert("bannerPlacement");
    steps(17);  // 29 frames: the first poll is due at 30
    EXPECT_TRUE(ads.bannersShown.empty());
    steps(2);
    EXPECT_EQ(ads.bannersShown, (std::vector<std::string>{"bannerPlacement"}));
    // Two seconds would hold four more polls, each adding an entry if the polling went on.
    wait(2);
    EXPECT_EQ(ads.bannersShown.size(), 1u) << "the poll ends once the banner shows";
    video().HideBanner();
    EXPECT_EQ(ads.bannerHides, 1);
}

TEST_F(VideoAdsTest, RemovedAdsLeaveOnlyTheVideosThePlayerAsksFor) {
    video().ShowBanner();  // ready: shown at once
    // Taken away and put back after ShowBanner(), so a request that ignored the removal would
    // either show now or be picked up by a poll during the wait.
    ads.ready.erase("bannerPlacement");
    gameData().setRemoveAds(1);
    video().ShowInter();
    video().ShowBanner();
    ads.ready.insert("bannerPlacement");
    wait(2);
    EXPECT_TRUE(ads.shown.empty());
    EXPECT_EQ(ads.bannersShown.size(), 1u);

    requestReward([this] { ++rewards; });
    ads.finish("rewardedVideo", AdResult::Finished);
    EXPECT_EQ(ads.shown, (std::vector<std::string>{"rewardedVideo"}));
    EXPECT_EQ(rewards, 1);
}

TEST_F(VideoAdsTest, ABannerStillLoadingWhenAdsAreRemovedNeverShows) {
    ads.ready.erase("bannerPlacement");
    video().ShowBanner();
    // Ten frames fall short of the first poll at 30, so ads are removed while the request is still
    // waiting and the poll itself has to notice the change.
    steps(10);
    gameData().setRemoveAds(1);
    ads.ready.insert("bannerPlacement");
    wait(2);
    EXPECT_TRUE(ads.bannersShown.empty());
}

TEST_F(VideoAdsTest, KeepsItsRewardAcrossAReloadAndRemovesTheCopy) {
    VideoAds* first = &video();
    // The action is assigned before the reload and no later one is set, so the reward at the end
    // proves that the surviving gateway kept it.
    first->OnAdRewardedCallBack = [this] { ++rewards; };
    scene().reload();
    steps(2);
    EXPECT_EQ(VideoAds::instance.get(), first);
    int providers = 0;
    for (engine::GameObject* r : scene().roots())
        if (r->getComponent<VideoAds>()) ++providers;
    EXPECT_EQ(providers, 1);
    video().ShowRewardVideo();
    ads.finish("rewardedVideo", AdResult::Finished);
    EXPECT_EQ(rewards, 1);
}

// All placements stay ready here and only the start fails, so the gateway has to check
// initialization as well as readiness.
class VideoAdsNoServiceTest : public VideoAdsTest {
  protected:
    void SetUp() override {
        // Set before the base SetUp(), which starts the game and with it calls initialize();
        // afterwards it would have no effect.
        ads.startsUp = false;
        VideoAdsTest::SetUp();
    }
};

TEST_F(VideoAdsNoServiceTest, NothingShowsWhileTheServiceHasNotStarted) {
    video().OnAdRewardedCallBack = [this] { ++rewards; };
    video().ShowRewardVideo();
    video().ShowInter();
    video().ShowBanner();
    wait(2);
    EXPECT_TRUE(ads.shown.empty());
    EXPECT_TRUE(ads.bannersShown.empty());
}

// ---- The game's own house adverts, in the real scene ----

class HouseAdsTest : public TestGame {
  protected:
    int rewards = 0;
    VideoAds& video() { return *VideoAds::instance.get(); }
    houseads::HouseAdService& house() { return *session->houseAds(); }
    // Null when no full-screen advert is up, so the pointer doubles as the test for "an advert is
    // showing".
    engine::GameObject* overlay() { return scene().find(houseads::HouseAdService::kOverlay); }
    // False both for an object that does not exist and for one that is hidden, itself or through a
    // parent.
    bool visible(const char* name) {
        engine::GameObject* o = scene().find(name);
        return o && o->activeInHierarchy();
    }
    // Leaves the rewarded video on screen one frame into its countdown, with the reward counter
    // wired up. Tests then finish it with CLOSE or SKIP themselves.
    void playRewarded() {
        wait(2);  // the placements load
        ASSERT_TRUE(video().IsRewardVideoAvailable());
        video().OnAdRewardedCallBack = [this] { ++rewards; };
        video().ShowRewardVideo();
        steps(1);
        ASSERT_TRUE(overlay());
    }
};

TEST_F(HouseAdsTest, ARewardedVideoWatchedToTheEndPaysItsReward) {
    ASSERT_TRUE(session->houseAds());
    EXPECT_FALSE(video().IsRewardVideoAvailable()) << "adverts take a moment to load";
    playRewarded();
    EXPECT_TRUE(visible(houseads::HouseAdService::kTestLabel));
    EXPECT_TRUE(visible(houseads::HouseAdService::kSkip));
    EXPECT_FALSE(visible(houseads::HouseAdService::kClose));
    EXPECT_EQ(scene()
                  .find(houseads::HouseAdService::kCountdown)
                  ->find("Text")
                  ->getComponent<engine::Text>()
                  ->text,
              "5");
    // The advert covers the board: a press on a kite lands on the advert.
    engine::GameObject* hit = scene().events().raycast(centre(1));
    ASSERT_TRUE(hit);
    // The topmost object hit may be the overlay or one of its parts; either way the press does not
    // reach the board.
    EXPECT_TRUE(hit == overlay() || hit->isChildOf(overlay()));

    wait(5);
    EXPECT_FALSE(visible(houseads::HouseAdService::kSkip));
    EXPECT_TRUE(visible(houseads::HouseAdService::kClose));
    // The end of the countdown alone pays nothing: the reward comes when the player closes the
    // advert.
    EXPECT_EQ(rewards, 0);
    runScript("tap HouseAd_Close\nwait 0.1\n");
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(video().IsRewardVideoAvailable()) << "the next video loaded while this one played";
}

TEST_F(HouseAdsTest, AVideoSkippedAtOnceLeavesTheNextOneLoading) {
    playRewarded();
    wait(0.5);
    runScript("tap HouseAd_Skip\n");
    EXPECT_FALSE(video().IsRewardVideoAvailable()) << "loading began only when the first played";
    // Half a second after the first video began the next was not ready; about 1.6 s after it, it
    // must be. Loading therefore starts with the show, not with the skip.
    wait(1.1);
    EXPECT_TRUE(video().IsRewardVideoAvailable());
}

// A full-screen advert (the one after a level-up) comes as a real network paces them: none in
// the first two minutes of a run, then at most one per three minutes. Rewarded videos, which
// the player asks for, are never held back.
TEST_F(HouseAdsTest, FullScreenAdvertsWaitTwoMinutesIntoTheRunAndThreeMinutesApart) {
    // Asks for a full-screen advert and tells whether it came up. The frame in between lets the
    // overlay appear, and after a true result the advert has to be closed before the next try.
    auto tryInter = [this] {
        video().ShowInter();
        steps(1);
        return overlay() != nullptr;
    };
    // 118 s lies just below the two-minute limit, and the 2 s added later, with the frames
    // between, go just past it.
    wait(118);
    EXPECT_FALSE(tryInter()) << "two minutes into the run";
    // The limit shows up as the placement not being ready, so the gateway holds back without
    // knowing the pacing rule. The rewarded placement is unaffected.
    EXPECT_FALSE(house().isReady(""));
    EXPECT_TRUE(video().IsRewardVideoAvailable());
    wait(2);
    ASSERT_TRUE(tryInter()) << "just past two minutes";
    wait(5.1);
    runScript("tap HouseAd_Close\nwait 0.1\n");
    ASSERT_FALSE(overlay());

    wait(60);
    EXPECT_FALSE(tryInter()) << "a minute after the last one";
    playRewarded();  // the player's own video plays and does not move the wait
    wait(5.1);
    runScript("tap HouseAd_Close\nwait 0.1\n");
    EXPECT_EQ(rewards, 1);
    // Since the full-screen advert began: 5.1 + 0.1 to watch and close it, 60 waiting, 2 + 5.1 +
    // 0.1 for the player's video and 100 here, about 172 s. Eight more pass 180. Counted from its
    // closing the total would be only about 175, so the wait runs from the start of the advert.
    wait(100);  // 172 s after the last full-screen advert began
    EXPECT_FALSE(tryInter());
    wait(8);
    EXPECT_TRUE(tryInter()) << "three minutes after the last one";
}

TEST_F(HouseAdsTest, TheFullScreenCapIsSetOnTheService) {
    house().settings().fullScreenFirstAfterSeconds = 0;
    house().settings().fullScreenEverySeconds = 10;
    wait(2);
    video().ShowInter();
    steps(1);
    ASSERT_TRUE(overlay());
    // The skip comes at once, so about 5 s have passed at the second request, too few for the
    // interval of 10. The next 5 s and the frames between carry the third request past it.
    runScript("tap HouseAd_Skip\nwait 5\n");
    video().ShowInter();
    steps(1);
    EXPECT_FALSE(overlay());
    wait(5);
    video().ShowInter();
    steps(1);
    EXPECT_TRUE(overlay());
}

TEST_F(HouseAdsTest, SkippingTheVideoPaysNothing) {
    playRewarded();
    wait(2);
    runScript("tap HouseAd_Skip\nwait 0.1\n");
    EXPECT_FALSE(overlay());
    // Longer than the whole five-second countdown, so a reward paid by a timer that outlived the
    // skipped advert would show up here.
    wait(6);
    EXPECT_EQ(rewards, 0);
}

TEST_F(HouseAdsTest, AFullScreenAdvertWatchedToTheEndPaysNoReward) {
    // Without this the advert would be held back for the first two minutes, and the overlay check
    // below would fail.
    house().settings().fullScreenFirstAfterSeconds = 0;
    wait(2);
    // A reward action is waiting, but the finished advert reports the empty placement, and only
    // the rewarded one runs it.
    video().OnAdRewardedCallBack = [this] { ++rewards; };
    video().ShowInter();
    steps(1);
    ASSERT_TRUE(overlay());
    wait(5.1);
    runScript("tap HouseAd_Close\nwait 0.1\n");
    EXPECT_FALSE(overlay());
    EXPECT_EQ(rewards, 0);
}

TEST_F(HouseAdsTest, TheAdvertStaysOnTopAndPlaysOnWhileGameTimeIsHeld) {
    playRewarded();
    scene().time().timeScale = 0;  // as a tutorial does
    // A root created after the advert would normally be drawn over it. The full-size red image
    // makes this the worst case, and within one frame the overlay must be the last root again.
    engine::GameObject* late = scene().createObject("LateRoot");
    late->rect().stretchToParent();
    late->addComponent<engine::Image>("", engine::Color{1, 0, 0, 1});
    steps(1);
    EXPECT_EQ(scene().roots().back(), overlay());
    // The countdown reaches its end although the time scale is 0, so it must run on time that the
    // game's pause does not touch.
    wait(5);
    EXPECT_TRUE(visible(houseads::HouseAdService::kClose));
}

TEST_F(HouseAdsTest, AReloadOfTheSceneKeepsTheVideoPlaying) {
    playRewarded();
    scene().reload();
    wait(5);
    ASSERT_TRUE(visible(houseads::HouseAdService::kClose));
    // The reload builds new roots, and the overlay must come after them to keep covering the game.
    EXPECT_EQ(scene().roots().back(), overlay());
    runScript("tap HouseAd_Close\nwait 0.1\n");
    EXPECT_EQ(rewards, 1);
}

TEST_F(HouseAdsTest, TheBannerSitsAtTheBottomCentre) {
    wait(2);
    video().ShowBanner();
    steps(1);
    ASSERT_TRUE(visible(houseads::HouseAdService::kBanner));
    engine::Rect r = scene().find(houseads::HouseAdService::kBanner)->rect().canvasBounds();
    EXPECT_NEAR(r.center().x, 540, 1);
    // The canvas is 1080 by 1920 with y growing downwards, so the centre lies at x = 540 and the
    // banner must fit between 1700 and the lower edge.
    EXPECT_GT(r.y, 1700);
    EXPECT_LE(r.y + r.h, 1920);
    video().HideBanner();
    steps(1);
    EXPECT_FALSE(visible(houseads::HouseAdService::kBanner));
}

// What the service reports, for the cases the game's gateway never reaches.
struct RecordingListener final : engine::AdListener {
    std::vector<std::string> log;
    void onAdReady(const std::string& p) override { log.push_back("ready " + p); }
    void onAdError(const std::string&) override { log.push_back("error"); }
    void onAdStart(const std::string& p) override { log.push_back("start " + p); }
    void onAdFinish(const std::string& p, AdResult r) override {
        // The result's numeric value picks the name, so the order here has to match that of the
        // AdResult values.
        static const char* names[] = {"Finished", "Skipped", "Failed"};
        log.push_back(p + " " + names[static_cast<int>(r)]);
    }
};

TEST_F(HouseAdsTest, ShowsThatCannotPlayReportFailed) {
    // Declared before the service, so it is destroyed after the service that holds a pointer to
    // it.
    RecordingListener heard;
    houseads::HouseAdService ads;
    ads.show("rewardedVideo");  // not started: nobody to tell, nothing shown
    ads.initialize("1234567", false, &heard);
    ads.show("rewardedVideo");  // not ready yet
    // 120 frames of 1/60 s make two seconds, enough for all three placements to load; their
    // "ready" entries come from this loop.
    for (int i = 0; i < 120; ++i) ads.advance(1.0 / 60);
    ads.show("rewardedVideo");  // ready, but no scene to draw on
    ads.setScene(&scene());
    ads.show("bannerPlacement");  // a banner is not a full-screen advert
    ads.show("rewardedVideo");
    ads.show("");  // while another plays
    steps(1);
    EXPECT_FALSE(scene().find(houseads::HouseAdService::kTestLabel))
        << "no test tag outside test mode";
    ASSERT_TRUE(ads.showing());
    // Losing the scene ends the running advert with Failed, the last entry in the log, so whoever
    // waits for a result still gets one.
    ads.setScene(nullptr);  // the scene closes under the advert
    // The order follows the calls. The show before initialize() leaves no entry, the next fails
    // for want of loading, then come the three ready reports. After them fail the show without a
    // scene and the banner, and the video starts. " Failed" with nothing before the space is the
    // empty placement, refused while the video plays.
    EXPECT_EQ(heard.log,
              (std::vector<std::string>{"rewardedVideo Failed", "ready ", "ready bannerPlacement",
                                        "ready rewardedVideo", "rewardedVideo Failed",
                                        "bannerPlacement Failed", "start rewardedVideo", " Failed",
                                        "rewardedVideo Failed"}));
}

TEST_F(HouseAdsTest, ScreenshotOfTheRewardedAdvertInTestMode) {
    art::SpriteCache sprites;
    std::string why;
    auto canvas = sdl::OffscreenCanvas::create(
        scene().canvasSize(), [&](std::string_view n) { return sprites.find(n); }, &why);
    ASSERT_TRUE(canvas) << why;
    // The pictures' colours at canvas points (the picture is canvas-sized, RGBA32).
    using Colour = std::array<int, 3>;
    auto picture = [&] {
        canvas->draw(scene());
        SDL_Surface* p = canvas->surface();
        std::vector<Colour> out;
        for (int y = 0; y < p->h; ++y)
            for (int x = 0; x < p->w; ++x) {
                // A row starts at y times the pitch, not y times width times 4, since a surface
                // may pad its rows. A pixel takes four bytes, and the fourth, alpha, is dropped.
                const auto* px = static_cast<const uint8_t*>(p->pixels) + y * p->pitch + x * 4;
                out.push_back({px[0], px[1], px[2]});
            }
        return out;
    };
    // Points are looked up by a fixed row length of 1080, which has to equal the width of the
    // canvas; the fractions of x and y are cut off.
    auto at = [](const std::vector<Colour>& pic, float x, float y) {
        return pic[static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)];
    };
    // Allows 12 steps of difference per channel, so blending at edges does not count as another
    // colour.
    auto near = [](Colour a, Colour b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 12) return false;
        return true;
    };
    // Taken before the advert starts, as the picture to compare against.
    const std::vector<Colour> board = picture();
    playRewarded();
    wait(1.5);
    const std::vector<Colour> advert = picture();

    // The advert covers the game: nearly every point shows something else than the board.
    int points = 0, differs = 0;
    // Samples a grid of 19 rows by 11 columns, 209 points. The check below works in integers: 209
    // * 9 / 10 is 188, so at least 189 points have to differ.
    for (float y = 20; y < 1920; y += 100)
        for (float x = 20; x < 1080; x += 100, ++points)
            differs += !near(at(advert, x, y), at(board, x, y));
    EXPECT_GT(differs, points * 9 / 10) << differs << " of " << points;
    // The yellow "TEST AD" tag with its dark letters, where the board shows neither.
    const engine::Rect tag =
        scene().find(houseads::HouseAdService::kTestLabel)->rect().canvasBounds();
    const Colour gold{0xff, 0xd2, 0x3f}, ink{0x2b, 0x2f, 0x3a};
    int tagPoints = 0, gilt = 0, inked = 0, giltBefore = 0;
    // Keeps 5 units away from the tag's edges, where its colour may mix with what lies behind, and
    // samples every fourth point.
    for (float y = tag.y + 5; y < tag.y + tag.h - 5; y += 4)
        for (float x = tag.x + 5; x < tag.x + tag.w - 5; x += 4, ++tagPoints) {
            gilt += near(at(advert, x, y), gold);
            inked += near(at(advert, x, y), ink);
            giltBefore += near(at(board, x, y), gold);
        }
    // The shares leave room for the letters: over 60 percent of the tag is yellow and over 5
    // percent dark, while the same area of the board is yellow in under 10 percent.
    EXPECT_GT(gilt, tagPoints * 6 / 10) << gilt << " of " << tagPoints;
    EXPECT_GT(inked, tagPoints / 20) << inked << " of " << tagPoints << ": the letters";
    EXPECT_LT(giltBefore, tagPoints / 10) << giltBefore << " of " << tagPoints;

    // The picture for a person to look at, in this test's own folder (kept with
    // ZEPHYRA_KEEP_SHOTS=DIR).
    std::string folder = ::testing::TempDir() + "zephyra-ad-XXXXXX";
    // mkdtemp creates the folder and overwrites the X characters in the string itself, so the path
    // may be built only after this call.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/house_ad_rewarded.png";
    EXPECT_TRUE(canvas->savePng(path, &why)) << why;  // the advert, drawn last
    // The copy has to happen before the folder is removed below; the target directory must already
    // exist.
    if (const char* keep = std::getenv("ZEPHYRA_KEEP_SHOTS"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "house_ad_rewarded.png",
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(folder);
}

// The back key while an advert covers the game: it acts on the advert as its visible button does
// (SKIP during the countdown, CLOSE after it) and never reaches the screens beneath.
class HouseAdCrates : public CrateGame {
  protected:
    engine::GameObject* overlay() { return scene().find(houseads::HouseAdService::kOverlay); }
    // Presses the crate's upgrade button and requires the advert to be up one frame later, so the
    // video must have loaded before this is called.
    void watchToUpgrade() {
        tap("upgrade_Button/Button_Confirm");
        steps(1);
        ASSERT_TRUE(overlay());
    }
    // Two frames let the key be handled and the overlay disappear before the caller looks.
    void back() {
        scene().backKey();
        steps(2);
    }
};

TEST_F(HouseAdCrates, TheBackKeyLeavesTheAdvertAndNotTheCrateBeneath) {
    layCrates({}, {{1, Zephyra::BoxType::Mystry, 0, -1}}, 6,
              [&] { gameData().setHighestUnitUnlocked(20); });
    wait(2);  // the placements load
    tapCell(1);
    wait(1.1);
    // The kite shown before any video is the yardstick: a skip must leave it equal, a watched
    // video must raise it.
    const int first = shownKite();
    ASSERT_TRUE(offersUpgrade());

    watchToUpgrade();
    wait(1);
    back();  // during the countdown: as SKIP
    EXPECT_FALSE(overlay());
    ASSERT_TRUE(active("MystryGiftBox")) << "the crate's panel stays open under the advert";
    // The same wait that precedes the reveal further down, so an upgrade paid by mistake would
    // have become visible.
    wait(1.1);
    EXPECT_EQ(shownKite(), first) << "a skipped video pays nothing";
    EXPECT_TRUE(offersUpgrade());

    wait(2);  // the video loads again
    watchToUpgrade();
    wait(5.1);
    back();  // after the countdown: as CLOSE, the reward is earned
    EXPECT_FALSE(overlay());
    ASSERT_TRUE(active("MystryGiftBox"));
    wait(1.1);
    EXPECT_GT(shownKite(), first) << "the watched video upgrades the kite";
    EXPECT_NE(boxAt(1), nullptr) << "the crate waits to be collected";
}

TEST_F(HouseAdCrates, ASecondUpgradeRightAfterAWatchedVideoPlaysTheNextVideo) {
    layCrates({}, {{1, Zephyra::BoxType::Mystry, 0, -1}}, 6,
              [&] { gameData().setHighestUnitUnlocked(20); });
    wait(2);  // the placements load
    tapCell(1);
    wait(1.1);
    const int first = shownKite();
    watchToUpgrade();
    wait(5.1);
    tap(houseads::HouseAdService::kClose);
    wait(1.1);  // the upgraded kite is revealed
    const int second = shownKite();
    ASSERT_GT(second, first);
    ASSERT_TRUE(offersUpgrade());

    // Asks with no pause for loading, unlike after a skip: more than six seconds have passed since
    // the first video began, and the next one loaded in that time.
    watchToUpgrade();  // at once: the next video loaded while the first played
    EXPECT_FALSE(active("MessagePanel")) << "no \"VIDEO NOT AVAILABLE\"";
    wait(5.1);
    tap(houseads::HouseAdService::kClose);
    wait(1.1);
    EXPECT_GT(shownKite(), second);
}

TEST_F(HouseAdCrates, TheBackKeyDuringAnAdvertOpensNoQuitDialog) {
    session->houseAds()->settings().fullScreenFirstAfterSeconds = 0;
    wait(2);
    Zephyra::VideoAds::instance->ShowInter();
    steps(1);
    ASSERT_TRUE(overlay());
    back();
    EXPECT_FALSE(overlay());
    // A full second gives a quit dialog time to open, in case the key press had also reached the
    // game beneath.
    wait(1);
    EXPECT_FALSE(active("OutPanel"));
    EXPECT_FALSE(gui().isExitingNow);
    back();  // with no advert the key is the game's again
    wait(1);
    EXPECT_TRUE(active("OutPanel"));
}

}  // namespace

namespace {

// The house adverts go round the game's features: full-screen adverts in a row each show a
// different one, and the rewarded videos go round on their own count in between.
TEST_F(HouseAdsTest, SuccessiveAdvertsShowDifferentFeatures) {
    house().settings().fullScreenFirstAfterSeconds = 0;
    house().settings().fullScreenEverySeconds = 0;
    auto title = [this] {
        engine::GameObject* t = scene().find("HouseAd_Title");
        return t ? t->getComponent<engine::Text>()->text : std::string("<none>");
    };
    std::vector<std::string> fullScreen;
    wait(2);
    for (int k = 0; k < 4; ++k) {
        video().ShowInter();
        steps(1);
        ASSERT_TRUE(overlay()) << k;
        fullScreen.push_back(title());
        runScript("tap HouseAd_Skip\nwait 2\n");
        if (k == 1) {  // a rewarded video between them moves nothing on for them
            playRewarded();
            runScript("tap HouseAd_Skip\nwait 2\n");
        }
    }
    std::set<std::string> distinct(fullScreen.begin(), fullScreen.end());
    EXPECT_EQ(distinct.size(), fullScreen.size()) << ::testing::PrintToString(fullScreen);
    EXPECT_EQ(distinct.count("<none>"), 0u);
}

}  // namespace
