/*
 * Moves the list back first and reads the target's position afterwards, since the target sits in
 * that list and moves with it.
 */
#include "board/ResetStoreGridPosition.h"

namespace Zephyra {

void ResetStoreGridPosition::onEnable() {
    if (engine::GameObject* grid = storeGrid.get()) grid->rect().setLocalPosition({0, 0});
    engine::GameObject* pointer = tutorialObject.get();
    engine::GameObject* target = targetObject.get();
    if (pointer && target) pointer->rect().setPosition(target->rect().position());
}

}  // namespace Zephyra
