#include "ui/TutorialManager.h"

#include "services/QVUtilities.h"

#include <algorithm>

#include "board/GridManager.h"
#include "board/PosTempGridSlot.h"
#include "crates/Box.h"
#include "crates/BoxManager.h"
#include "engine/Scene.h"
#include "records/DataProvider.h"
#include "ui/GUIManager.h"
#include "ui/TutorialFlags.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

bool TutorialManager::TUT_1_COMPLETE() const {
    return services().store && TutorialFlags::TUT_1_COMPLETE(*services().store);
}

bool TutorialManager::TUT_2_COMPLETE() const {
    return services().store && TutorialFlags::TUT_2_COMPLETE(*services().store);
}

bool TutorialManager::TUTCompleted() const {
    return TUT_1_COMPLETE() && TUT_2_COMPLETE();
}

void TutorialManager::setTUT_1_COMPLETE(bool on) {
    if (services().store) TutorialFlags::set(*services().store, TutorialFlags::kTut1, on);
}

void TutorialManager::setTUT_2_COMPLETE(bool on) {
    if (services().store) TutorialFlags::set(*services().store, TutorialFlags::kTut2, on);
}

void TutorialManager::awake() {
    if (!instance.claim(this)) {
        scene().destroy(gameObject());
        return;
    }
    // A first tutorial that has not been finished begins a new game, also after a run that was
    // left in the middle of it. The erase comes as the manager wakes, before any other part of
    // the scene starts and reads what the old run left (time away, timers, counters).
    if (!TUT_1_COMPLETE())
        if (DataProvider* data = DataProvider::instance.get()) {
            data->ResetData();
            resetDone_ = true;
        }
}

void TutorialManager::onDestroy() {
    instance.release(this);
}

void TutorialManager::start() {
    for (const auto& p : Tut1_Panel) showPanel(p, false);
    for (const auto& p : Tut2_Panel) showPanel(p, false);
    if (engine::GameObject* hint = newUnitHint.get()) hint->setActive(false);
    Tut1_Part.assign(std::max(Tut1_Part.size(), Tut1_Panel.size()), false);
    Tut2_Part.assign(std::max(Tut2_Part.size(), Tut2_Panel.size()), false);
    if (!TUTCompleted()) StartTUT_1();
    if (engine::GameObject* b = storeButton.get()) b->setActive(TUT_2_COMPLETE());
}

void TutorialManager::StartTUT_1() {
    if (TUT_1_COMPLETE()) {
        StartTUT_2();
        return;
    }
    if (!resetDone_)
        if (DataProvider* data = DataProvider::instance.get()) data->ResetData();
    resetDone_ = true;
    layNewBoard();
    startRoutine(TUT_1_Routine());
}

void TutorialManager::StartTUT_2() {
    if (!TUT_2_COMPLETE()) startRoutine(TUT_2_Routine());
}

void TutorialManager::layNewBoard() {
    // The cells leave their records alone until tutorial 1 is done; the new game's kites are
    // placed here, from each record's starting content.
    GridManager* grid = GridManager::instance.get();
    if (!grid) return;
    const int open = std::min<int>(grid->maxGridSlots(), static_cast<int>(grid->gridSlots.size()));
    for (int i = 0; i < open; ++i)
        if (Slot* s = grid->gridSlots[static_cast<size_t>(i)].get()) s->LoadCurrentSlotData();
}

void TutorialManager::showPanel(const engine::Handle<engine::GameObject>& panel, bool on) {
    if (engine::GameObject* p = panel.get()) p->setActive(on);
    // A step points with its own hand: the crate button's hint steps aside (it would stand
    // still while game time is held).
    if (on)
        if (BoxManager* boxes = BoxManager::instance.get())
            if (engine::GameObject* hand = boxes->boxTapHand.get()) hand->setActive(false);
}

void TutorialManager::setHold(bool on) {
    holding_ = on;
    GUIManager* gui = GUIManager::Instance.get();
    if (!gui) return;
    gui->pTutorial = on;
    // Let go, the flag tells the truth again: a dialog still open keeps the back key on it
    // instead of offering to quit over it.
    gui->AnyPanel = on || gui->navPanel.size() > 1;
}

void TutorialManager::setTimeScale(float s) {
    scene().time().timeScale = s;
}

void TutorialManager::aimCrateOverlay() {
    PosTempGridSlot* overlay = crateOverlay.get();
    GridManager* grid = GridManager::instance.get();
    if (!overlay || !grid) return;
    // The crate the crate button dropped; failing that, a free cell, where the overlay lays a
    // crate of its own.
    engine::GameObject* freeCell = nullptr;
    for (const auto& h : grid->slots) {
        Slot* s = h.get();
        if (!s) continue;
        engine::GameObject* item = s->item();
        if (item && item->getComponent<Box>()) {
            overlay->targetSlot = s->gameObject();
            return;
        }
        if (!item && !freeCell) freeCell = s->gameObject();
    }
    if (freeCell) overlay->targetSlot = freeCell;
}

void TutorialManager::CompleteTask_TUT1() {
    setTimeScale(1);
    if (TUT1_PID >= 0 && static_cast<size_t>(TUT1_PID) < Tut1_Part.size())
        Tut1_Part[static_cast<size_t>(TUT1_PID)] = true;
}

void TutorialManager::CompleteTask_TUT2() {
    setTimeScale(1);
    if (TUT2_PID >= 0 && static_cast<size_t>(TUT2_PID) < Tut2_Part.size())
        Tut2_Part[static_cast<size_t>(TUT2_PID)] = true;
    if (engine::GameObject* b = storeButton.get()) b->setActive(true);
}

void TutorialManager::CloseNewUnitDLG() {
    if (!TUT_1_COMPLETE()) newUnitDLGClosed = true;
}

float TutorialManager::tut2CoinsNeeded() const {
    return std::max(kTut2Coins, tut2PurchasePrice ? tut2PurchasePrice() : 0.0f);
}

engine::Routine TutorialManager::TUT_1_Routine() {
    setHold(true);
    TUT_1_Inprogress = true;
    TUT1_PID = 0;
    if (engine::GameObject* b = BottomUI.get()) b->setActive(false);
    auto done = [this] {
        return static_cast<size_t>(TUT1_PID) < Tut1_Part.size() &&
               Tut1_Part[static_cast<size_t>(TUT1_PID)];
    };
    // The start's logo has its moment first: the first step is not drawn under it.
    co_await engine::until([this] {
        engine::GameObject* logo = gameLogoAnimation.get();
        return !logo || !logo->activeInHierarchy();
    });
    for (size_t i = 0; i + 1 < Tut1_Panel.size(); ++i) {
        aimCrateOverlay();  // only its own panel shows the overlay
        showPanel(Tut1_Panel[static_cast<size_t>(TUT1_PID)], true);
        co_await engine::until(done);
        showPanel(Tut1_Panel[static_cast<size_t>(TUT1_PID)], false);
        ++TUT1_PID;
    }
    if (engine::GameObject* b = BottomUI.get()) b->setActive(true);
    if (BoxManager* boxes = BoxManager::instance.get()) boxes->FreeSlotCheck();
    if (engine::GameObject* hint = newUnitHint.get()) hint->setActive(true);
    co_await engine::until([this] { return newUnitDLGClosed; });
    if (engine::GameObject* hint = newUnitHint.get()) hint->setActive(false);

    setTUT_1_COMPLETE(true);
    Quorvane::QVUtilities::Event("Tutorial1Completed");
    if (static_cast<size_t>(TUT1_PID) < Tut1_Panel.size()) {
        showPanel(Tut1_Panel[static_cast<size_t>(TUT1_PID)], true);
        if (engine::GameObject* logo = gameLogoAnimation.get()) logo->setActive(false);
        setTimeScale(0);
        co_await engine::until(done);
        showPanel(Tut1_Panel[static_cast<size_t>(TUT1_PID)], false);
    }
    startRoutine(RequestNotificationsPermissions());
    TUT_1_Inprogress = false;
    setHold(false);
    startRoutine(TUT_2_Routine());
}

bool TutorialManager::tut2CanBegin() const {
    GameData* g = DataProvider::CurrentGameData();
    GridManager* grid = GridManager::instance.get();
    GUIManager* gui = GUIManager::Instance.get();
    return g && g->playerCoins() >= tut2CoinsNeeded() && grid && grid->hasFreeSlot() && gui &&
           gui->CURRENTSCREENNAME() == ScreenName::MainMenu;
}

void TutorialManager::AbandonTask_TUT2() {
    if (TUT_2_Inprogress) tut2Abandoned_ = true;
}

engine::Routine TutorialManager::TUT_2_Routine() {
    // The wait for the coins can last a good while of ordinary play: the back key keeps working
    // (dialogs, the quit question) until the tutorial's own panels take the screen. The three
    // conditions are tested together: crates may fill the board while another page is up after
    // the coins came, and a buy step over a full board could only be refused.
    TUT_2_Inprogress = true;
    for (;;) {
        co_await engine::until([this] { return tut2CanBegin(); });
        TUT2_PID = 0;
        Tut2_Part.assign(std::max(Tut2_Part.size(), Tut2_Panel.size()), false);
        tut2Abandoned_ = false;
        auto done = [this] {
            return tut2Abandoned_ || (static_cast<size_t>(TUT2_PID) < Tut2_Part.size() &&
                                      Tut2_Part[static_cast<size_t>(TUT2_PID)]);
        };
        setHold(true);
        bool finished = true;
        for (size_t i = 0; i < Tut2_Panel.size(); ++i) {
            const size_t at = static_cast<size_t>(TUT2_PID);
            if (at < Tut2_Ready.size() && Tut2_Ready[at] && !Tut2_Ready[at]()) {
                finished = false;
                break;
            }
            showPanel(Tut2_Panel[at], true);
            setTimeScale(0);
            co_await engine::until(done);
            showPanel(Tut2_Panel[at], false);
            if (tut2Abandoned_) {
                finished = false;
                break;
            }
            ++TUT2_PID;
        }
        if (finished) break;
        setTimeScale(1);
        setHold(false);
    }
    setTUT_2_COMPLETE(true);
    Quorvane::QVUtilities::Event("Tutorial2Completed");
    TUT_2_Inprogress = false;
    setHold(false);
}

engine::Routine TutorialManager::RequestNotificationsPermissions() {
    // The desktop asks nothing before a notification is shown; the wait keeps the moment where
    // a platform that asks would do so.
    co_await engine::wait(kNotificationsWait);
}

}  // namespace Zephyra
