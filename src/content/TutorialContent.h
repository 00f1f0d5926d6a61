#pragma once
#include "engine/Scene.h"

namespace content {

// The two tutorials' panels under `canvas` (above every screen, below the kite information
// popup and the quit dialog) and the tutorial manager, wired to the main screen `main`. Built
// after the screens: the panels point at the store's rows and the new-kite dialog.
void buildTutorials(engine::Scene& s, engine::GameObject* canvas, engine::GameObject* main);

}  // namespace content
