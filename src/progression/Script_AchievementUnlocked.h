#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Routine.h"

namespace Zephyra {

// The short popup that announces a reached achievement (screen AchievementUnlocked). Each time
// it is shown it plays its slide and fade from the start and, after kShowSeconds, closes itself.
class Script_AchievementUnlocked final : public engine::Component {
  public:
    static constexpr double kShowSeconds = 1.8;

    // Carries the two position tweens (in, out) and the two alpha tweens (in, out).
    engine::Handle<engine::GameObject> container;
    engine::Handle<engine::GameObject> overlay;
    // Shows the tier's name (optional).
    engine::Handle<engine::Text> name_Text;

    // Receives the tier's NAME and shows it.
    void SetAchivementName(const std::string& name);

    void onEnable() override;

  private:
    engine::Routine CloseLater();
};

}  // namespace Zephyra
