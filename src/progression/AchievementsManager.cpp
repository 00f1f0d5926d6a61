#include "progression/AchievementsManager.h"

#include <algorithm>
#include <limits>

#include "board/GridManager.h"
#include "board/SFXManager.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"
#include "progression/LevelManager.h"
#include "progression/Script_AchievementUnlocked.h"
#include "records/DataProvider.h"
#include "ui/GUIManager.h"
#include "services/QVUtilities.h"

namespace Zephyra {

using Quorvane::UI::GUIManager;
using Quorvane::UI::ScreenName;

namespace {

// The order in which a counting pass visits the list positions; it decides which tier's popup
// opens when one pass reaches several.
constexpr std::array<int, kAchievementTypeCount> kVisitOrder = {2, 3, 5, 6, 1, 4, 0};

// Gives null for a missing item, child or component, so setSprite() and setText() quietly skip
// parts a template lacks.
template <class T>
T* componentIn(engine::GameObject* item, std::string_view child) {
    engine::GameObject* o = item ? item->findDeep(child) : nullptr;
    return o ? o->getComponent<T>() : nullptr;
}

void setSprite(engine::GameObject* item, std::string_view child, const std::string& sprite) {
    if (auto* img = componentIn<engine::Image>(item, child)) img->sprite = sprite;
}

void setText(engine::GameObject* item, std::string_view child, const std::string& text) {
    if (auto* t = componentIn<engine::Text>(item, child)) t->text = text;
}

}  // namespace

void AchievementsManager::awake() {
    // One manager serves the scene: if another already holds the instance, this one's whole object
    // goes.
    if (!instance.claim(this)) scene().destroy(gameObject());
}

void AchievementsManager::onDestroy() {
    instance.release(this);
}

void AchievementsManager::start() {
    // Until the first build the button follows the level alone, so a new player never sees it
    // flash on for the first half second.
    if (engine::GameObject* b = achievementsButton.get())
        b->setActive(LevelManager::CurrentLevelNo() > 1);
    startRoutine(CreateAchievementItems(kFirstBuildSeconds));
}

// Guards against a number cast to the enum that names no counter. Without it such a type would
// read as 0 and pass as completed for any target of 0 or less.
bool AchievementsManager::counted(AchievementType type) {
    const auto v = static_cast<int32_t>(type);
    return v >= 0 && v < kAchievementTypeCount;
}

const char* AchievementsManager::counterKey(AchievementType type) {
    switch (type) {
        case AchievementType::UNLOCK:
            return kItemsUnlocked;
        case AchievementType::REACH:
            return kLevelReached;
        case AchievementType::BUY:
            return kItemsBought;
        case AchievementType::MERGE:
            return kMerges;
        case AchievementType::TAP:
            return kTaps;
        case AchievementType::OPENCRATE:
            return kCratesOpened;
        case AchievementType::OPENMYSTERY:
            return kMysteriesOpened;
    }
    return nullptr;
}

int32_t AchievementsManager::counterDefault(AchievementType type) {
    // The first kite kind is known and the player stands on level 1 from the start.
    return type == AchievementType::UNLOCK || type == AchievementType::REACH ? 1 : 0;
}

// The first read of a missing counter also saves its starting value, so the key exists from then
// on. Without a store the answer is 0.
int32_t AchievementsManager::counter(AchievementType type) {
    const char* key = counterKey(type);
    engine::SaveStore* store = services().store;
    if (!key || !store) return 0;
    if (!store->hasKey(key)) store->writeInt(key, counterDefault(type));
    return store->readInt(key, counterDefault(type));
}

void AchievementsManager::setCounter(AchievementType type, int32_t value) {
    const char* key = counterKey(type);
    if (key && services().store) services().store->writeInt(key, value);
}

// The badge pass runs on every call, even for a type that isn't counted.
void AchievementsManager::IncrementAchievementEvent(AchievementType type) {
    if (counted(type)) {
        const int32_t c = counter(type);
        // Counters only grow; at the top of the saved range they stay there.
        if (c < std::numeric_limits<int32_t>::max()) setCounter(type, c + 1);
    }
    showBadge(GetRewardsAvailable());
    CaterAchivementsButton();
}

int AchievementsManager::GetRewardsAvailable() {
    int n = 0;
    // A tier is announced only once its trophy button is on screen, where the player can go
    // and claim it; until then it is counted and waits, unreported.
    engine::GameObject* button = achievementsButton.get();
    const bool announce = !button || button->activeSelf();
    for (int pos : kVisitOrder) {
        if (pos >= static_cast<int>(achievementSets.size())) continue;
        AchievementSet& set = achievementSets[static_cast<size_t>(pos)];
        const int i = set.CURRENTACHIEVEMENTINDEX();
        if (i >= static_cast<int>(set.ACHIEVEMENTS.size())) continue;  // every tier claimed
        Achievement& tier = set.ACHIEVEMENTS[static_cast<size_t>(i)];
        if (!IsAchievementProgressCompleted(tier)) continue;
        ++n;
        if (tier.isREPORTED() || !announce) continue;
        tier.setIsREPORTED(true);
        // A popup already on top is not opened again: tiers reached meanwhile are marked
        // without one of their own.
        if (GUIManager* gui = GUIManager::Instance.get()) {
            // Named as it opens: it may wait its turn behind a dialog that is showing.
            gui->OpenScreenExplicitly(
                ScreenName::AchievementUnlocked, [name = tier.NAME()](engine::GameObject* panel) {
                    if (auto* popup = panel->getComponent<Script_AchievementUnlocked>())
                        popup->SetAchivementName(name);
                });
        }
        Quorvane::QVUtilities::Event("Achievements", "AchivementReported", tier.NAME());
    }
    return n;
}

bool AchievementsManager::IsAchievementProgressCompleted(const Achievement& a) {
    if (!counted(a.TYPE())) return false;
    // Compared as doubles, which hold every int32 exactly; a float would round a counter of
    // 16777217 down to 16777216.
    return static_cast<double>(a.TARGET()) <= static_cast<double>(counter(a.TYPE()));
}

// A counter of 3 with target 50 shows "3 / 50" and a bar of 0.06; 75 is capped to "50 / 50" and a
// full bar; 0 is drawn as 0.1 / 50 = 0.002. A target of 0 gets a full bar, which avoids the
// division.
void AchievementsManager::SetProgress(const Achievement& a, engine::GameObject* item) {
    if (!counted(a.TYPE())) return;
    const double c = counter(a.TYPE());
    const double target = a.TARGET();
    setText(item, "Text_Label_Progress",
            achievementNumberText(std::min(c, target)) + " / " + achievementNumberText(target));
    // An untouched achievement still shows a sliver of its bar.
    if (auto* bar = componentIn<engine::Image>(item, "Image_ProgressFg"))
        bar->fillAmount =
            target > 0 ? static_cast<float>(std::clamp(std::max(c, 0.1) / target, 0.0, 1.0)) : 1;
}

// Relies on the prefab's order: the badge is the button's first child, and the number the badge's
// first child.
engine::GameObject* AchievementsManager::badge() const {
    engine::GameObject* b = achievementsButton.get();
    return b ? b->child(0) : nullptr;
}

void AchievementsManager::showBadge(int n) {
    engine::GameObject* b = badge();
    if (!b) return;
    b->setActive(n > 0);
    if (n > 0)
        if (engine::GameObject* num = b->child(0))
            if (auto* t = num->getComponent<engine::Text>()) t->text = std::to_string(n);
}

// At level 1 the button is hidden and the method returns before the pass, so no tier is announced
// from here.
void AchievementsManager::CaterAchivementsButton() {
    engine::GameObject* button = achievementsButton.get();
    if (LevelManager::CurrentLevelNo() <= 1) {
        if (button) button->setActive(false);
        return;
    }
    if (button) button->setActive(true);
    showBadge(GetRewardsAvailable());
}

engine::Routine AchievementsManager::CreateAchievementItems(float p_waitTime) {
    if (p_waitTime > 0)
        co_await engine::wait(p_waitTime);
    else
        co_await engine::nextFrame();
    CaterAchivementsButton();
    engine::GameObject* root = gridRoot.get();
    if (!root || !achievementItemTemplate) co_return;
    // Destroying detaches at once, so the list is copied first.
    const std::vector<engine::GameObject*> old = root->children();
    for (engine::GameObject* o : old) scene().destroy(o);

    std::vector<engine::GameObject*> claimableItems;
    for (size_t k = 0; k < achievementSets.size(); ++k) {
        AchievementSet& set = achievementSets[k];
        if (set.ACHIEVEMENTS.empty()) continue;
        engine::GameObject* item = achievementItemTemplate(scene(), root);
        if (!item) continue;
        item->rect().anchoredPosition = {0, 0};
        item->rect().localScale = {1, 1};
        engine::GameObject* button = item->findDeep("Button_Reward");
        auto* face = button ? button->getComponent<engine::Image>() : nullptr;
        const int i = set.CURRENTACHIEVEMENTINDEX();
        const bool complete = i >= static_cast<int>(set.ACHIEVEMENTS.size());
        // A finished set shows its last tier.
        const Achievement& t =
            set.ACHIEVEMENTS[static_cast<size_t>(complete ? set.ACHIEVEMENTS.size() - 1 : i)];
        item->setName(achievementNumberText(t.ID()));
        setText(item, "Text_AchievementName", t.NAME());
        setText(item, "Text_AchivementDescription", t.DESCRIPTION());
        SetProgress(t, item);
        if (complete) {
            setSprite(item, "Image_AchivementRibbon", ribbon3);
            for (const char* star : {"Star1", "Star2", "Star3"}) setSprite(item, star, starGold);
            if (button)
                for (engine::GameObject* c : button->children()) c->setActive(false);
            if (face) face->sprite = achievementSetComplete;
            continue;
        }
        setSprite(item, "Image_AchivementRibbon", i == 0 ? ribbon1 : i == 1 ? ribbon2 : ribbon3);
        setSprite(item, "Star1", i >= 1 ? starGold : starGrey);
        setSprite(item, "Star2", i >= 2 ? starGold : starGrey);
        setSprite(item, "Star3", starGrey);
        // The amount is fixed now: a later rise in income changes it only at the next build.
        const float r = RewardIncomePerSecond() * t.REWARD();
        if (button) {
            for (engine::GameObject* c : button->children()) c->setActive(true);
            if (engine::GameObject* amount = button->child(2))
                if (auto* text = amount->getComponent<engine::Text>())
                    text->text = CurrencyShortHand::ToShortHandString(r);
            if (auto* b = button->getComponent<engine::Button>()) {
                engine::Handle<AchievementsManager> self(this);
                b->onClick.add([self, k, i, r] {
                    if (AchievementsManager* m = self.get()) m->Claim(k, i, r);
                });
            }
        }
        const bool claimable = IsAchievementProgressCompleted(t);
        if (face) face->sprite = claimable ? rewardClaim : rewardNotAvailble;
        if (claimable) claimableItems.push_back(item);
    }
    // What can be claimed now comes first (in the list's own order), never below the fold.
    int at = 0;
    for (engine::GameObject* item : claimableItems) item->setSiblingIndex(at++);
}

float AchievementsManager::RewardIncomePerSecond() {
    GridManager* grid = GridManager::instance.get();
    const float board = grid ? grid->CoinsPerSec() : 0.0f;
    if (board > 0) return board;
    // A board that earns nothing (every kite sold or merged into crates) still gets a reward
    // worth its minutes: the income of the best kite the player ever made.
    DataProvider* data = DataProvider::instance.get();
    GameData* g = DataProvider::CurrentGameData();
    if (!data || !g || data->units.empty()) return 0;
    const size_t best = static_cast<size_t>(
        std::clamp<int>(g->highestUnitUnlocked(), 0, static_cast<int>(data->units.size()) - 1));
    return data->units[best].perSecondReward();
}

void AchievementsManager::AchivementsManagerWorker() {
    startRoutine(CreateAchievementItems(0));
}

// The indexes come from when the row was built, so they are checked against the sets as they are
// now.
void AchievementsManager::Claim(size_t set, int tier, float reward) {
    if (set >= achievementSets.size()) return;
    AchievementSet& s = achievementSets[set];
    if (tier < 0 || tier >= static_cast<int>(s.ACHIEVEMENTS.size())) return;
    Achievement& t = s.ACHIEVEMENTS[static_cast<size_t>(tier)];
    SFXManager* sfx = SFXManager::instance.get();
    // A second tap before the list is rebuilt must not pay the same tier twice.
    if (!IsAchievementProgressCompleted(t) || t.isACHIEVED()) {
        if (sfx) sfx->PlaySound(SFXManager::kRefusalClip);
        return;
    }
    if (GameData* g = DataProvider::CurrentGameData()) g->setPlayerCoins(g->playerCoins() + reward);
    // This moves the set's current index on, so the rebuild started below shows the next tier and
    // can announce it at once if its target is already met.
    t.setIsACHIEVED(true);
    Quorvane::QVUtilities::Event("Achievements", "AchivementRewardClaimed", t.NAME());
    if (sfx) sfx->PlaySound(SFXManager::kRewardCollectedClip);
    startRoutine(CreateAchievementItems(0));
}

// Goes through the full event each time instead of adding the sum at once, so popups and the badge
// behave as in play. That means one or more passes over the sets per step. Zero or a negative
// `times` does nothing.
void AchievementsManager::incrementTimes(AchievementType type, int times) {
    for (int k = 0; k < times; ++k) IncrementAchievementEvent(type);
}

// From a counter of 0 this ends at 450.
void AchievementsManager::DummyButton_IncrementBuy() {
    incrementTimes(AchievementType::BUY, 450);
}
void AchievementsManager::DummyButton_IncrementMerge() {
    incrementTimes(AchievementType::MERGE, 5999);
}
void AchievementsManager::DummyButton_IncrementOpenCrate() {
    incrementTimes(AchievementType::OPENCRATE, 2999);
}
void AchievementsManager::DummyButton_IncrementOpenMystery() {
    incrementTimes(AchievementType::OPENMYSTERY, 159);
}
void AchievementsManager::DummyButton_IncrementOpenReach() {
    incrementTimes(AchievementType::REACH, 1);
}
void AchievementsManager::DummyButton_IncrementOpenTap() {
    incrementTimes(AchievementType::TAP, 5999);
}
void AchievementsManager::DummyButton_IncrementOpenUnlock() {
    incrementTimes(AchievementType::UNLOCK, 1);
}

}  // namespace Zephyra
