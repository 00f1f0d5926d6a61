#pragma once
#include "engine/Component.h"
#include "engine/DateTime.h"

namespace Zephyra {

// How long and since when this player has played, for what waits for a player who stays (the
// first adverts, the rating request): the time the game was in front, summed over every run
// ("PlaySeconds", an income-like value written lazily), and the local date of the first start
// ("FirstPlayDate"). Both go with the rest of the progress when a new game begins.
class PlayTime final : public engine::Component {
  public:
    static inline engine::InstanceSlot<PlayTime> instance;
    static constexpr const char* kPlaySeconds = "PlaySeconds";
    static constexpr const char* kFirstPlayDate = "FirstPlayDate";

    // Seconds played so far (0 without the scene's PlayTime or with a damaged value).
    static double Seconds();
    // The day of play: 1 on the date of the first start, 2 on the next calendar date, and so
    // on; 1 when no first date is known yet.
    static int Day();

    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

  private:
    static engine::DateTime today();
    void noteFirstDate();
    double seconds_ = 0;
};

}  // namespace Zephyra
