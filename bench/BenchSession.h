#pragma once
// The game as the benchmarks run it: a real SQLite save in a fresh temporary folder, both
// tutorials done, a fixed start time. `session` is null (the benchmark marked skipped) when it
// cannot start; the folder goes with the object.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameSession.h"

class BenchGame {
  public:
    BenchGame(benchmark::State& state, const char* name) {
        std::string tmpl = std::string("/tmp/zephyra-bench-") + name + "-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            state.SkipWithError("no temporary folder");
            return;
        }
        folder = tmpl;
        app::GameSession::Config c;
        c.saveDir = folder;
        c.skipTutorials = true;
        c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
        std::string why;
        session = app::GameSession::create(c, &why);
        if (!session) state.SkipWithError(why.c_str());
    }
    ~BenchGame() {
        session.reset();  // the save closes before its folder goes
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    std::string folder;
    std::unique_ptr<app::GameSession> session;
};
