#include "ui/GameManager.h"

namespace Zephyra {

bool GameManager::newUnitDialogClosed() {
    // Read from the tutorial manager once it exists.
    return false;
}

bool GameManager::secondTutorialInProgress() {
    // Read from the tutorial manager once it exists.
    return false;
}

void GameManager::start() {
    if (newUnitDialogClosed() || secondTutorialInProgress()) gameObject()->setActive(false);
    Timer = 0;
}

void GameManager::update(float dt) {
    if (!StopTimer && !secondTutorialInProgress()) {
        Timer += dt;
        if (Timer < kShowSeconds) return;
        StopTimer = true;
    }
    gameObject()->setActive(false);
}

}  // namespace Zephyra
