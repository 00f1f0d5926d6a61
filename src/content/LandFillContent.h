#pragma once
#include "engine/Scene.h"

namespace content {

// The land-fill button's count ("fillsText", a badge on its corner) and the LandFillManager,
// which the button's press reaches.
void buildLandFillButton(engine::Scene& s, engine::GameObject* button);

// The AutoLandFill screen (out of fills: a video for ten more) and the LandFillTUT screen.
void buildAutoLandFill(engine::Scene& s, engine::GameObject* canvas);
void buildLandFillTut(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
