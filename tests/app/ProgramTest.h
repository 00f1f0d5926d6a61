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
#include <regex>
#include <sstream>
#include <string>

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

    // The screenshot `name` the run wrote is a real PNG; with ZEPHYRA_KEEP_SHOTS=DIR it is also
    // copied there for a person to look at.
    void expectShot(const std::string& name) {
        std::string png = slurp(dir / name);
        ASSERT_GT(png.size(), 1000u) << name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        if (const char* keep = std::getenv("ZEPHYRA_KEEP_SHOTS"))
            std::filesystem::copy_file(dir / name, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
