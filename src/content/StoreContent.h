#pragma once
#include <memory>

#include "engine/Controls.h"
#include "engine/Material.h"
#include "engine/Scene.h"
#include "records/GameRecords.h"

namespace content {

// The unit store panel ("Store"): its header with the coin total and the close button, and a
// scrolled list of the gift crate entry, the 4X coins entry and one row per kite
// ("Item_UnitStore - (N)"). The gift timer that drives the gift entry goes onto "Managers".
// The rows' kite pictures share `kiteMaterial`, so they shine with the kites everywhere else.
engine::GameObject* buildStore(engine::Scene& s, engine::GameObject* canvas,
                               Zephyra::GameRecords& records,
                               std::shared_ptr<engine::Material> kiteMaterial);

// The "new" badge ("storeChangeIcon") on the main screen's store button; opening the store
// from the button lowers it.
void decorateStoreButton(engine::Scene& s, engine::Button* storeButton);

}  // namespace content
