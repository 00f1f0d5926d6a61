#pragma once
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Tween.h"

namespace Zephyra {

class Unit;

// The small kite information popup shown while a kite is held still: name, income per second,
// store price ("LOCKED" above the best kite found, kNotSold for one the store does not offer)
// and picture, placed above the kite.
class Script_ItemInfo final : public engine::Component {
public:
    // How far above the kite the information panel sits (canvas units; the canvas is y-down,
    // so "above" is a smaller y).
    static constexpr float kAboveKite = 250;
    static constexpr const char* kNotSold = "NOT SOLD";

    engine::Handle<engine::Text> text_label_itemName;
    engine::Handle<engine::Text> text_label_coinsPerSecond;
    engine::Handle<engine::Text> text_label_storePrice;
    engine::Handle<engine::Image> image_item;
    engine::Handle<engine::GameObject> informationPanel;
    engine::Handle<engine::TweenAlpha> tweenAlpha;
    engine::Handle<engine::TweenScale> tweenScale;
    // Popup pictures by unit id; a unit past the end shows its own sprite.
    std::vector<std::string> itemInformationSprites;

    // Fills the popup for `p_unit`; `p_pos` is the kite's canvas position. The information
    // panel keeps its x and moves to kAboveKite above the kite.
    void SetInformation(Unit* p_unit, engine::Vec2 p_pos);

    // Fade and grow in, with the popup's own sound.
    void onEnable() override;
};

}  // namespace Zephyra
