/*
 * Checks three pure text readers without a session or a server: the parser of the control server's
 * answer, the filter for file names and the reader of hex colours. The parser takes the elements
 * in a fixed order (rate, showCrossPromo, the promotion's own, customVariable) and stops at the
 * first one that is missing or unreadable. What it read before stays set and stoppedAt names the
 * place, so the tests look at each optional by itself instead of at one success flag.
 */
#include <gtest/gtest.h>

#include "NetPeers.h"
#include "services/ColorUtils.h"
#include "services/QVAdControlAnswer.h"
#include "services/QVCrossPromo.h"

using Quorvane::CrossPromoAdType;
using Quorvane::QVAdControlAnswer;

namespace {

// The document must be well-formed before anything is taken: the truncated text holds a complete
// rate of 3, yet no field is set. After that each element counts by itself. With "isConsistent"
// set to "yes", the rate and showCrossPromo stay, while customVariable, though present further
// down, is not reached.
TEST(AdControlAnswer, ReadingStopsAtTheFirstBadElementAndKeepsWhatCameBefore) {
    const std::string promo = promoXml("BannerTop", "b.png", "v.mp4", "1");
    const struct {
        const char* what;
        std::string xml;
        // The flags follow the reading order. promo is set only when its whole group was read:
        // without promoVideoName, the last of the group, consistent is true and promo false. The
        // rate must fit a signed 32-bit number, so 2147483648, one above the maximum, is refused,
        // while " 4 " passes with its spaces.
        bool rate, show, consistent, promo, custom;
        const char* stoppedAt;
    } cases[] = {
        {"whole, no promotion", answerXml("0"), true, true, false, false, true, ""},
        {"whole, promotion", answerXml("1", promo), true, true, true, true, true, ""},
        {"not XML", "<AdNetwork><interstitialRateGameOver>3</AdNetwork", false, false, false, false,
         false, "not XML"},
        {"not XML at all", "Service Unavailable", false, false, false, false, false, "not XML"},
        {"another root", "<Other><interstitialRateGameOver>3</interstitialRateGameOver></Other>",
         false, false, false, false, false, "interstitialRateGameOver: missing"},
        {"rate not a number", answerXml("0", "", "three"), false, false, false, false, false,
         "interstitialRateGameOver: not a whole number"},
        {"rate past 32 bits", answerXml("0", "", "2147483648"), false, false, false, false, false,
         "not a whole number"},
        {"rate with spaces", answerXml("0", "", " 4 "), true, true, false, false, true, ""},
        {"no showCrossPromo",
         "<AdNetwork><interstitialRateGameOver>3</interstitialRateGameOver></AdNetwork>", true,
         false, false, false, false, "showCrossPromo: missing"},
        {"isConsistent not a number", answerXml("0", promoXml("Video", "b", "v", "yes")), true,
         true, false, false, false, "isConsistent: not a whole number"},
        {"no video name",
         answerXml("0",
                   "<crossPromoAdType>Video</crossPromoAdType><crossPromoGameName>N"
                   "</crossPromoGameName><crossPromoGameBundle>b</crossPromoGameBundle>"
                   "<crossPromoGameIOSID>1</crossPromoGameIOSID><isConsistent>1"
                   "</isConsistent><crossPromoBannerImageName>i</crossPromoBannerImageName>"),
         true, true, true, false, false, "promoVideoName: missing"},
        {"no customVariable",
         "<AdNetwork><interstitialRateGameOver>3</interstitialRateGameOver><showCrossPromo>0"
         "</showCrossPromo></AdNetwork>",
         true, true, false, false, false, "customVariable: missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVAdControlAnswer a = QVAdControlAnswer::parse(c.xml);
        EXPECT_EQ(a.interstitialRate.has_value(), c.rate);
        EXPECT_EQ(a.showCrossPromo.has_value(), c.show);
        EXPECT_EQ(a.consistent.has_value(), c.consistent);
        EXPECT_EQ(a.promo.has_value(), c.promo);
        EXPECT_EQ(a.customVariable.has_value(), c.custom);
        // An empty stoppedAt in the table means the answer was read to its end and must match
        // exactly. Other texts are searched for as a part, so a row may give only the reason
        // without the element's name.
        if (*c.stoppedAt)
            EXPECT_NE(a.stoppedAt.find(c.stoppedAt), std::string::npos) << a.stoppedAt;
        else
            EXPECT_EQ(a.stoppedAt, "");
    }
}

TEST(AdControlAnswer, AWholePromotionIsReadIntoItsGame) {
    QVAdControlAnswer a = QVAdControlAnswer::parse(
        answerXml("1", promoXml("BannerTopRight", "sky.png", "sky.mp4", "1"), "7"));
    // Stops the test before the dereferences below, which are undefined on an empty optional.
    ASSERT_TRUE(a.promo);
    EXPECT_EQ(*a.interstitialRate, 7);
    EXPECT_EQ(a.promo->Name, "Sky Harbor");
    EXPECT_EQ(a.promo->Bundle, "com.quorvane.skyharbor");
    EXPECT_EQ(a.promo->appID, "1234567");
    EXPECT_EQ(a.promo->ImageURL, "sky.png");
    EXPECT_EQ(a.promo->videoName, "sky.mp4");
    EXPECT_EQ(*a.promoType, CrossPromoAdType::BannerTopRight);
    EXPECT_TRUE(*a.consistent);
    EXPECT_EQ(*a.customVariable, "1");
    // The 2 is a valid whole number, so consistent is set, but to false.
    EXPECT_FALSE(
        *QVAdControlAnswer::parse(answerXml("0", promoXml("Video", "a", "b", "2"))).consistent)
        << "only 1 keeps the promotion everywhere";
}

// The match is exact in case and spacing: "video" and "BannerTop " with its trailing space both
// fall to the bottom place. Unlike the rate, a placement text is not trimmed.
TEST(AdControlAnswer, EveryPlacementTextSelectsItsPlaceAndAnyOtherTheBottom) {
    const struct {
        const char* text;
        CrossPromoAdType type;
    } cases[] = {
        {"BannerTopLeft", CrossPromoAdType::BannerTopLeft},
        {"BannerTop", CrossPromoAdType::BannerTop},
        {"BannerTopRight", CrossPromoAdType::BannerTopRight},
        {"BannerLeft", CrossPromoAdType::BannerLeft},
        {"BannerCenter", CrossPromoAdType::BannerCenter},
        {"BannerRight", CrossPromoAdType::BannerRight},
        {"BannerBottomLeft", CrossPromoAdType::BannerBottomLeft},
        {"BannerBottom", CrossPromoAdType::BannerBottom},
        {"BannerBottomRight", CrossPromoAdType::BannerBottomRight},
        {"Video", CrossPromoAdType::Video},
        {"video", CrossPromoAdType::BannerBottom},
        {"BannerTop ", CrossPromoAdType::BannerBottom},
        {"", CrossPromoAdType::BannerBottom},
        {"Banner", CrossPromoAdType::BannerBottom},
    };
    for (const auto& c : cases) {
        QVAdControlAnswer a = QVAdControlAnswer::parse(answerXml("0", promoXml(c.text, "i", "v")));
        // An unknown or empty text must still give a placement; it is not a reading error that
        // would stop the parser.
        ASSERT_TRUE(a.promoType) << c.text;
        EXPECT_EQ(*a.promoType, c.type) << "\"" << c.text << "\"";
    }
}

// A plain name has 1 to 100 characters and does not begin with a dot. Letters, digits, dot,
// underscore and hyphen pass in these cases; slash, backslash, space, percent and bytes beyond
// ASCII do not. The names become part of a request path and of a file name in the cache, so a
// separator could lead out of the folder.
TEST(AdControlAnswer, OnlyPlainFileNamesAreTaken) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"banner.png", true},
        {"Sky_Harbor-2.mp4", true},
        {"a", true},
        {"../banner.png", false},
        {"/etc/passwd", false},
        {"a/b.png", false},
        {".hidden", false},
        {"", false},
        {"sp ace.png", false},
        {"x\\y.png", false},
        {"n\xc3\xa4me.png", false},
        {"a%2e%2e.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Quorvane::isPlainFileName(c.name), c.plain) << c.name;
    // Both sides of the length limit: 100 characters pass, 101 do not.
    EXPECT_TRUE(Quorvane::isPlainFileName(std::string(100, 'a')));
    EXPECT_FALSE(Quorvane::isPlainFileName(std::string(101, 'a')));
}

}  // namespace

namespace {

// One "#" and then one "0x" may precede the digits, each optional; a second "#" is refused. Each
// pair of digits is divided by 255: in FF8000, FF gives 1, 80 is 128 and gives about 0.502, and 00
// gives 0. With eight digits the last pair is accepted but ignored, so FF8000AA still has alpha 1.
TEST(ColorUtils, HexTextsAfterTheirPrefixesAreOpaqueColours) {
    const struct {
        const char* text;
        bool ok;
        float r, g, b;
    } cases[] = {
        {"#FF8000", true, 1, 128 / 255.0f, 0},
        {"0x00FF00", true, 0, 1, 0},
        {"#0x0000ff", true, 0, 0, 1},
        {"FF8000AA", true, 1, 128 / 255.0f, 0},
        {"#FF80", false, 0, 0, 0},
        {"#GG8000", false, 0, 0, 0},
        {"##FF8000", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto col = Quorvane::ColorUtils::ParseColor(c.text);
        ASSERT_EQ(col.has_value(), c.ok) << c.text;
        // Refused texts have no colour to compare; the zeros in their rows are only fillers.
        if (!col) continue;
        EXPECT_FLOAT_EQ(col->r, c.r) << c.text;
        EXPECT_FLOAT_EQ(col->g, c.g) << c.text;
        EXPECT_FLOAT_EQ(col->b, c.b) << c.text;
        EXPECT_FLOAT_EQ(col->a, 1) << c.text;
    }
}

}  // namespace
