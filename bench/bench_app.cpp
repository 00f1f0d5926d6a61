// Whole-program measures, each side measured in the same run:
//  - start_vs_bare_sdl: start to first presented frame of zephyra / of a bare SDL program
//  - rss_vs_bare_sdl:   peak resident memory of the same two runs
//    (with an INFO line of the peak after ten seconds in the window, where what a frame leaves
//    behind would show: the panels' pictures drawn in the background, a driver's queue)
//  - headless_speed:    game seconds simulated per wall second, headless
//  - save_mb_per_game_hour: megabytes (10^6 bytes) the kernel counts as written by the program
//                       (its write_bytes, through the child's rusage) in one headless game hour
//                       on a full board of 40 kites; flash wear and battery on a phone
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/SqliteSaveStore.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double seconds = 0;
    long maxRssKb = 0;
    long blocksWritten = 0;  // 512-byte units, from the kernel's write_bytes of the child
};

// Runs argv with the given environment additions; wall time and peak RSS of the child.
Sample runOnce(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    auto t0 = std::chrono::steady_clock::now();
    std::fflush(stdout);  // or the child would print our buffered lines again
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Sample s;
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.maxRssKb = ru.ru_maxrss;
    s.blocksWritten = ru.ru_oublock;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_app: %s failed (status %d)\n", argv[0].c_str(), status);
        std::exit(1);
    }
    return s;
}

Sample median(const std::vector<std::string>& argv, const std::vector<std::string>& env, int n) {
    std::vector<Sample> v;
    for (int i = 0; i < n; ++i) v.push_back(runOnce(argv, env));
    auto byTime = v;
    std::sort(byTime.begin(), byTime.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
    auto byRss = v;
    std::sort(byRss.begin(), byRss.end(), [](auto& a, auto& b) { return a.maxRssKb < b.maxRssKb; });
    return {byTime[v.size() / 2].seconds, byRss[v.size() / 2].maxRssKb};
}

}  // namespace

int main(int, char**) {
    fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    std::string zephyra = (self / "zephyra").string(), bare = (self / "bare_sdl").string();
    char tmpl[] = "/tmp/zephyra-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string save = tmpl;
    // The picture cache goes to a folder of the bench's own, not the user's; the first run
    // fills it, so the measured starts are the warm starts a player has after the first.
    const std::string cacheEnv = "XDG_CACHE_HOME=" + save + "/cache";
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", cacheEnv};
    // As scripts/play starts it: on the board. The first frame follows the first step, and the
    // run ends once it is presented: nothing after it.
    const std::vector<std::string> start = {zephyra, "--save-dir", save, "--skip-tutorials",
                                            "--frames", "1"};

    runOnce(start, env);  // warm the caches, make the save
    Sample game = median(start, env, 9);
    Sample base = median({bare}, env, 9);
    std::printf("INFO start_zephyra_ms %.1f start_bare_sdl_ms %.1f\n", game.seconds * 1000,
                base.seconds * 1000);
    std::printf("RATIO start_vs_bare_sdl %.3f\n", game.seconds / base.seconds);
    std::printf("INFO rss_zephyra_kb %ld rss_bare_sdl_kb %ld\n", game.maxRssKb, base.maxRssKb);
    std::printf("RATIO rss_vs_bare_sdl %.3f\n",
                static_cast<double>(game.maxRssKb) / static_cast<double>(base.maxRssKb));
    std::vector<std::string> tenSeconds = start;
    tenSeconds.back() = "600";
    std::printf("INFO rss_zephyra_after_10s_kb %ld\n", runOnce(tenSeconds, env).maxRssKb);

    const long frames = 600000;  // 10000 game seconds
    // A game that runs: crates drop until the board is full, and its kites pay all along.
    Sample headless = median({zephyra, "--headless", "--save-dir", save, "--skip-tutorials",
                              "--seed", "1", "--now", "2026-12-22 10:00:00", "--frames",
                              std::to_string(frames)},
                             {cacheEnv}, 3);
    std::printf("RATIO headless_speed %.1f\n", (frames / 60.0) / headless.seconds);
    fs::remove_all(save);

    // A full board: 40 kites paying every 2.5 s, 16 payouts a second, for an hour.
    const std::string board = save + "-board";
    {
        std::string error;
        auto store = records::SqliteSaveStore::open(board, nullptr, &error);
        if (!store) {
            std::fprintf(stderr, "bench_app: %s\n", error.c_str());
            return 1;
        }
        store->writeInt("maxGridSlotsPlayer", 40);
        store->writeInt("highestUnitUnlockedPlayer", 5);
        for (int i = 1; i <= 40; ++i) {
            store->writeInt("slotTypeSlot" + std::to_string(i), 1);
            store->writeInt("slotUnitIDSlot" + std::to_string(i), 5);
        }
    }
    Sample hour = runOnce({zephyra, "--headless", "--save-dir", board, "--skip-tutorials", "--seed",
                           "1", "--now", "2026-12-22 10:00:00", "--frames", "216000"},
                          {cacheEnv});
    const double mb = static_cast<double>(hour.blocksWritten) * 512.0 / 1e6;
    std::printf("INFO save_bytes_per_game_hour %ld\n", hour.blocksWritten * 512);
    std::printf("RATIO save_mb_per_game_hour %.3f\n", mb);
    fs::remove_all(board);
    return 0;
}
