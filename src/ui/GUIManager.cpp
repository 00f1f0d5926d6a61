#include "ui/GUIManager.h"

#include <cstdio>
#include <string>

#include "engine/Scene.h"
#include "ui/CloudSaveScreens.h"
#include "ui/Screen.h"
#include "ui/Script_ItemInfo.h"

namespace Quorvane::UI {

Screen* GUIManager::screenOf(const engine::GameObject* panel) {
    return panel ? panel->getComponent<Screen>() : nullptr;
}

void GUIManager::awake() {
    if (!Instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    panels.clear();
    // Each root is a canvas; its direct children that carry a Screen are the panels.
    for (engine::GameObject* canvas : scene().roots())
        for (engine::GameObject* child : canvas->children())
            if (screenOf(child)) panels.emplace_back(child);
}

void GUIManager::start() {
    StartGUI();
    isExitingNow = false;
    startRoutine(KiteShineManage());
}

void GUIManager::onDestroy() {
    Instance.release(this);
}

engine::GameObject* GUIManager::panelOf(ScreenName name) const {
    for (const auto& h : panels)
        if (Screen* s = screenOf(h.get()); s && s->screenName == name) return h.get();
    return nullptr;
}

engine::GameObject* GUIManager::CURRENTPANEL() const {
    return navPanel.empty() ? nullptr : navPanel.back().get();
}

ScreenName GUIManager::CURRENTSCREENNAME() const {
    Screen* s = screenOf(CURRENTPANEL());
    return s ? s->screenName : defaultScreenName;
}

bool GUIManager::IsOpen(ScreenName screenName) const {
    for (const auto& h : navPanel)
        if (Screen* s = screenOf(h.get()); s && s->screenName == screenName) return true;
    return false;
}

void GUIManager::showCurrentPanel() {
    if (engine::GameObject* p = CURRENTPANEL()) p->setActive(true);
}

void GUIManager::hideCurrentPanel() {
    if (engine::GameObject* p = CURRENTPANEL()) p->setActive(false);
}

void GUIManager::clearStack() {
    waiting.clear();
    while (!navPanel.empty()) {
        hideCurrentPanel();
        navPanel.pop_back();
    }
}

void GUIManager::StartGUI() {
    navPanel.clear();
    waiting.clear();
    for (const auto& h : panels)
        if (Screen* s = screenOf(h.get()); s && s->firstScreen) {
            navPanel.push_back(h);
            if (s->screenName != defaultScreenName)
                if (engine::GameObject* d = panelOf(defaultScreenName)) navPanel.emplace_back(d);
            break;
        }
    // Every panel but the top ends up hidden. The top is not switched off and on again on the
    // way, so the routines its objects started in their own start() keep running.
    engine::GameObject* top = CURRENTPANEL();
    for (const auto& h : panels)
        if (engine::GameObject* p = h.get(); p && p != top) p->setActive(false);
    showCurrentPanel();
}

void GUIManager::OpenScreenExplicitly(ScreenName screenName, OnOpen onOpen) {
    engine::GameObject* found = panelOf(screenName);
    if (!found) {
        std::fprintf(stderr, "zephyra: no panel for the screen \"%s\"\n",
                     std::string(screenNameText(screenName)).c_str());
        return;
    }
    if (navPanel.empty()) return;
    engine::GameObject* top = CURRENTPANEL();
    if (top && top->name() == found->name()) {  // already the current screen: refilled
        if (onOpen) onOpen(top);
        return;
    }
    Screen* s = screenOf(found);
    if (!s->fullScreen && s->waitsItsTurn && dialogShowing()) {
        if (IsOpen(screenName)) {  // open beneath the current dialog already: refilled there
            if (onOpen) onOpen(found);
            return;
        }
        for (Waiting& w : waiting)
            if (w.panel.get() == found) {
                if (onOpen) w.onOpen = std::move(onOpen);
                return;
            }
        waiting.push_back({engine::Handle<engine::GameObject>(found), std::move(onOpen)});
        return;
    }
    OpenScreen(found);
    if (onOpen) onOpen(found);
}

bool GUIManager::dialogShowing() const {
    if (navPanel.size() < 2) return false;
    Screen* s = screenOf(CURRENTPANEL());
    return s && !s->fullScreen;
}

void GUIManager::openNextWaiting() {
    while (!waiting.empty() && !dialogShowing()) {
        Waiting next = std::move(waiting.front());
        waiting.erase(waiting.begin());
        engine::GameObject* panel = next.panel.get();
        if (!panel) continue;
        OpenScreen(panel);
        if (next.onOpen) next.onOpen(panel);
    }
}

void GUIManager::OpenScreen(engine::GameObject* screenToOpen) {
    Screen* s = screenOf(screenToOpen);
    if (!s) return;
    engine::GameObject* panel = panelOf(s->screenName);
    if (!panel) return;
    if (s->fullScreen) hideCurrentPanel();
    navPanel.emplace_back(panel);
    raiseAmongPanels(panel);
    showCurrentPanel();
    startRoutine(setAnyPanelLater());
}

void GUIManager::raiseAmongPanels(engine::GameObject* panel) {
    // The current screen draws (and takes the pointer) above every other panel: a panel opened
    // over another one, such as the level-up dialog over the store, or after the new-kite
    // dialog, must not open beneath it. What stands beside the stack (the information popup,
    // the quit dialog) stays above all panels.
    engine::GameObject* parent = panel->parent();
    if (!parent) return;
    int after = 0, i = 0;  // counted without `panel`: just past the last other panel
    for (engine::GameObject* c : parent->children()) {
        if (c == panel) continue;
        ++i;
        if (screenOf(c)) after = i;
    }
    panel->setSiblingIndex(after);
}

void GUIManager::Back() {
    // Only the stack decides: AnyPanel turns true a moment after an open, and a button that
    // closes its dialog in that moment (a quick COLLECT) must still close it. The back key
    // waits for AnyPanel on its own path.
    if (navPanel.size() < 2) return;  // the bottom panel stays
    hideCurrentPanel();
    navPanel.pop_back();
    startRoutine(clearAnyPanelLater());
    showCurrentPanel();
    // Opened now, in the same frame: the stack never stands empty of dialogs for a moment in
    // which the back key would ask to quit over the dialog about to come.
    openNextWaiting();
}

engine::Routine GUIManager::setAnyPanelLater() {
    co_await engine::wait(kFlagDelay);
    AnyPanel = true;
}

engine::Routine GUIManager::clearAnyPanelLater() {
    co_await engine::wait(kFlagDelay);
    // A running tutorial holds the flag itself, also over the dialogs closed meanwhile.
    if (navPanel.size() <= 1 && !pTutorial) AnyPanel = false;
}

engine::Routine GUIManager::setQPanelLater(bool value) {
    co_await engine::wait(kFlagDelay);
    qPanel = value;
}

void GUIManager::update(float) {
    // The cloud save's page and dialog lie over the screens without being on their stack.
    if (scene().backKeyPressed())
        if (Zephyra::CloudSaveScreens* cloud = Zephyra::CloudSaveScreens::instance.get();
            cloud && cloud->TakeBackKey())
            return;
    // Each test asks afresh; ShowPanel in the first leaves qPanel false, so the second cannot
    // close the dialog in the same frame.
    if (scene().backKeyPressed() && !isExitingNow && !qPanel && !AnyPanel) ShowPanel();
    if (scene().backKeyPressed() && isExitingNow && qPanel && !AnyPanel) ExitNo();
    if (AnyPanel && !pTutorial && scene().backKeyPressed()) Back();
}

void GUIManager::ShowPanel() {
    isExitingNow = true;
    if (engine::GameObject* o = OutPanel.get()) o->setActive(true);
    startRoutine(setQPanelLater(true));
}

void GUIManager::ExitYes() {
    if (!isExitingNow) return;
    if (services().quit) services().quit();
}

void GUIManager::ExitNo() {
    if (!isExitingNow) return;
    isExitingNow = false;
    if (engine::GameObject* o = OutPanel.get()) o->setActive(false);
    startRoutine(setQPanelLater(false));
}

void GUIManager::ShowItemInformation(Zephyra::Unit* p_unit, engine::Vec2 p_pos) {
    engine::GameObject* popup = itemInformationScreen.get();
    if (!popup || !p_unit) return;
    if (auto* info = popup->getComponent<Zephyra::Script_ItemInfo>())
        info->SetInformation(p_unit, p_pos);
    popup->setActive(true);
}

void GUIManager::HideItemInformation() {
    if (engine::GameObject* popup = itemInformationScreen.get()) popup->setActive(false);
}

void GUIManager::ClearPref() {
    if (services().store) services().store->deleteAll();
}

engine::Routine GUIManager::KiteShineManage() {
    // One cycle: the band crosses in 20 steps of 0.05 s, then rests off the picture for 2 s.
    while (true) {
        co_await engine::wait(0.05);
        for (int k = 0; k < 20; ++k) {
            if (kMaterial) kMaterial->setFloat(kShineLocation, static_cast<float>(k) * 0.05f);
            co_await engine::wait(0.05);
        }
        if (kMaterial) kMaterial->setFloat(kShineLocation, 1);
        co_await engine::wait(2);
    }
}

}  // namespace Quorvane::UI
