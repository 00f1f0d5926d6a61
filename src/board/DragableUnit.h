#pragma once
#include "board/BoardItem.h"
#include "board/CoinPopUp.h"
#include "board/Slot.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Pointer.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "records/Unit.h"

namespace Quorvane::UI {
class MessagePanel;
}

namespace Zephyra {

// A kite on the board: shows its unit, pays coins on its own repeating timer, and is pressed,
// held, dragged and dropped by the player.
class DragableUnit final : public engine::Component,
                           public BoardItem,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler,
                           public engine::ICancelHandler {
  public:
    // One kite at a time can be in the player's hand.
    static inline engine::Handle<engine::GameObject> itemBeingDraged;
    static inline float itemDragedPerSecondReward = 0;

    // Seconds a still press takes to show the kite's information.
    static constexpr float kHoldSeconds = 0.35f;
    // The kite hangs this far below the pointer while dragged (canvas units).
    static constexpr float kHangBelow = 80;

    engine::Handle<CoinPopUp> coinPopUp;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<Slot> startSlot;
    engine::Handle<Slot> targetSlot;
    Unit* unit = nullptr;  // catalogue records live for the whole run
    engine::Handle<engine::TweenScale> unitUpdatedTween;
    bool draging = false;
    engine::Vec2 mousePos;
    bool pressedInPlace = false;
    float pressedInPlaceTime = 0;
    engine::Vec2 coinPopupScale{1, 1};

    engine::Image* image() const;
    Slot* currentSlot() const;

    void UpdateUnit();
    void StartReward();
    void RewardPlayer();
    void OnEndDragWorker();
    void HideInformation();
    void AdjustSize() override;
    bool isCrate() const override { return false; }

    void start() override;
    void update(float dt) override;
    void onDestroy() override;
    void onPointerDown(engine::PointerEvent& e) override;
    void onPointerUp(engine::PointerEvent& e) override;
    void onBeginDrag(engine::PointerEvent& e) override;
    void onDrag(engine::PointerEvent& e) override;
    void onEndDrag(engine::PointerEvent& e) override;
    // The back key while the kite is pressed or dragged: the kite goes home and the key does
    // nothing else (no quit dialog beneath the information popup, no delete question later).
    void onCancel(engine::PointerEvent& e) override;

  private:
    void Merge(Slot* target);
    // The delete question: the kite waits, lifted, for the player's answer.
    void AskToDelete();
    engine::Routine ReturnIfQuestionDropped(engine::Handle<Quorvane::UI::MessagePanel> dialog);
    // N of a cell named "GridSlot - (N)"; 0 for any other name.
    static int slotNumberOf(const Slot* s);
    void placeIn(Slot* s);
    engine::InvokeHandle reward_;
    bool rewardRunning_ = false;
};

}  // namespace Zephyra
