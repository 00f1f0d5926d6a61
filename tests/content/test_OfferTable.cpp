/*
 * Checks the daily video limits kept as JSON: the shipped file has to load and stay within narrow
 * limits, and short texts, nearly all with one fault, have to be refused with the right message.
 * On a refusal the result is empty and the reason is in the string passed in.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/DataTables.h"
#include "content/OfferTable.h"

namespace {

TEST(OfferTable, TheShippedFileCapsEveryConsumable) {
    std::string why;
    auto t = content::loadOfferTable(content::dataDir() + "/offers.json", &why);
    ASSERT_TRUE(t) << why;
    ASSERT_EQ(t->videosPerDay.size(), 4u);
    // Stricter than the parser, which takes whole numbers up to 50: a shipped limit of 4 would
    // load but fail here.
    for (const auto& [offer, n] : t->videosPerDay) {
        EXPECT_GE(n, 1) << offer;
        EXPECT_LE(n, 3) << offer << ": a few a day, no more";
    }
}

TEST(OfferTable, ABadFileIsRefusedNamingTheField) {
    // Three valid entries that a case can put its own entry in front of, at index 0. With
    // MegaCoins in front, the one here moves to index 1 and is the duplicate reported.
    const std::string rest =
        R"({"offer": "MegaCoins", "videosPerDay": 1}, {"offer": "LandFillsSmall", "videosPerDay": 3},
           {"offer": "LandFillsLarge", "videosPerDay": 1})";
    const struct {
        std::string text;
        const char* message;  // empty: accepted
    } cases[] = {
        {R"({"offers": [{"offer": "InstantCoins", "videosPerDay": 3}, )" + rest + "]}", ""},
        {R"({"offers": [)" + rest + "]}",
         "o.json: offers: \"InstantCoins\" is missing (every offer watched for has a daily limit)"},
        {R"({"offers": [{"offer": "InstantCoins", "videosPerDay": 0}, )" + rest + "]}",
         "o.json: offers[0].videosPerDay: 0 is not a whole number from 1 to 50"},
        {R"({"offers": [{"offer": "InstantCoins", "videosPerDay": 2.5}, )" + rest + "]}",
         "o.json: offers[0].videosPerDay: 2.5 is not a whole number from 1 to 50"},
        {R"({"offers": [{"offer": "InstantCoins"}, )" + rest + "]}",
         "o.json: offers[0].videosPerDay: missing"},
        {R"({"offers": [{"offer": "Coins", "videosPerDay": 3}, )" + rest + "]}",
         "o.json: offers[0].offer: \"Coins\" is not an offer (known: \"InstantCoins\", "
         "\"MegaCoins\", \"LandFillsSmall\", \"LandFillsLarge\")"},
        {R"({"offers": [{"offer": "MegaCoins", "videosPerDay": 3}, )" + rest + "]}",
         "o.json: offers[1].offer: \"MegaCoins\" is listed twice"},
        {R"({"offers": [{"offer": "InstantCoins", "videosPerDay": 3, "cap": 2}, )" + rest + "]}",
         "o.json: offers[0].cap: unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        auto t = content::parseOfferTable(c.text, "o.json", &why);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(t) << why;
        } else {
            EXPECT_FALSE(t);
            // Only the start is compared: the file name and field must come first, while text
            // after the expected part may vary.
            EXPECT_EQ(why.substr(0, std::string(c.message).size()), c.message);
        }
    }
}

}  // namespace
