#pragma once
#include <vector>

#include "engine/Scene.h"
#include "progression/Achievement.h"

// The achievements' pieces of the scene: the list page, the popup and their manager.
namespace content {

// The Achievements page (a header with BACK and a scrolling list of one item per set) and the
// AchievementsManager over `sets`, bound to the scene's store and to the main screen's
// "achievementsButton", which must exist already.
engine::GameObject* buildAchievements(engine::Scene& s, engine::GameObject* canvas,
                                      const std::vector<Zephyra::AchievementSetSpec>& sets);

// The AchievementUnlocked popup: a banner that slides in over a dimmed board and closes itself.
engine::GameObject* buildAchievementUnlocked(engine::Scene& s, engine::GameObject* canvas);

// One list item, as the manager clones it under `parent`: the ribbon, three stars, the name,
// the description, the progress bar with its label and the reward button (coin, "CLAIM", the
// amount, in that order).
engine::GameObject* buildAchievementItem(engine::Scene& s, engine::GameObject* parent);

}  // namespace content
