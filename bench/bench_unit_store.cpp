// The unit store must open and scroll without stalling a frame: the slowest game step while
// the store with all 45 kites unlocked is opened for the first time in a scene, scrolled by
// wheel and by drag to its end and back, and closed, against the budget of a 120 Hz frame.
// Each step of the sequence takes its median over the runs, so a moment of a busy machine does
// not pass for a slow frame; the slowest of those medians is the figure.
#include <benchmark/benchmark.h>

#include "RecordingReporter.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "records/GameRecords.h"

namespace {

double gSlowestUs = -1;

void BM_StoreOpenAndScroll(benchmark::State& state) {
    BenchGame game(state, "store");
    std::unique_ptr<app::GameSession>& session = game.session;
    if (!session) return;
    // A late game: every kite reached, coins for any of them, a board with room. The scene is
    // built afresh for each run, so every run opens the store for the first time.
    auto lateGame = [&] {
        session->restartScene([&] {
            auto* r = session->records();
            for (Zephyra::Unit& u : r->units()) u.setStatus(Zephyra::UnitStatus::unlocked);
            r->gameData().setHighestUnitUnlocked(44);
            r->gameData().setPlayerCoins(1e30f);
            r->gameData().setCurrentPlayerLevelIndex(20);
        });
        session->step();
    };
    std::vector<std::vector<double>> perStep;  // [step of the sequence][run]
    for (auto _ : state) {
        state.PauseTiming();
        lateGame();
        state.ResumeTiming();
        engine::Scene& scene = session->scene();
        const engine::Vec2 button = scene.find("storeButton")->rect().canvasCenter();
        const engine::Vec2 mid{540, 1100};
        size_t k = 0;
        auto timed = [&] {
            auto t0 = std::chrono::steady_clock::now();
            session->step();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (perStep.size() <= k) perStep.emplace_back();
            perStep[k++].push_back(us);
        };
        scene.pointerDown(button);
        timed();
        scene.pointerUp(button);
        timed();  // the store opens: 45 rows come up
        for (int i = 0; i < 60; ++i) {
            scene.pointerScroll(mid, {0, -2});
            timed();
        }
        scene.pointerDown(mid);
        timed();
        for (int j = 1; j <= 60; ++j) {
            scene.pointerMove(mid + engine::Vec2{0, 12.0f * j});
            timed();
        }
        scene.pointerUp(mid + engine::Vec2{0, 720});
        timed();
        for (int i = 0; i < 30; ++i) timed();  // the fling runs out
        scene.backKey();
        for (int i = 0; i < 10; ++i) timed();  // closed again
    }
    double slowest = 0;
    for (std::vector<double>& runs : perStep) {
        std::sort(runs.begin(), runs.end());
        slowest = std::max(slowest, runs[runs.size() / 2]);
    }
    gSlowestUs = slowest;
    state.counters["slowest_us"] = slowest;
}
BENCHMARK(BM_StoreOpenAndScroll)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::fflush(stdout);
    std::printf("INFO store_open_slowest_frame_us %.1f\n", gSlowestUs);
    std::printf("RATIO store_open_frame_vs_budget %.4f\n",
                gSlowestUs < 0 ? -1.0 : gSlowestUs / 8333.0);
    return 0;
}
