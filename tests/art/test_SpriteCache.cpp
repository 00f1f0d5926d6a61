// The sprite cache's background drawing: the game never waits for it, a picture it has not made
// yet is drawn on the spot and kept once, and a cache that ends while it draws stops cleanly.
// A picture made with its mip chain (drawn ahead or read from disk) is held once, as the chain's
// first level: a second full-size copy of every picture would be memory a phone has not got.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/ArtLibrary.h"
#include "art/MipChain.h"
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

// The pixels a player can see (any alpha) are the drawn picture's own.
void expectSameVisiblePixels(const art::Bitmap& got, const art::Bitmap& drawn) {
    ASSERT_EQ(got.w, drawn.w);
    ASSERT_EQ(got.h, drawn.h);
    int differ = 0;
    for (std::size_t i = 0; i < drawn.px.size(); ++i)
        if (art::unpackPixel(drawn.px[i]).a > 0 && got.px[i] != drawn.px[i]) ++differ;
    EXPECT_EQ(differ, 0);
}

TEST(SpriteCache, APictureWithItsMipChainIsHeldOnceAsTheChainsFirstLevel) {
    const std::string name = "kite/7";
    const art::Bitmap drawn = art::drawSprite(name);
    struct Case {
        const char* how;
        void (*fill)(art::SpriteCache&, const std::string&);
    };
    const Case cases[] = {
        {"drawn ahead", [](art::SpriteCache& c, const std::string& n) { c.prewarm({n}, 2); }},
        {"read from disk",
         [](art::SpriteCache& c, const std::string& n) {
             std::map<std::string, std::vector<art::Bitmap>> chains;
             chains[n] = art::bledMipChain(art::drawSprite(n));
             c.adopt(std::move(chains));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        art::SpriteCache cache;
        k.fill(cache, name);
        const art::Bitmap* sprite = cache.find(name);
        const std::vector<art::Bitmap>* chain = cache.mips(name);
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(sprite, &chain->front());
        expectSameVisiblePixels(*sprite, drawn);
        EXPECT_EQ(cache.find(name), sprite);
    }
}

}  // namespace
