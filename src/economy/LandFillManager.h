#pragma once
#include "engine/Component.h"
#include "engine/Graphic.h"

namespace Zephyra {

// Land fills: each one fills every free cell of the board with crates at once. The player holds
// a count of them; with none left the button opens the AutoLandFill screen, where a rewarded
// video gives ten more. The first time the player runs out, the LandFillTUT screen explains it.
class LandFillManager final : public engine::Component {
  public:
    static inline engine::InstanceSlot<LandFillManager> Instance;
    static constexpr const char* kTotalFills = "TotalFills";
    static constexpr int kVideoFills = 10;

    int defaultFills = 3;  // what a new player starts with
    engine::Handle<engine::Text> fillsText;

    int TotalFills() const;
    void setTotalFills(int v);

    // The land-fill button.
    void FillLand();
    // The AutoLandFill screen's video button.
    void WatchVideoToFillLand();
    void AddLandFills(int fills);

    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void showCount();
};

}  // namespace Zephyra
