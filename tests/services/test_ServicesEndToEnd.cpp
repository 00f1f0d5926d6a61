#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NetPeers.h"
#include "app/ProgramTest.h"
#include "server/ControlServer.h"

namespace {

class ServicesEndToEnd : public ProgramTest {};

// The real program against our control server: the request it sends, the promotion banner in
// its place, a land fill that fills the board, and the reports in the event log.
TEST_F(ServicesEndToEnd, TheGameAsksTheServerShowsTheBannerAndLogsItsEvents) {
    std::filesystem::create_directories(dir / "www/answers");
    std::filesystem::create_directories(dir / "www/PromoImages");
    std::ofstream(dir / "www/PromoImages/skyharbor.png", std::ios::binary) << bannerPng();
    std::ofstream(dir / "www/answers/com.quorvane.zephyra.xml")
        << answerXml("0", promoXml("BannerBottom", "skyharbor.png", "none.mp4", "0"));
    zephyra_server::ControlServer server((dir / "www").string());
    const int port = server.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    server.start();
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/GSrvrsControl/";

    // Thirty seconds of game leave the answer and the picture time to come (headless steps give
    // the network a moment while a transfer is in flight) and the picture its four seconds
    // before it is placed.
    Outcome r = zephyra(
        "wait 30\n"
        "shot promo.png\n"
        "assert active QVCrossPromoBannerCanvas/BannerBottom\n"
        "assert inactive QVCrossPromoBannerCanvas/BannerTop\n"
        "tap settingsButton\n"
        "wait 0.5\n"
        "assert inactive QVCrossPromoBannerCanvas\n"
        "back\n"
        "wait 0.5\n"
        "assert active QVCrossPromoBannerCanvas/BannerBottom\n"
        "tap FillLand_Button\n"
        "wait 0.5\n"
        "assert text FillLand_Button/CountBadge/fillsText \"2\"\n"
        "shot filled.png\n"
        // The first fill explains itself on a card, which the banner keeps clear of.
        "back\n"
        "wait 0.5\n"
        "tap QVCrossPromoBannerCanvas/BannerBottom\n"
        "dump store\n",
        "--ad-control " + base + " --event-log events.jsonl",
        // A desktop with no program for store addresses (as most have): the tap on the banner
        // opens the store's web page instead.
        "XDG_DATA_HOME='" + (dir / "none").string() + "' XDG_DATA_DIRS='" + (dir / "none").string() +
            "' XDG_CONFIG_HOME='" + (dir / "none").string() + "' XDG_CONFIG_DIRS='" +
            (dir / "none").string() + "'");
    server.stop();
    ASSERT_EQ(r.code, 0) << r.err;
    expectShot("promo.png");
    expectShot("filled.png");

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].bundle, "com.quorvane.zephyra");
    EXPECT_EQ(server.requests()[0].platform, "Android");
    EXPECT_EQ(server.requests()[0].domain, "Quorvane");
    EXPECT_EQ(server.fileRequests(), std::vector<std::string>{"PromoImages/skyharbor.png"});
    EXPECT_NE(r.err.find("would open "
                         "https://store.quorvane.example/apps/details?id=com.quorvane.skyharbor"),
              std::string::npos)
        << r.err;

    // Every open cell of the new board (two kites, four free) holds something after the fill.
    for (int n = 1; n <= 6; ++n)
        EXPECT_NE(r.out.find("{\"key\":\"slotTypeSlot" + std::to_string(n) +
                             "\",\"kind\":\"int\",\"value\":"),
                  std::string::npos)
            << n;
    EXPECT_EQ(r.out.find("\"value\":0}\n{\"key\":\"slotTypeSlot"), std::string::npos) << r.out;

    const std::string log = slurp(dir / "events.jsonl");
    for (const char* want :
         {"\"name\":\"Settings\",\"time\":", "\"type\":\"screen\"", "\"name\":\"LandAutoFilled\"",
          "\"name\":\"BoxDropped\",\"params\":{\"Type\":\"NormalBox0\"}", "\"name\":\"MainMenu\""})
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
    std::istringstream lines(log);
    for (std::string l; std::getline(lines, l);) EXPECT_EQ(l.substr(0, 6), "{\"at\":") << l;
}

}  // namespace
