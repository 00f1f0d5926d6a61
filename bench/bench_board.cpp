// One frame of a full board: 40 cells of kites, a kite being dragged, everything updating and
// the coins per second read as the display reads it. Compared with the budget of a 120 Hz frame.
#include <benchmark/benchmark.h>

#include "RecordingReporter.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "app/GameSession.h"
#include "board/GridManager.h"
#include "records/GameRecords.h"

namespace {

void BM_FullBoardFrame(benchmark::State& state) {
    // The real save, as the game runs it.
    char tmpl[] = "/tmp/zephyra-bench-board-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    app::GameSession::Config c;
    c.saveDir = tmpl;
    c.skipTutorials = true;
    c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
    std::string why;
    auto session = app::GameSession::create(c, &why);
    if (!session) {
        state.SkipWithError(why.c_str());
        return;
    }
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
    session.reset();
    std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_FullBoardFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::fflush(stdout);
    std::printf("RATIO frame_full_board_vs_budget %.4f\n", rep.time("BM_FullBoardFrame") / 1000.0 / 8333.0);
    return 0;
}
