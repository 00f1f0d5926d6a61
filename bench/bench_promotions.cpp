// The frame loop while a promotion arrives that is costly to take in: a 60 MB video (written to
// the cache and probed) and a picture whose header claims 30000 x 30000 pixels. Writing,
// probing and decoding happen off the frame, so the slowest frame stepped while each comes in
// is compared with 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/GameSession.h"
#include "server/ControlServer.h"
#include "services/NetPeers.h"  // pngHead

namespace {

std::string answer(const std::string& type, const std::string& image, const std::string& video) {
    return "<AdNetwork><interstitialRateGameOver>3</interstitialRateGameOver>"
           "<showCrossPromo>1</showCrossPromo><crossPromoAdType>" +
           type +
           "</crossPromoAdType><crossPromoGameName>Sky Harbor</crossPromoGameName>"
           "<crossPromoGameBundle>com.quorvane.skyharbor</crossPromoGameBundle>"
           "<crossPromoGameIOSID>1</crossPromoGameIOSID><isConsistent>1</isConsistent>"
           "<crossPromoBannerImageName>" +
           image + "</crossPromoBannerImageName><promoVideoName>" + video +
           "</promoVideoName><customVariable>0</customVariable></AdNetwork>";
}

// The slowest frame, in seconds, over ten seconds of game against our server answering `xml`.
double slowestFrame(const std::filesystem::path& root, const std::string& xml) {
    std::ofstream(root / "www/answers/com.quorvane.zephyra.xml") << xml;
    zephyra_server::ControlServer server((root / "www").string());
    const int port = server.bind("127.0.0.1", 0);
    if (port <= 0) return -1;
    server.start();
    std::filesystem::remove_all(root / "save");
    app::GameSession::Config c;
    c.saveDir = (root / "save").string();
    c.skipTutorials = true;
    c.platform = true;
    c.headless = true;
    c.adControlUrl = "http://127.0.0.1:" + std::to_string(port) + "/GSrvrsControl/";
    c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
    std::string why;
    auto session = app::GameSession::create(c, &why);
    if (!session) {
        std::printf("INFO bench_promotions: %s\n", why.c_str());
        return -1;
    }
    using Clock = std::chrono::steady_clock;
    double slowest = 0;
    for (int i = 0; i < 600; ++i) {
        auto t0 = Clock::now();
        session->step();
        if (i >= 30)  // the first frames build the scene
            slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    session.reset();
    server.stop();
    return slowest;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/zephyra-bench-promotions-XXXXXX";
    if (!mkdtemp(tmpl)) return 0;
    const std::filesystem::path root = tmpl;
    for (const char* d : {"www/answers", "www/PromoImages", "www/PromoVideos"})
        std::filesystem::create_directories(root / d);
    {
        std::ofstream big(root / "www/PromoVideos/big.mp4", std::ios::binary);
        const std::string mb(1 << 20, '\x5a');
        for (int i = 0; i < 60; ++i) big << mb;
    }
    std::ofstream(root / "www/PromoImages/huge.png", std::ios::binary) << pngHead(30000, 30000);
    const double video = slowestFrame(root, answer("Video", "unused.png", "big.mp4"));
    const double picture = slowestFrame(root, answer("BannerBottom", "huge.png", "unused.mp4"));
    std::filesystem::remove_all(root);
    if (video >= 0)
        std::printf("RATIO slowest_frame_60mb_promotion_video_vs_50ms %.4f\n", video * 1000 / 50);
    if (picture >= 0)
        std::printf("RATIO slowest_frame_30000_square_promotion_picture_vs_50ms %.4f\n",
                    picture * 1000 / 50);
    return 0;
}
