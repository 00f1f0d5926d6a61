#pragma once
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace Zephyra {

class PosTempGridSlot;

// The two first-play tutorials. The first runs on a freshly reset game: hint panels that each
// wait for the step they ask for (the crate button, opening a crate, a merge), then the wait for
// the first new-kite dialog, then a closing panel over a paused game. The second waits for
// enough coins, a free cell and the main screen, then walks the player through the unit store.
// Each is marked done in the store once; the game's actions report progress here.
class TutorialManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<TutorialManager> instance;
    // The second tutorial waits for at least this many coins.
    static constexpr float kTut2Coins = 1000;
    // The wait of RequestNotificationsPermissions.
    static constexpr double kNotificationsWait = 5;

    engine::Handle<engine::GameObject> BottomUI;  // hidden during the steps of tutorial 1
    // The panels of each tutorial, in order; the last of tutorial 1 is its closing panel.
    std::vector<engine::Handle<engine::GameObject>> Tut1_Panel;
    std::vector<bool> Tut1_Part;
    int TUT1_PID = 0;
    std::vector<engine::Handle<engine::GameObject>> Tut2_Panel;
    std::vector<bool> Tut2_Part;
    int TUT2_PID = 0;
    bool newUnitDLGClosed = false;
    bool TUT_1_Inprogress = false;
    // A tutorial panel holds the screen: the back key closes nothing (see setHold).
    bool holding() const { return holding_; }
    bool TUT_2_Inprogress = false;
    engine::Handle<engine::GameObject> gameLogoAnimation;
    engine::Handle<engine::GameObject> storeButton;

    // Scene data around the panels. The crate overlay of tutorial 1 is aimed at the crate the
    // crate button dropped each time its panel shows. The hint shown while the first new-kite
    // dialog is up (a hand on its button) is optional.
    engine::Handle<PosTempGridSlot> crateOverlay;
    engine::Handle<engine::GameObject> newUnitHint;
    // What tutorial 2's purchase costs (the kite its buy step points at); the coin wait also
    // waits for it, so the step never asks for a kite the player cannot pay for. Null or 0:
    // nothing beyond kTut2Coins.
    std::function<float()> tut2PurchasePrice;
    // Per panel of tutorial 2, what must still hold as it is about to show (its task can be
    // done); null or missing: nothing. A panel whose condition fails ends the run of panels and
    // the tutorial waits for its conditions again, from the first panel.
    std::vector<std::function<bool()>> Tut2_Ready;

    bool TUT_1_COMPLETE() const;
    bool TUT_2_COMPLETE() const;
    bool TUTCompleted() const;
    void setTUT_1_COMPLETE(bool on);
    void setTUT_2_COMPLETE(bool on);

    // Resumes game time and marks the current panel's task of tutorial 1 (2) done; the second
    // also shows the store button. Neither checks that its tutorial runs.
    void CompleteTask_TUT1();
    void CompleteTask_TUT2();
    // The current panel's task of tutorial 2 could not be done (the buy was refused): the panel
    // goes, game time runs again and the tutorial waits for its conditions from the start.
    void AbandonTask_TUT2();
    // Ends the new-kite step of tutorial 1 (nothing once tutorial 1 is complete).
    void CloseNewUnitDLG();

    // The coins tutorial 2 waits for: kTut2Coins, or its purchase's price when that is more.
    float tut2CoinsNeeded() const;

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void StartTUT_1();
    void StartTUT_2();
    engine::Routine TUT_1_Routine();
    engine::Routine TUT_2_Routine();
    engine::Routine RequestNotificationsPermissions();
    // Lays out the board of a new game: each open cell gets its starting content.
    void layNewBoard();
    void showPanel(const engine::Handle<engine::GameObject>& panel, bool on);
    void aimCrateOverlay();
    bool holding_ = false;
    void setHold(bool on);
    void setTimeScale(float s);
    bool resetDone_ = false;
    bool tut2Abandoned_ = false;
    // Coins for the purchase, a free cell and the main screen on top, all at once.
    bool tut2CanBegin() const;
};

}  // namespace Zephyra
