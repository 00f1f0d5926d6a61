#include "content/LevelContent.h"

#include <string>
#include <vector>

#include "board/CoinPopUp.h"
#include "board/MusicManager.h"
#include "board/ParticleManager.h"
#include "board/SFXManager.h"
#include "ui/ScorePointsToAdd.h"
#include "board/Sound.h"
#include "content/DataTables.h"
#include "content/LevelTable.h"
#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Tween.h"
#include "progression/LevelManager.h"
#include "progression/PlayTime.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using Zephyra::LevelManager;

namespace {

constexpr Color kBadgeBlue = Color::rgb(0x1d4e89);
constexpr Color kBarGold = Color::rgb(0xffc933);

// The clip of each effect, by its index in SFXManager::soundClips: the Sound names in order,
// then a reward collected (10) and a refusal (11).
const std::vector<std::string>& effectClips() {
    static const std::vector<std::string> clips = {
        "merge",     // Merge
        "shuffle",   // MystryBoxAnimation
        "prize",     // MystryBoxItem
        "pop",       // BoxTap
        "drop",      // BoxButtonTap: the crate lands
        "purchase",  // ItemPurchased
        "levelup",   // LevelUp
        "unlock",    // NewItem
        "click",     // ButtonTap
        "points",    // LevelPointsAdd
        "reward",    // 10: a reward collected
        "error",     // 11: a refusal
    };
    return clips;
}

// Shows the level just reached, from the moment the dialog opens: a second level-up while it
// is still open (a large carry) leaves it open, and it then shows the newer level.
class LevelUpDialog final : public engine::Component {
  public:
    Handle<engine::Text> levelNo;
    Handle<engine::Text> message;
    void onEnable() override { refresh(); }
    void update(float) override { refresh(); }

  private:
    void refresh() {
        LevelManager* lm = LevelManager::instance.get();
        if (!lm) return;
        const int n = lm->currentLevel().levelNo;
        if (n == shown_) return;
        shown_ = n;
        const std::string no = std::to_string(n);
        if (levelNo) levelNo->text = no;
        if (message) message->text = "You reached level " + no + "! Your board gains a new cell.";
    }
    int shown_ = -1;
};

// Shows "+N" on a level-points copy once ParticleManager has set its points.
class PointsLabel final : public engine::Component {
  public:
    void onEnable() override {
        auto* pts = gameObject()->getComponent<Zephyra::ScorePointsToAdd>();
        GameObject* label = gameObject()->find("points_Text");
        if (pts && label)
            if (auto* t = label->getComponent<engine::Text>())
                t->text = "+" + std::to_string(pts->pointsToAdd);
    }
};

// The flying level points: a star with the amount, moving to the badge.
GameObject* makeLevelPoints(engine::Scene& s, GameObject* parent, Vec2 badge) {
    GameObject* p = s.createObject("levelPointsAddParticle", parent, false);
    p->rect().place({0, 0}, {0, 0}, {90, 90});
    auto* star = addImage(p, "ui/star");
    star->raycastTarget = false;
    GameObject* label = makeObject(s, "points_Text", p, {0.5f, 0.5f}, {120, 0}, {150, 50});
    auto* t = addText(label, "", 40, Color::white(), engine::Text::Align::MiddleLeft);
    t->bold = true;
    t->outline = Color::rgb(0x1d4e89, 0.9f);
    p->addComponent<Zephyra::ScorePointsToAdd>();
    auto* flight = p->addComponent<engine::TweenPosition>();
    flight->to = badge;  // the badge's place on the canvas: the parent spans the whole canvas
    flight->duration = 0.75f;
    flight->ease = engine::Tween::Ease::InQuad;
    flight->ignoreTimeScale = true;  // points also land while a tutorial holds game time
    flight->setEnabled(false);
    auto* grow = p->addComponent<engine::TweenScale>();
    grow->from = {0.6f, 0.6f};
    grow->to = {1, 1};
    grow->duration = 0.2f;
    grow->ease = engine::Tween::Ease::OutBack;
    grow->ignoreTimeScale = true;
    p->addComponent<PointsLabel>();
    return p;
}

GameObject* makeBurst(engine::Scene& s, GameObject* parent, bool small) {
    GameObject* b =
        s.createObject(small ? "boxOpenedParticle_Small" : "boxOpenedParticle", parent, false);
    b->rect().place({0, 0}, {0, 0}, {10, 10});
    auto* fx = b->addComponent<engine::ParticleEffect>();
    fx->sprite = "ui/particle";
    fx->startColor = Color::rgb(0xfff3b0);
    fx->endColor = Color{1, 0.75f, 0.3f, 0};
    fx->burst = small ? 16 : 30;
    fx->lifetime = small ? 0.55f : 0.75f;
    fx->speedMin = small ? 140 : 220;
    fx->speedMax = small ? 340 : 560;
    fx->startSize = small ? 22 : 34;
    fx->endSize = 4;
    fx->gravity = {0, 500};
    fx->playOnEnable = true;
    return b;
}

}  // namespace

void buildLevelDisplay(engine::Scene& s, GameObject* topBar,
                       std::vector<Zephyra::PlayerLevel> levels) {
    GameObject* group = makeObject(s, "PlayerLevel", topBar, {0.5f, 0.5f}, {190, -30}, {380, 140});
    auto* lm = group->addComponent<LevelManager>(std::move(levels));
    group->addComponent<Zephyra::PlayTime>();

    // The bar first, so the badge overlaps its left end.
    GameObject* back = makeObject(s, "LevelBar", group, {0, 0.5f}, {250, 14}, {236, 52});
    auto* bg = addImage(back, "", Color::rgb(0x1d4e89, 0.55f));
    bg->cornerRadius = 26;
    bg->raycastTarget = false;
    GameObject* fillObj = makeObject(s, "levelVal_Image", back, {0.5f, 0.5f}, {0, 0}, {228, 44});
    auto* fill = addImage(fillObj, "", kBarGold);
    fill->cornerRadius = 22;
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    GameObject* valObj = makeFull(s, "levelVal_Text", back);
    auto* val = addText(valObj, "", 34, Color::white());
    val->bold = true;
    val->outline = Color::rgb(0x1d4e89, 0.9f);
    GameObject* cap = makeObject(s, "Level_Label", group, {0, 0.5f}, {262, -36}, {220, 40});
    auto* capText = addText(cap, "LEVEL", 30, kBadgeBlue, engine::Text::Align::MiddleLeft);
    capText->bold = true;

    GameObject* badge = makeObject(s, "LevelNoObject", group, {0, 0.5f}, {70, 0}, {130, 130});
    addImage(badge, "ui/circle", Color::white())->raycastTarget = false;
    GameObject* disc = makeObject(s, "Disc", badge, {0.5f, 0.5f}, {0, 0}, {112, 112});
    addImage(disc, "ui/circle", kBadgeBlue)->raycastTarget = false;
    GameObject* star = makeObject(s, "Star", badge, {0.5f, 0.5f}, {0, 0}, {96, 96});
    addImage(star, "ui/star", Color{1, 1, 1, 0.25f})->raycastTarget = false;
    GameObject* noObj = makeFull(s, "levelNo_Text", badge);
    auto* no = addText(noObj, "1", 58, Color::white());
    no->bold = true;
    no->outline = Color{0, 0, 0, 0.3f};
    auto* pulse = badge->addComponent<engine::TweenScale>();
    pulse->from = {1.35f, 1.35f};
    pulse->to = {1, 1};
    pulse->duration = 0.35f;
    pulse->ease = engine::Tween::Ease::OutBack;
    pulse->ignoreTimeScale = true;
    pulse->setEnabled(false);

    lm->levelNo_Text = no;
    lm->LevelNoObject = badge;
    lm->levelVal_Text = val;
    lm->levelVal_Image = fill;
}

GameObject* buildLevelUp(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, Quorvane::UI::ScreenName::LevelUp, false);
    makeBackdrop(s, panel);
    makeRays(s, "rays", panel, {0, 860}, 1300);
    GameObject* card = makeCard(s, panel, 860);
    makeLabel(s, "title_Text", card, 110, {820, 110}, "LEVEL UP!", 76, kTitleBlue, true);

    GameObject* badge = makeObject(s, "LevelBadge", card, {0.5f, 0}, {0, 360}, {300, 300});
    addImage(badge, "ui/star")->raycastTarget = false;
    GameObject* noObj = makeObject(s, "levelNo_Text", badge, {0.5f, 0.5f}, {0, 16}, {220, 140});
    auto* no = addText(noObj, "", 110, Color::white());
    no->bold = true;
    no->outline = Color::rgb(0xb8860b, 0.9f);
    auto* pop = badge->addComponent<engine::TweenScale>();
    pop->from = {0.3f, 0.3f};
    pop->to = {1, 1};
    pop->duration = 0.5f;
    pop->ease = engine::Tween::Ease::OutBack;
    pop->ignoreTimeScale = true;

    auto* msg = makeLabel(s, "message_Text", card, 590, {780, 130}, "", 46);
    makeAction(s, "Button_ConfirmClickedFromLevelUp", card, {0, 750}, {440, 140}, "GREAT!",
               "ui/button", [] {
                   if (LevelManager* lm = LevelManager::instance.get())
                       lm->Button_ConfirmClickedFromLevelUp();
               });

    auto* dlg = panel->addComponent<LevelUpDialog>();
    dlg->levelNo = no;
    dlg->message = msg;
    return panel;
}

void buildEffects(engine::Scene& s, GameObject* canvas, GameObject* main) {
    // The players sit outside the main screen: a full-screen page hides that screen, and the
    // music and a burst's removal must go on meanwhile.
    GameObject* sfxObj = s.createObject("SFXManager", canvas);
    auto* own = sfxObj->addComponent<engine::AudioSource>();
    GameObject* coinObj = s.createObject("coinPopAudioSource", sfxObj);
    auto* coin = coinObj->addComponent<engine::AudioSource>();
    coin->clip = s.audio().clip("coin");
    coin->volume = 0.6f;  // the most frequent sound stays in the background
    auto* sfx = sfxObj->addComponent<Zephyra::SFXManager>();
    sfx->coinPopAudioSource = coin;
    sfx->audios = {own, coin};
    sfx->soundClips = effectClips();

    GameObject* musicObj = s.createObject("MusicManager", canvas);
    auto* music = musicObj->addComponent<engine::AudioSource>();
    music->clip = s.audio().clip("music");
    music->loop = true;
    music->volume = 0.45f;
    music->playOnAwake = true;
    music->playOnAwakeDelay = 0.5f;  // the first frames show without waiting for the sound card
    auto* mm = musicObj->addComponent<Zephyra::MusicManager>();
    mm->musicClips = {"music"};

    // Effect layers of the main screen over the board and the top bar, spanning the canvas, so a
    // copy's anchored position is its canvas point. They never catch the pointer.
    GameObject* bursts = makeFull(s, "particleParentTransform", main);
    GameObject* flights = makeFull(s, "levelPointsParent", main);
    for (GameObject* layer : {bursts, flights}) {
        auto* g = layer->addComponent<engine::CanvasGroup>();
        g->blocksRaycasts = false;
    }
    Vec2 badge{0, 0};
    if (GameObject* b = s.find("LevelNoObject")) badge = b->rect().canvasCenter();

    auto* pm = s.createObject("ParticleManager", canvas)->addComponent<Zephyra::ParticleManager>();
    pm->levelPointsParent = flights;
    pm->particleParentTransform = bursts;
    pm->levelPointsAddParticle = [badge](engine::Scene& sc, GameObject* parent) {
        return makeLevelPoints(sc, parent, badge);
    };
    pm->boxOpenedParticle = [](engine::Scene& sc, GameObject* parent) {
        return makeBurst(sc, parent, false);
    };
    pm->boxOpenedParticle_Small = [](engine::Scene& sc, GameObject* parent) {
        return makeBurst(sc, parent, true);
    };
}

GameObject* buildCoinPopUp(engine::Scene& s, GameObject* kite) {
    // The amount rises from the kite's top edge, so the kite that pays stays in view.
    GameObject* pop = s.createObject("CoinPopUp", kite, false);
    pop->rect().place({0.5f, 0}, {-20, -20}, {220, 60});
    auto* group = pop->addComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    GameObject* textObj = makeObject(s, "coinText", pop, {0.5f, 0.5f}, {0, 0}, {160, 60});
    auto* text = addText(textObj, "", 40, Color::rgb(0xffe066));
    text->bold = true;
    text->outline = Color::rgb(0x7a4a00, 0.85f);
    GameObject* coin = makeObject(s, "CoinIcon", pop, {0.5f, 0.5f}, {100, 0}, {42, 42});
    addImage(coin, "ui/coin")->raycastTarget = false;

    auto* rise = pop->addComponent<engine::TweenPosition>();
    rise->duration = 1.0f;
    rise->ease = engine::Tween::Ease::OutQuad;
    rise->setEnabled(false);
    auto* fade = pop->addComponent<engine::TweenAlpha>();
    fade->from = 1;
    fade->to = 0;
    fade->duration = 1.0f;
    fade->ease = engine::Tween::Ease::InQuad;  // stays readable, then goes quickly
    fade->setEnabled(false);

    auto* cp = pop->addComponent<Zephyra::CoinPopUp>();
    cp->_from = {-20, -20};
    cp->_to = {-20, -65};
    cp->coinText = text;
    cp->positionTween = rise;
    cp->alphaTween = fade;
    return pop;
}

}  // namespace content
