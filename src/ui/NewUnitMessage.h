#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {
class Unit;
}

namespace Quorvane::UI {

// The new-kite dialog: the first kite of a level, drawn large, with its name. Filled right after
// the screen NewUnit is opened.
class NewUnitMessage final : public engine::Component {
public:
    engine::Handle<engine::Image> unit_Image;
    engine::Handle<engine::Text> unitName_Text;

    // The picture comes from the unit catalogue's large pictures by unit id (the unit's own
    // sprite when that list has none for it).
    void ShowMessage(Zephyra::Unit* unit);
};

}  // namespace Quorvane::UI
