#include "progression/Script_AchievementUnlocked.h"

#include <vector>

#include "engine/Tween.h"
#include "ui/GUIManager.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

// Restarts the object's tweens, last one first: each restart shows its start value at once, and
// the first tween (the one that plays first) must be the one shown.
void replay(engine::GameObject* o) {
    if (!o) return;
    std::vector<engine::Tween*> tweens;
    for (const auto& c : o->components())
        if (auto* t = dynamic_cast<engine::Tween*>(c.get())) tweens.push_back(t);
    for (auto it = tweens.rbegin(); it != tweens.rend(); ++it) (*it)->playForward();
}

}  // namespace

void Script_AchievementUnlocked::SetAchivementName(const std::string& name) {
    if (engine::Text* t = name_Text.get()) t->text = name;
}

void Script_AchievementUnlocked::onEnable() {
    replay(container.get());
    replay(overlay.get());
    startRoutine(CloseLater());
}

engine::Routine Script_AchievementUnlocked::CloseLater() {
    co_await engine::wait(kShowSeconds);
    auto onTop = [] {
        GUIManager* gui = GUIManager::Instance.get();
        return gui && gui->CURRENTSCREENNAME() == ScreenName::AchievementUnlocked;
    };
    // A dialog opened over the popup (the new-kite dialog after an unlock) leaves it on the
    // stack beneath, already faded out; it closes as soon as it is on top again instead of
    // staying there unseen, holding the back key.
    engine::Handle<engine::GameObject> self(gameObject());
    auto onStack = [self] {
        GUIManager* gui = GUIManager::Instance.get();
        if (!gui) return false;
        for (const auto& h : gui->navPanel)
            if (h.get() == self.get()) return true;
        return false;
    };
    if (!onTop() && onStack()) co_await engine::until([=] { return onTop() || !onStack(); });
    if (onTop()) GUIManager::Instance.get()->Back();
}

}  // namespace Zephyra
