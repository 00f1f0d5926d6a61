#include "ui/Script_LandFillTut.h"

#include "engine/Scene.h"
#include "progression/LevelManager.h"
#include "ui/GUIManager.h"

namespace Zephyra {

void Script_LandFillTut::onEnable() {
    engine::SaveStore* store = services().store;
    if (!store || !store->hasKey(LevelManager::kAutoFillTutorialShown)) return;
    startRoutine(closeSelf());
}

engine::Routine Script_LandFillTut::closeSelf() {
    // The screen manager is still opening this screen: it closes once that is done.
    co_await engine::nextFrame();
    auto* gui = Quorvane::UI::GUIManager::Instance.get();
    if (gui && gui->CURRENTPANEL() == gameObject()) gui->Back();
}

}  // namespace Zephyra
