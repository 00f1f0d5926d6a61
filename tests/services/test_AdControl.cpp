#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "NetGame.h"
#include "engine/Controls.h"
#include "ui/GUIManager.h"

namespace {

class AdControl : public NetGame {};

TEST_F(AdControl, TheRequestCarriesTheGamesFieldsAndAnEarlyAnswerStartsTheNetwork) {
    serve(answerXml("0", "", "5"));
    start();
    ASSERT_TRUE(stepUntil([&] { return hub().ADNETWORKSTARTED; }));
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].bundle, "com.quorvane.zephyra");
    EXPECT_EQ(server->requests()[0].platform, "Android");
    EXPECT_EQ(server->requests()[0].domain, "Quorvane");
    EXPECT_TRUE(logged("URL = " + serverBase + "ADN/Seladn.php"));
    EXPECT_TRUE(logged("ADNETWORK INITIALIZED FROM SUCCESSFUL FETCH"));
    EXPECT_EQ(hub().INTERSTITIALRATE, 5);
    wait(2);
    EXPECT_FALSE(logged("FROM TIME EXPIRATION")) << "the fallback's start returns at once";
    EXPECT_EQ(server->requests().size(), 1u) << "once per run";
}

TEST_F(AdControl, CustomVariableOneShowsTheLogoAndLeavesTheStartToTheFallback) {
    serve(answerXml("1"));
    start();
    ASSERT_TRUE(stepUntil([&] { return logged("Xml Text = <?xml"); }));
    // The answer is already in the log here, so a network still not started shows that
    // customVariable 1 holds the start back, not that the answer is late.
    EXPECT_FALSE(hub().ADNETWORKSTARTED);
    EXPECT_TRUE(shown("QVUtilities/GameLogoAnimation"));
    wait(1.1);
    EXPECT_TRUE(hub().ADNETWORKSTARTED);
    EXPECT_TRUE(logged("ADNETWORK INITIALIZED FROM TIME EXPIRATION"));
}

// Answers that come too late, too large, broken or never: nothing of the answer is taken
// beyond what it got right, and the fallback starts the network a second after the request.
TEST_F(AdControl, AFailingServerLeavesTheStartToTheFallback) {
    // The rate 9 differs from the 3 the hub shows when no rate was taken, so rateAfter tells
    // whether this answer counted. An answer after the fallback still delivers its 9.
    const std::string good = answerXml("0", "", "9");
    const struct {
        const char* what;
        RawPeer::Mode mode;
        std::string reply;
        int delayMs;
        int rateAfter;  // INTERSTITIALRATE once the answer is over
    } cases[] = {
        {"an answer after the fallback", RawPeer::Mode::Late, httpReply(good), 1500, 9},
        {"a 20 MB body", RawPeer::Mode::Late,
         httpReply("<AdNetwork>" + std::string(20u << 20, ' ') + "</AdNetwork>"), 0, 3},
        {"malformed XML", RawPeer::Mode::Late, httpReply("<AdNetwork><interstitialRate"), 0, 3},
        {"a non-number", RawPeer::Mode::Late, httpReply(answerXml("0", "", "x")), 0, 3},
        {"an error status", RawPeer::Mode::Late,
         "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno", 0, 3},
        {"a dropped connection", RawPeer::Mode::Drop, "", 0, 3},
        {"half an answer", RawPeer::Mode::Partial, httpReply(good), 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer peer(c.mode, c.reply, c.delayMs);
        config.adControlUrl = peer.base();
        start();
        // Quick frames: the fallback's second of game time passes before a late answer.
        wait(2.1);
        EXPECT_TRUE(hub().ADNETWORKSTARTED);
        EXPECT_TRUE(logged("ADNETWORK INITIALIZED FROM TIME EXPIRATION"));
        // The peer's 1500 ms delay is real time while wait() counts game time, so the request can
        // still be open here. The rate is final only once nothing is pending.
        EXPECT_TRUE(stepUntil([&] { return web.pending() == 0; }, 8000));
        steps(2);
        EXPECT_EQ(hub().INTERSTITIALRATE, c.rateAfter);
        EXPECT_FALSE(logged("FROM SUCCESSFUL FETCH"));
        // The session ends before the peer, which goes at the end of the loop body and joins its
        // thread there.
        session.reset();
    }
}

TEST_F(AdControl, TheFrameLoopKeepsSteppingWhileTheServerNeverAnswers) {
    RawPeer peer(RawPeer::Mode::Never);
    config.adControlUrl = peer.base();
    start();
    double slowest = 0;
    // Measured on the real clock, because a blocking call would stall real time without moving
    // game time.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int frames = 0;
    while (std::chrono::steady_clock::now() < until) {
        auto t0 = std::chrono::steady_clock::now();
        steps(1);
        slowest = std::max(
            slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(web.pending(), 1u) << "still waiting for the answer";
    EXPECT_TRUE(hub().ADNETWORKSTARTED);
    // A request that blocked would hold a frame for its whole time-out (ten seconds).
    EXPECT_LT(slowest, 0.25);
    RecordProperty("slowest_frame_ms", std::to_string(slowest * 1000));
    std::printf("slowest of %d frames while the request hangs: %.3f ms\n", frames, slowest * 1000);
}

TEST_F(AdControl, AnEmptyBundleAsksNothingAndStartsNoNetwork) {
    serve(answerXml("0"));
    start();
    hub().gameBundle.clear();  // before the hub's first second is over
    ASSERT_FALSE(stepUntil([&] { return !server->requests().empty(); }, 300));
    // Three seconds is well past the fallback's one, so the fallback has had its chance and did
    // not start the network either.
    wait(3);
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(hub().ADNETWORKSTARTED);
    EXPECT_TRUE(hub().initialized()) << "the rest of the hub works";
}

// The consent answer decides whether anything goes to our server: counted at the server, over
// several starts of one save, with a promotion in the answer.
class Consent : public AdControl {
  protected:
    void SetUp() override {
        AdControl::SetUp();
        config.inMemoryStore = false;
        put("PromoImages/skyharbor.png", bannerPng());
        serve(answerXml("0", promoXml("BannerBottom", "skyharbor.png", "unused.mp4", "1")));
    }
    // A start that runs until the game's own adverts have started and a while after.
    void run(const char* consentButton = nullptr) {
        config.skipTutorials = consentButton == nullptr;
        start();
        if (consentButton) tap(std::string("ConsentPopUpPortrait/Card/") + consentButton);
        ASSERT_TRUE(stepUntil([&] { return hub().ADNETWORKSTARTED && web.pending() == 0; }));
        wait(1);
        stepUntil([&] { return web.pending() == 0; }, 2000);
    }
    std::size_t asked() const { return server->requests().size(); }
    std::size_t fetched() const { return server->fileRequests().size(); }
};

TEST_F(Consent, YesAsksOncePerStart) {
    run("Button_ConsentYes");
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(fetched(), 1u) << "the promotion's picture";
    session.reset();
    run();
    EXPECT_EQ(asked(), 2u);
}

TEST_F(Consent, NoSendsNothingOverThreeStartsUntilSettingsSayYes) {
    run("Button_ConsentNo");
    EXPECT_EQ(asked(), 0u);
    EXPECT_TRUE(hub().ADNETWORKSTARTED) << "the game's own adverts start either way";
    for (int i = 0; i < 2; ++i) {
        session.reset();
        run();
        EXPECT_EQ(asked(), 0u) << "start " << i + 2;
    }
    EXPECT_EQ(fetched(), 0u);
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas/BannerBottom"));

    // Settings show the answer and change it: the server is asked at once, and from then on.
    Quorvane::UI::GUIManager::Instance.get()->OpenScreenExplicitly(
        Quorvane::UI::ScreenName::Settings);
    steps(3);
    auto* toggle = object("shareWithServerToggle")->getComponent<engine::Toggle>();
    EXPECT_FALSE(toggle->isOn());
    tap("shareWithServerToggle");
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(store().readInt(Quorvane::QVUtilities::kUserConsent, -1), 1);
    ASSERT_TRUE(stepUntil([&] { return asked() == 1 && web.pending() == 0; }));
    session.reset();
    run();
    EXPECT_EQ(asked(), 2u);

    // ... and back to no: the next start sends nothing again.
    Quorvane::UI::GUIManager::Instance.get()->OpenScreenExplicitly(
        Quorvane::UI::ScreenName::Settings);
    steps(3);
    tap("shareWithServerToggle");
    EXPECT_FALSE(shown("QVCrossPromoBannerCanvas"));
    session.reset();
    run();
    EXPECT_EQ(asked(), 2u);
}

TEST_F(Consent, ThePrivacyPageOpensFromTheConsentCardAndFromSettings) {
    config.skipTutorials = false;
    start();
    tap("ConsentPopUpPortrait/Card/Button_PrivacyPolicyLinkClicked");
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://quorvane.example/privacy"});
    EXPECT_TRUE(shown("ConsentPopUpPortrait")) << "the question is still to be answered";
    tap("ConsentPopUpPortrait/Card/Button_ConsentYes");
    session.reset();
    config.skipTutorials = true;  // past the first tutorial, which holds the screen
    start();
    Quorvane::UI::GUIManager::Instance.get()->OpenScreenExplicitly(
        Quorvane::UI::ScreenName::Settings);
    steps(3);
    tap("ShareWithServer/Button_PrivacyPolicyLinkClicked");
    EXPECT_EQ(urls.opened.size(), 2u);
}

}  // namespace
