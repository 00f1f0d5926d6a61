#pragma once
// Runs the real zephyra program headless in a fresh folder, as a script author would: the
// script goes to s.txt, the save to save/, and what the program printed comes back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/Picture.h"
#include "platform/sdl/SdlPictureDecoder.h"

// key -> value text (numbers as printed, strings without quotes) from "dump store".
inline std::map<std::string, std::string> parseStore(const std::string& out) {
    std::map<std::string, std::string> kv;
    std::regex line(R"re(\{"key":"([^"]+)","kind":"[a-z]+","value":"?([^"}]*)"?\})re");
    std::istringstream in(out);
    std::string l;
    std::smatch m;
    while (std::getline(in, l))
        if (std::regex_match(l, m, line)) kv[m[1]] = m[2];
    return kv;
}

class ProgramTest : public ::testing::Test {
protected:
    struct Outcome {
        int code = -1;
        std::string out, err;
    };

    std::filesystem::path dir;
    // The random seed of every run of this test.
    int seed = 7;
    // Runs start as if both tutorials were done; a test of the tutorials clears it.
    bool skipTutorials = true;

    void SetUp() override {
        char tmpl[] = "/tmp/zephyra-run-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // One headless run on the folder's save (with --skip-tutorials) and a fixed start time;
    // `extra` goes on the command line, `env` (VAR='value' ...) before it.
    Outcome zephyra(const std::string& script, const std::string& extra = "",
                    const std::string& env = "") {
        std::ofstream(dir / "s.txt") << script;
        std::string cmd = "cd '" + dir.string() + "' && " + env + " '" + ZEPHYRA_BIN +
                          "' --headless --save-dir save --seed " + std::to_string(seed) +
                          " --now \"2026-12-22 10:00:00\" " + (skipTutorials ? "--skip-tutorials " : "") +
                          extra +
                          " --script s.txt >out.txt 2>err.txt";
        int st = std::system(cmd.c_str());
        Outcome r;
        r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }

    // The screenshot `name` the run wrote is a picture of the game: a PNG that decodes to a
    // portrait frame with more than a few colours in it (a black or single-colour frame, which a
    // renderer that drew nothing would give, fails). With ZEPHYRA_KEEP_SHOTS=DIR it is also
    // copied there for a person to look at.
    void expectShot(const std::string& name) {
        std::shared_ptr<engine::Picture> pic = decodeShot(name);
        ASSERT_TRUE(pic) << name;
        EXPECT_GT(pic->h, pic->w) << name << ": the game is portrait";
        std::set<std::uint32_t> colours;
        for (int y = 0; y < pic->h; y += 16)
            for (int x = 0; x < pic->w; x += 16) colours.insert(pixel(*pic, x, y));
        EXPECT_GT(colours.size(), 16u) << name << ": hardly anything is drawn";
        if (const char* keep = std::getenv("ZEPHYRA_KEEP_SHOTS"))
            std::filesystem::copy_file(dir / name, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Two shots of different screens look different: in at least a tenth of the frame's
    // sampled pixels.
    void expectShotsDiffer(const std::string& a, const std::string& b) {
        std::shared_ptr<engine::Picture> pa = decodeShot(a), pb = decodeShot(b);
        ASSERT_TRUE(pa && pb) << a << ", " << b;
        ASSERT_EQ(pa->w, pb->w);
        ASSERT_EQ(pa->h, pb->h);
        int samples = 0, differ = 0;
        for (int y = 0; y < pa->h; y += 8)
            for (int x = 0; x < pa->w; x += 8, ++samples)
                if (pixel(*pa, x, y) != pixel(*pb, x, y)) ++differ;
        EXPECT_GT(differ * 10, samples) << a << " and " << b << " show nearly the same";
    }
    std::shared_ptr<engine::Picture> decodeShot(const std::string& name) {
        std::string why;
        // A screenshot is a full frame, larger than the pictures a promotion may bring.
        auto pic = sdl::SdlPictureDecoder(4096, 4096).decode(slurp(dir / name), &why);
        EXPECT_TRUE(pic) << name << ": " << why;
        return pic;
    }
    static std::uint32_t pixel(const engine::Picture& p, int x, int y) {
        const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.w + x) * 4];
        return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
    }

    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
