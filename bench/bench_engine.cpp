// One frame of a busy scene: 500 objects with updating components, 100 waiting routines and
// 50 running tweens. Prints the microseconds of one frame.
#include <benchmark/benchmark.h>

#include "RecordingReporter.h"

#include <cstdio>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void update(float dt) override { angle += dt * 90; }
};

struct Waiter : engine::Component {
    // Never returns: each wake goes straight into another wait, so the routine stays pending for
    // the whole run.
    engine::Routine loop() {
        while (true) co_await engine::wait(1000.0);
    }
    void start() override { startRoutine(loop()); }
};

void BM_Frame(benchmark::State& state) {
    engine::Services services;
    engine::Scene scene(services);
    engine::GameObject* root = scene.createObject("Canvas");
    for (int i = 0; i < 500; ++i) {
        // The first 50 objects hang from the root and must exist before the rest look them up: 50
        // goes under child 0, 499 under child 49, nine to each.
        engine::GameObject* parent = i < 50 ? root : scene.roots()[0]->child(static_cast<size_t>(i % 50));
        engine::GameObject* o = scene.createObject("Obj " + std::to_string(i), parent);
        o->addComponent<engine::Image>("kite/1");
        o->addComponent<Spinner>();
        if (i < 100) o->addComponent<Waiter>();
        if (i < 50) {
            auto* t = o->addComponent<engine::TweenScale>();
            t->from = {1, 1};
            t->to = {1.2f, 1.2f};
            t->duration = 1;
            // Keeps the tween going back and forth; a one-way tween would end after about 60 steps
            // and later frames would cost less.
            t->style = engine::Tween::Style::PingPong;
        }
    }
    // One untimed step keeps first-frame work out of the measurement.
    scene.step(1.0f / 60);
    for (auto _ : state) scene.step(1.0f / 60);
}
BENCHMARK(BM_Frame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::fflush(stdout);
    // Nanoseconds to microseconds: 25000 prints as 25.00. If a filter left BM_Frame out, time()
    // gives -1 and this prints -0.00.
    std::printf("INFO frame_500_objects_100_routines_50_tweens_us %.2f\n", rep.time("BM_Frame") / 1000.0);
    return 0;
}
