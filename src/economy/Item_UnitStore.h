#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "records/Unit.h"

namespace Zephyra {

// One row of the unit store: a kite kind with its picture, name and price and the button that
// buys it for coins. A kite the player has not reached yet shows a placeholder and "????". The
// one row the store marks (canBuyFromVideo) also offers its kite for a video.
class Item_UnitStore final : public engine::Component {
  public:
    // Faces of the buy button: [0] while the player can afford the kite, [2] while not.
    static constexpr size_t kAffordableSprite = 0;
    static constexpr size_t kUnaffordableSprite = 2;

    Unit* unit = nullptr;  // a record of the session's catalogue: it outlives the scene
    engine::Handle<engine::Image> item_Image;
    engine::Handle<engine::GameObject> default_Image;  // the placeholder of a locked kite
    engine::Handle<engine::Text> itemName_Text;
    engine::Handle<engine::Text> price_Text;
    engine::Handle<engine::Text> itemIncome_Text;  // what one such kite earns a second
    engine::Handle<engine::GameObject> locked_Button;
    engine::Handle<engine::Button> buy_Button;
    // The price on the buy button while the player cannot afford the kite.
    engine::Handle<engine::Text> buyText;
    std::vector<std::string> buySprites;
    engine::Handle<engine::GameObject> Coin, Price;
    // The row's video button ("FreeItem_Unit"), shown only on the marked row.
    engine::Handle<engine::GameObject> videoButton;
    // The sprite of the row's kite; set by the store from its storeItemSprites.
    std::string itemSprite;
    bool canBuyFromVideo = false;

    // Shows the row's current state: picture, name, price and buttons for an unlocked kite,
    // the placeholder for a locked one.
    void SetNameAndImage();
    // Buys the kite for coins: refused with the refusal sound when the player has too few, and
    // with "NOT ENOUGH SPACE!" before anything is charged when the board is full.
    // True when the kite was bought.
    bool BuyItem_Unit();
    // Offers the kite for a video; the crate comes once the video has been watched.
    void FreeItem_Unit();

    void awake() override;
    void update(float dt) override;

  private:
    bool shownOnce_ = false;
    int affordable_ = -1;  // the face last shown: -1 none yet, 0 not affordable, 1 affordable
    float shownPrice_ = -1;
};

}  // namespace Zephyra
