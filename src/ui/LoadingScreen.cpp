/*
 * Shows the first picture at once, then lets a timed routine advance Counter and redraw.
 */
#include "ui/LoadingScreen.h"

namespace Zephyra {

void LoadingScreen::start() {
    Counter = 0;
    LImg = gameObject()->getComponent<engine::Image>();
    showFrame();
    startRoutine(Step());
}

void LoadingScreen::showFrame() {
    engine::Image* img = LImg.get();
    if (img && Counter >= 0 && static_cast<size_t>(Counter) < LoadingImg.size())
        img->sprite = LoadingImg[static_cast<size_t>(Counter)];
}

engine::Routine LoadingScreen::Step() {
    while (true) {
        co_await engine::wait(kFrameSeconds);
        // Counter 13 still moves on to 14; at 14 the routine ends, 1.4 s after start.
        if (Counter > kLastFrame - 1) co_return;
        ++Counter;
        showFrame();
    }
}

}  // namespace Zephyra
