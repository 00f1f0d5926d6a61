// start_with_backup_vs_start: a start of the game (the session made, its first step) on a save
// that passed its checks, which makes a backup with SQLite's backup API, against the same
// start with backups off; the median of 9 of each, taken in turns on the same played save.
// (The whole program's start, window and pictures included, is start_vs_bare_sdl's: about a
// hundred times this one, so this is the strict measure.)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "records/SaveBackups.h"

namespace {

double startSeconds(const std::string& dir, bool backups) {
    app::GameSession::Config c;
    c.saveDir = dir;
    c.seed = 3;
    c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
    c.skipTutorials = true;
    c.backups = backups;
    std::string why;
    auto t0 = std::chrono::steady_clock::now();
    auto session = app::GameSession::create(c, &why);
    if (!session) {
        std::fprintf(stderr, "bench_backup: %s\n", why.c_str());
        std::exit(1);
    }
    session->step();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The copy itself runs beside the game; the next start waits for it, untimed.
    if (backups && !session->waitForBackup()) {
        std::fprintf(stderr, "bench_backup: the start made no backup\n");
        std::exit(1);
    }
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    char pattern[] = "/tmp/zephyra-bench-backup-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    {
        // A played save: a full minute of crates and kites.
        app::GameSession::Config c;
        c.saveDir = dir;
        c.start = *engine::DateTime::parse("2026-12-22 09:00:00");
        c.skipTutorials = true;
        std::string why;
        auto session = app::GameSession::create(c, &why);
        if (!session) return 1;
        for (int i = 0; i < 60 * 90; ++i) session->step();
    }
    startSeconds(dir, false);  // warm the page cache and the process's allocations
    std::vector<double> with, without;
    for (int n = 0; n < 9; ++n) {
        with.push_back(startSeconds(dir, true));
        without.push_back(startSeconds(dir, false));
    }
    const size_t kept = records::SaveBackups(dir).list().size();
    std::printf("INFO start_with_backup_ms %.2f start_ms %.2f backups_kept %zu\n",
                median(with) * 1000, median(without) * 1000, kept);
    std::printf("RATIO start_with_backup_vs_start %.3f\n", median(with) / median(without));
    std::filesystem::remove_all(dir);
    return 0;
}
