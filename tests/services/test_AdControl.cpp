/*
 * Runs the game against a control server on the loopback and checks when the ad network starts and
 * which values the hub takes from the answer. Two ways lead to that start, a usable answer or a
 * fallback about one second of game time after the request, and the log line tells which one did
 * it. Tests that want a regular server call serve() before start(); those that want a misbehaving
 * one point config.adControlUrl at a RawPeer first, so the address is set when the session sends
 * its request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "NetGame.h"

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

}  // namespace
