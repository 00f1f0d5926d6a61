/*
 * Adds up frame times in Timer and hides its own object once they reach kShowSeconds, or at the
 * first update that finds the second tutorial running.
 */
#include "ui/GameManager.h"

#include "ui/TutorialManager.h"

namespace Zephyra {

bool GameManager::newUnitDialogClosed() {
    TutorialManager* tut = TutorialManager::instance.get();
    return tut && tut->newUnitDLGClosed;
}

bool GameManager::secondTutorialInProgress() {
    TutorialManager* tut = TutorialManager::instance.get();
    return tut && tut->TUT_2_Inprogress;
}

void GameManager::start() {
    if (newUnitDialogClosed() || secondTutorialInProgress()) gameObject()->setActive(false);
    Timer = 0;
}

void GameManager::update(float dt) {
    if (!StopTimer && !secondTutorialInProgress()) {
        Timer += dt;
        // With frames of 0.5 s the sum first reaches 2.3 on the fifth update.
        if (Timer < kShowSeconds) return;
        StopTimer = true;
    }
    gameObject()->setActive(false);
}

}  // namespace Zephyra
