// The shop through the real program on a SQLite save: the starter pack's button shows past half
// of level 5, the player looks at both packs, closes it, opens the shop, takes the better
// crates and looks at the coin packs; the saved store holds the grant and the offer's end.
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ProgramTest.h"
#include "records/SqliteSaveStore.h"

namespace {

class ShopEndToEnd : public ProgramTest {};

const char* kTakeAnOffer = R"script(
wait 1
assert inactive StarterPack
tap starterPackButton
wait 0.5
assert active StarterPack
assert text "starterPack/Contents/Crates_Text" "Level 1 --> 3"
assert text "starterPack/Contents/Coins_Text" "6K"
shot starterpack.png
tap Button_TryMegaPackClicked
wait 0.3
assert active megaPack
assert text "megaPack/Contents/Coins_Text" "12K"
shot megapack.png
tap "StarterPack/Card/Button_Back"
wait 0.5
assert inactive StarterPack
assert active starterPackButton
shot main.png
tap Button_OpenShop
wait 0.5
assert active Shop
assert active starterPackEntry
assert text "betterCrates/Line1_Text" "Level 1 --> 2"
assert text "betterCrates/FreeTag/Text" "FREE IN THIS EDITION"
shot shop.png
tap BuyBetterCrates
wait 0.5
assert text "MessagePanel/Card/title_Text" "THANK YOU!"
shot thanks.png
tap "defaultButton/Button_Confirm"
wait 0.3
assert text "betterCrates/Line1_Text" "Level 2 --> 3"
wheel 540 1000 -6
wait 0.3
shot shop_scrolled.png
tap Button_OpenCoinsShop
wait 0.5
assert text text_label_instantCoinsAmount "243K"
shot coins.png
back
wait 0.3
back
wait 0.3
assert active starterPackButton
dump store
)script";

TEST_F(ShopEndToEnd, TheStarterPackOpensAndAnOfferIsGrantedAndSaved) {
    {
        std::string why;
        auto store = records::SqliteSaveStore::open((dir / "save").string(), {}, &why);
        ASSERT_TRUE(store) << why;
        store->writeFloat("playerCoinsPlayer", 2000);
        store->writeInt("currentPlayerLevelIndexPlayer", 4);  // level 5 ...
        store->writeInt("playerLevelValuePlayer", 56);        // ... past half of 110
    }
    Outcome r = zephyra(kTakeAnOffer);
    ASSERT_EQ(r.code, 0) << r.err;
    auto kv = parseStore(r.out);
    EXPECT_EQ(kv["currentBoxLevelPlayer"], "1");
    EXPECT_EQ(kv["removeAdsPlayer"], "1");
    EXPECT_EQ(kv["showAds"], "0");
    EXPECT_EQ(kv["firstTime_StarterPackSHOWN"], "1");
    EXPECT_EQ(kv.count("starterPackBought"), 0u);
    // Shown a second or so into the run that started at 10:00:00: its end is a day later.
    EXPECT_EQ(kv["starterPackTime"].substr(0, 18), "2026-12-23 10:00:0") << kv["starterPackTime"];
    for (const char* shot : {"starterpack.png", "megapack.png", "main.png", "shop.png",
                             "thanks.png", "shop_scrolled.png", "coins.png"})
        expectShot(shot);
    expectShotsDiffer("starterpack.png", "megapack.png");
    expectShotsDiffer("main.png", "shop.png");
    expectShotsDiffer("shop.png", "coins.png");
}

// A coin pack through the real program: it asks for a video, pays once it has played, is used up
// for the day (across a restart) and is back the next day.
TEST_F(ShopEndToEnd, ACoinPackIsWatchedForOnceADayAndComesBackTheNextDay) {
    const std::string openCoins = R"script(wait 1
tap Button_OpenShop
wait 0.5
wheel 540 1000 -6
wait 0.5
tap Button_OpenCoinsShop
wait 0.5
)script";
    Outcome r =
        zephyra(openCoins + R"script(assert text "MegaCoins/LeftToday/Text" "1 OF 1 LEFT TODAY"
tap Button_BuyMegaCoinsClicked
wait 0.5
assert active HouseAd
wait 7
tap HouseAd_Close
wait 0.5
assert text "MessagePanel/Card/title_Text" "THANK YOU!"
tap "defaultButton/Button_Confirm"
wait 0.5
assert text "MegaCoins/LeftToday/Text" "NONE LEFT TODAY"
assert inactive Button_BuyMegaCoinsClicked
dump store
)script");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    auto kv = parseStore(r.out);
    EXPECT_EQ(kv["videoOfferMegaCoins"], "2026-12-22 1");
    EXPECT_GT(std::stod(kv["playerCoinsPlayer"]), 1e6);  // 150 x the top kite's 7510
    EXPECT_EQ(kv.count("removeAdsPlayer") ? kv["removeAdsPlayer"] : "0", "0");

    // Each later start first takes the welcome-back earnings.
    const std::string back =
        "wait 1\nassert active WelcomeBack\ntap \"WelcomeBack/Card/Button_Cancel\"\n";
    Outcome later =
        zephyra(back + openCoins + R"script(assert text "MegaCoins/LeftToday/Text" "NONE LEFT TODAY"
assert active "MegaCoins/AllTakenToday"
)script",
                "--now \"2026-12-22 23:59:00\"");
    EXPECT_EQ(later.code, 0) << later.err << later.out;
    Outcome tomorrow = zephyra(
        back + openCoins + R"script(assert text "MegaCoins/LeftToday/Text" "1 OF 1 LEFT TODAY"
assert active Button_BuyMegaCoinsClicked
)script",
        "--now \"2026-12-23 00:05:00\"");
    EXPECT_EQ(tomorrow.code, 0) << tomorrow.err << tomorrow.out;
}

}  // namespace
