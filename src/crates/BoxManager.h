#pragma once
#include <functional>
#include <string>
#include <vector>

#include "board/Slot.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "records/RecordEnums.h"
#include "records/Unit.h"

namespace Zephyra {

class Box;

// The crate spawner: runs the crate countdown, drops a crate on a random free cell whenever it
// runs out, places the crates other features ask for, and drives the crate button (countdown
// bar, whole seconds, full-board notice). It saves nothing of its own: every crate it places is
// written to its cell's record.
class BoxManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<BoxManager> instance;
    // Builds a fresh crate (an object carrying a Box of the template's kind and level).
    using Prefab = std::function<engine::GameObject*(engine::Scene&, engine::GameObject* parent)>;

    // Position of a crate relative to the centre of its cell.
    engine::Vec2 offset{0, -10};
    float _boxSpawnInterval = 10;
    float _probabilityOFMystryBox = 0.2f;
    std::vector<Prefab> boxes;  // ordinary crates, by crate level
    float remainingTime = 10;
    bool startTimer = false;
    Prefab freeVideoBox, mystryBox, giftBox;
    engine::Handle<engine::GameObject> boxTapHand;
    engine::Handle<engine::Text> time_Text;  // its parent is the countdown group
    engine::Handle<engine::GameObject> BoxFrame;
    engine::Handle<engine::GameObject> fullText;
    engine::Handle<engine::Image> timebar_Image;
    std::vector<std::string> boxButton_Sprites;
    std::string KiteSprite;
    // Set by the unit store while it is open: the countdown holds still meanwhile.
    bool IsShopOpen = false;

    // Countdown length: the base interval over the shop's faster-crates factor.
    float boxSpawnInterval() const;
    // Chance that a dropped crate is a mystery crate, by player level; stored as it is read.
    float probabilityOFMystryBox();
    float probabilityOFNormalBox() { return 1 - probabilityOFMystryBox(); }
    bool CanUpgradeBox() const;

    void FreeSlotCheck();
    void CreateBox();
    void CreateBox_Button();
    // A random crate (mystery or ordinary of the current level) on `slot`.
    void SpawnBox(Slot* slot);
    // A crate of `type` rebuilt from the cell's saved record.
    void SpawnBox(Slot* slot, BoxType type);
    void CreateGiftBox();
    void CreateUnitBox(Unit* unit, bool freeFromVideo);
    void FillLand(int slotsToFill);
    void Button_TestSpawn();
    void UpgradeBox();
    void UpdateBoxSprite();

    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

  private:
    // Shows the crate button's pointing hand, unless a hand of the tutorial points there.
    void showTapHand();
    // The common steps of placing a crate; `holds` and `kind` override the template's.
    Box* place(const Prefab& prefab, Slot* slot, bool atOffset, Unit* holds = nullptr,
               const BoxType* kind = nullptr);
    const Prefab* ordinary(int level) const;
    // The countdown holds still before the first tutorial is done and while the store is open.
    bool frozen() const;
    bool fillOne();  // false: nothing could be placed
    void setFill(float v);
    int shownSeconds_ = -1;  // what time_Text shows (-1: nothing written yet)
};

}  // namespace Zephyra
