// One frame of a full board: 40 cells of kites, a kite being dragged, everything updating and
// the coins per second read as the display reads it. And one frame of the main screen left
// alone, every panel built but closed: what a phone runs most of the time. Both compared with
// the budget of a 120 Hz frame.
#include <benchmark/benchmark.h>

#include "RecordingReporter.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "board/GridManager.h"
#include "records/GameRecords.h"

namespace {

void BM_FullBoardFrame(benchmark::State& state) {
    // The real save, as the game runs it.
    BenchGame game(state, "board");
    std::unique_ptr<app::GameSession>& session = game.session;
    if (!session) return;
    session->restartScene([&] {
        auto* r = session->records();
        auto slots = r->slots();
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i].setType(Zephyra::SlotType::Unit);
            slots[i].setUnit(&r->units()[i % 40]);
        }
        r->gameData().setMaxGridSlots(40);
    });
    session->step();
    engine::Scene& scene = session->scene();
    engine::Vec2 from = scene.find("GridSlot - (1)")->rect().canvasCenter();
    scene.pointerDown(from);
    session->step();
    float dy = 0;
    for (auto _ : state) {
        dy = dy > 600 ? 0 : dy + 15;
        scene.pointerMove(from + engine::Vec2{dy * 0.5f, dy});
        session->step();
        benchmark::DoNotOptimize(Zephyra::GridManager::instance->CoinsPerSec());
    }
}
BENCHMARK(BM_FullBoardFrame);

void BM_IdleMainFrame(benchmark::State& state) {
    BenchGame game(state, "idle");
    std::unique_ptr<app::GameSession>& session = game.session;
    if (!session) return;
    // Past the start's first frames: what is left is the screen the player looks at.
    for (int i = 0; i < 120; ++i) session->step();
    for (auto _ : state) session->step();
}
BENCHMARK(BM_IdleMainFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::fflush(stdout);
    std::printf("RATIO frame_full_board_vs_budget %.4f\n", rep.time("BM_FullBoardFrame") / 1000.0 / 8333.0);
    std::printf("RATIO frame_idle_main_vs_budget %.6f\n", rep.time("BM_IdleMainFrame") / 1000.0 / 8333.0);
    return 0;
}
