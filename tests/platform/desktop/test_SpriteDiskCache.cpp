// The first screen's pictures kept on disk: read back exactly by the same build, ignored when
// foreign or damaged, never half-written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "art/ArtLibrary.h"
#include "art/MipChain.h"
#include "platform/desktop/SpriteDiskCache.h"

namespace fs = std::filesystem;

namespace {

class SpriteDiskCache : public ::testing::Test {
  protected:
    fs::path dir;
    std::string file;
    // The chains live in the fixture because write() hands only their addresses to the saver.
    desktop::MipLevels coin = art::bledMipChain(art::drawSprite("ui/coin"));
    desktop::MipLevels kite = art::bledMipChain(art::drawSprite("kite/3"));

    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zephyra-sprites-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The "cache" folder is deliberately not made here: saving has to create it, and the last
        // test blocks exactly that.
        file = (dir / "cache" / "first-screen.sprites").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(std::uint64_t stamp) {
        std::string why;
        ASSERT_TRUE(
            desktop::saveSpriteCache(file, stamp, {{"ui/coin", &coin}, {"kite/3", &kite}}, &why))
            << why;
    }
};

}  // namespace

TEST_F(SpriteDiskCache, TheSameBuildReadsBackEveryPixelOfEveryLevel) {
    write(42);
    auto read = desktop::loadSpriteCache(file, 42);
    ASSERT_EQ(read.size(), 2u);
    for (const auto& [name, chain] : {std::pair{"ui/coin", &coin}, std::pair{"kite/3", &kite}}) {
        // A missing name would make operator[] insert an empty chain, which fails here before any
        // level is indexed.
        ASSERT_EQ(read[name].size(), chain->size()) << name;
        for (std::size_t i = 0; i < chain->size(); ++i) {
            EXPECT_EQ(read[name][i].w, (*chain)[i].w) << name << " level " << i;
            EXPECT_EQ(read[name][i].px, (*chain)[i].px) << name << " level " << i;
        }
    }
    EXPECT_FALSE(fs::exists(file + ".tmp")) << "the temporary file is renamed into place";
}

TEST_F(SpriteDiskCache, ForeignDamagedOrMissingFilesAreIgnored) {
    EXPECT_TRUE(desktop::loadSpriteCache(file, 42).empty()) << "no file yet";
    write(42);
    // Only the stamp differs, 43 against the 42 in the file; the contents are intact.
    EXPECT_TRUE(desktop::loadSpriteCache(file, 43).empty()) << "written by another build";

    // A good copy from which the damaged versions are made; the inner scope closes the reader
    // before the file is overwritten.
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"one pixel flipped",
         [&] {
             std::string b = bytes;
             // XOR with a nonzero value is sure to change the byte, while the file keeps its
             // length.
             b[b.size() / 2] ^= 0x5a;
             return b;
         }()},
        {"cut short", bytes.substr(0, bytes.size() - 100)},
        {"empty", ""},
        {"not a cache at all", "hello"},
    };
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the load below.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_TRUE(desktop::loadSpriteCache(file, 42).empty()) << c.what;
    }
    write(42);
    EXPECT_EQ(desktop::loadSpriteCache(file, 42).size(), 2u) << "a damaged file is simply replaced";
}

TEST_F(SpriteDiskCache, AFolderThatCannotBeMadeIsReported) {
    // A plain file takes the name of the parent folder of `file`, so that folder cannot be
    // created.
    std::ofstream(dir / "cache") << "a file where the folder should be";
    std::string why;
    EXPECT_FALSE(desktop::saveSpriteCache(file, 42, {{"ui/coin", &coin}}, &why));
    EXPECT_NE(why.find("first-screen.sprites"), std::string::npos) << why;
}
