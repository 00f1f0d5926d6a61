// One counted event (a merge, a tap on the crate button) with all seven achievement sets: the
// counter written and two counting passes over the sets read from the real save store, as on a
// player above level 1. Compared with the budget of a 120 Hz frame. The counting pass alone
// (reads only) is shown beside it.
#include <benchmark/benchmark.h>

#include "RecordingReporter.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "BenchSession.h"
#include "app/GameSession.h"
#include "progression/AchievementsManager.h"
#include "records/GameRecords.h"

namespace {

// Runs `body` on the manager of a game on level 2 whose save is a real SQLite file.
void onLevelTwo(benchmark::State& state,
                const std::function<void(Zephyra::AchievementsManager&)>& body) {
    BenchGame game(state, "achievements");
    std::unique_ptr<app::GameSession>& session = game.session;
    if (!session) return;
    session->restartScene([&] { session->records()->gameData().setCurrentPlayerLevelIndex(1); });
    for (int i = 0; i < 60; ++i) session->step();  // past the list's first build
    auto* m = Zephyra::AchievementsManager::instance.get();
    if (m && m->achievementSets.size() == 7) {
        for (auto _ : state) body(*m);
    } else {
        state.SkipWithError("no achievements manager with seven sets");
    }
}

void BM_AchievementEvent(benchmark::State& state) {
    onLevelTwo(state, [](Zephyra::AchievementsManager& m) {
        m.IncrementAchievementEvent(Zephyra::AchievementType::MERGE);
    });
}
BENCHMARK(BM_AchievementEvent);

void BM_AchievementCountingPass(benchmark::State& state) {
    onLevelTwo(state, [](Zephyra::AchievementsManager& m) {
        benchmark::DoNotOptimize(m.GetRewardsAvailable());
    });
}
BENCHMARK(BM_AchievementCountingPass);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::fflush(stdout);
    std::printf("RATIO achievement_event_vs_budget %.6f\n",
                rep.time("BM_AchievementEvent") / 1000.0 / 8333.0);
    std::printf("INFO achievement_counting_pass_us %.3f\n",
                rep.time("BM_AchievementCountingPass") / 1000.0);
    return 0;
}
