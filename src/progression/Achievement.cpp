/*
 * Keeps an achievement tier's two flags in the save store under keys built from its record name,
 * and formats the numbers shown with it.
 */
#include "progression/Achievement.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace Zephyra {

Achievement::Achievement(engine::SaveStore& store, AchievementSpec spec)
    : store_(&store),
      spec_(std::move(spec)),
      achievedKey_("isAchievement" + spec_.record + "Achieved"),
      reportedKey_("isAchievement" + spec_.record + "Reported") {}

bool Achievement::isACHIEVED() const {
    return store_->readInt(achievedKey_, 0) == 1;
}
void Achievement::setIsACHIEVED(bool v) {
    store_->writeInt(achievedKey_, v ? 1 : 0);
}
bool Achievement::isREPORTED() const {
    return store_->readInt(reportedKey_, 0) == 1;
}
void Achievement::setIsREPORTED(bool v) {
    store_->writeInt(reportedKey_, v ? 1 : 0);
}

// Whole values below 1e15 print directly: 12 gives "12".
std::string achievementNumberText(double v) {
    char buf[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // Infinity and NaN show as "0".
    if (!std::isfinite(v)) return "0";
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // 2.5 prints as "2.500000" and is cut to "2.5". A tiny 0.0000001 prints as "0.000000", is cut
    // to "0." and loses its point here.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace Zephyra
