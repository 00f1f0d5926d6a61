/*
 * Spends, shows and refills the player's land fills. The count lives in the save store rather than
 * in a member, so TotalFills reads it afresh and showCount must run after each write. FillLand
 * spends one fill or, at zero, opens the offer screen, whose button leads to WatchVideoToFillLand
 * and from there to AddLandFills.
 */
#include "economy/LandFillManager.h"

#include <string>

#include "board/GridManager.h"
#include "crates/BoxManager.h"
#include "engine/Scene.h"
#include "progression/LevelManager.h"
#include "services/QVUtilities.h"
#include "ui/GUIManager.h"
#include "ui/MessagePanel.h"

namespace Zephyra {

using Quorvane::QVUtilities;
using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

// A second manager that fails to claim the slot removes itself.
void LandFillManager::awake() {
    if (!Instance.claim(this)) scene().destroy(this);
}

void LandFillManager::start() {
    showCount();
}

void LandFillManager::onDestroy() {
    Instance.release(this);
}

int LandFillManager::TotalFills() const {
    engine::SaveStore* s = services().store;
    // Until a count has been saved, or without a store, the player has defaultFills.
    return s ? s->readInt(kTotalFills, defaultFills) : defaultFills;
}

void LandFillManager::setTotalFills(int v) {
    if (engine::SaveStore* s = services().store) s->writeInt(kTotalFills, v);
}

void LandFillManager::showCount() {
    if (engine::Text* t = fillsText.get()) t->text = std::to_string(TotalFills());
}

void LandFillManager::FillLand() {
    GUIManager* gui = GUIManager::Instance.get();
    // With none left the method ends here, so the tutorial below is reached only by a tap made
    // with at least one fill.
    if (TotalFills() <= 0) {
        if (gui) gui->OpenScreenExplicitly(ScreenName::AutoLandFill);
        return;
    }
    GridManager* grid = GridManager::instance.get();
    if (grid && grid->hasFreeSlot()) {  // a full board spends nothing
        // Saved before showCount, which reads the store back: 3 fills become 2 and the label says
        // 2.
        setTotalFills(TotalFills() - 1);
        showCount();
        if (BoxManager* boxes = BoxManager::instance.get()) boxes->Button_TestSpawn();
        QVUtilities::Event("LandAutoFilled");
    }
    // The first tap explains what FILL does and how to get more (a full board too, where the
    // tap did nothing); it is marked shown as it opens, so it comes once.
    engine::SaveStore* store = services().store;
    // Without a store the showing could not be recorded and would repeat, so the tutorial needs
    // both.
    if (gui && store && !store->hasKey(LevelManager::kAutoFillTutorialShown)) {
        gui->OpenScreenExplicitly(ScreenName::LandFillTUT);
        store->writeInt(LevelManager::kAutoFillTutorialShown, 1);
    }
}

void LandFillManager::WatchVideoToFillLand() {
    // The manager may be destroyed while the video plays; the handle then yields null and the
    // reward is dropped.
    engine::Handle<LandFillManager> self(this);
    auto watched = [self] {
        LandFillManager* m = self.get();
        if (!m) return;
        m->AddLandFills(kVideoFills);
        QVUtilities::Event("VideoWatchedToGetLandFill");
        // The reward is on the button at once: the offer steps aside.
        if (GUIManager* gui = GUIManager::Instance.get())
            if (gui->CURRENTSCREENNAME() == ScreenName::AutoLandFill) gui->Back();
    };
    // Captures nothing, so it serves both as the hub's callback and as a direct call when there is
    // no hub.
    auto notAvailable = [] {
        if (GUIManager* gui = GUIManager::Instance.get()) {
            gui->OpenScreenExplicitly(ScreenName::MessagePanel);
            if (engine::GameObject* top = gui->CURRENTPANEL())
                if (auto* mp = top->getComponent<Quorvane::UI::MessagePanel>())
                    mp->ShowMessage("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!", "", nullptr,
                                    nullptr, false);
        }
        QVUtilities::Event("VideoNotAvailableLandFill");
    };
    if (QVUtilities* hub = QVUtilities::Instance.get())
        hub->ShowVideoAd(watched, notAvailable);
    else
        notAvailable();
}

void LandFillManager::AddLandFills(int fills) {
    // Adds to the saved count without an upper limit: 0 left plus a video's 10 gives 10.
    setTotalFills(TotalFills() + fills);
    showCount();
    QVUtilities::Event("AddedLandFills", "Amount", std::to_string(fills));
}

}  // namespace Zephyra
