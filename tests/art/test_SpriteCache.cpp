// The sprite cache's background drawing: the game never waits for it, a picture it has not made
// yet is drawn on the spot and kept once, and a cache that ends while it draws stops cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/SpriteCache.h"

namespace {

const std::vector<std::string> kNames = {"kite/0",  "kite/5",         "kite/12",
                                         "ui/coin", "crate/normal/2", "no/such/picture"};

TEST(SpriteCache, PicturesAskedForDuringABackgroundDrawAreEachMadeOnce) {
    art::SpriteCache cache;
    cache.prewarmInBackground(kNames, 3);
    for (const std::string& n : kNames) {
        const art::Bitmap* first = cache.find(n);
        EXPECT_EQ(cache.find(n), first) << n << " is kept, not drawn again";
        if (n == "no/such/picture") {
            EXPECT_EQ(first, nullptr);
        } else {
            ASSERT_NE(first, nullptr) << n;
            EXPECT_GT(first->w, 0) << n;
        }
    }
}

TEST(SpriteCache, ACacheThatEndsWhileDrawingInTheBackgroundStops) {
    std::vector<std::string> many;
    for (int i = 0; i < 45; ++i) many.push_back("kite/" + std::to_string(i));
    {
        art::SpriteCache cache;
        cache.prewarmInBackground(many, 2);
        EXPECT_NE(cache.find("kite/44"), nullptr);
    }  // ends here with work left: the workers stop after the picture each is on
}

}  // namespace
