#include "economy/Coin2XManager.h"

#include "engine/Scene.h"

namespace Zephyra {

void Coin2XManager::awake() {
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void Coin2XManager::onDestroy() {
    instance.release(this);
}

}  // namespace Zephyra
