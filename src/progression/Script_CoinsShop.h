#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {

// The coin packs' page: each pack shows what it adds now, priced on the top kite.
class Script_CoinsShop final : public engine::Component {
  public:
    engine::Handle<engine::Text> text_label_instantCoinsAmount;
    engine::Handle<engine::Text> text_label_megaCoinsAmount;

    void UpdateCoinsShopUI();
    void Button_BuyInstantCoinsClicked();
    void Button_BuyMegaCoinsClicked();

    void onEnable() override;
};

}  // namespace Zephyra
