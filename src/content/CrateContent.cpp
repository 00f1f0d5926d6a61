/*
 * Builds the crate side of the scene: the crates themselves, the crate button with its countdown
 * picture, and the gift panel. buildCrates adds a BoxManager and stores functions in it that each
 * make one crate when called, so the kind, level and picture of a crate are fixed here while the
 * moment and parent are chosen by the caller. It then builds the button and hands its changing
 * parts to the same manager. buildGiftPanel does likewise for a GiftboxPanel. Taps go back to
 * these components through a handle or BoxManager::instance, tested at the moment of the tap.
 */
#include "content/CrateContent.h"

#include <cmath>
#include <string>

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "crates/Box.h"
#include "crates/BoxManager.h"
#include "crates/GiftboxPanel.h"
#include "engine/Animation.h"
#include "engine/Tween.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::Vec2;
using Zephyra::BoxType;

namespace {

// Levels run from 0 to 4. Raising this needs a picture "crate/normal/<level>" for each new level.
constexpr int kCrateLevels = 5;
// The crate button's centre: the middle of the bottom bar (canvas y 1520 to 1920).
constexpr Vec2 kCrateButtonCentre{540, 1730};
// The side of the tap area. The root is 40 larger, so the frame that fills it shows as a border of
// 20 on each side.
constexpr float kCrateButtonSize = 300;
// The pointing hand hides itself after this long; it comes back with the next crate or the
// next time the countdown restarts.
constexpr double kHandSeconds = 3.0;

std::string ordinarySprite(int level) {
    return "crate/normal/" + std::to_string(level);
}

// Hides its object a while after each showing.
class HideAfter final : public engine::Component {
  public:
    explicit HideAfter(double seconds) : seconds_(seconds) {}
    // Drops a timer left from an earlier showing before starting a new one. Without that, a hand
    // shown at 0 s, hidden at 1 s and shown again at 2 s would vanish at 3 s instead of 5 s.
    void onEnable() override {
        cancelAllInvokes();
        invoke(static_cast<float>(seconds_), [this] { gameObject()->setActive(false); });
    }

  private:
    double seconds_;
};

// One crate: the Box on the root (which the idle animation turns), the picture that catches the
// tap as "BoxClick_Button".
GameObject* buildCrate(engine::Scene& s, GameObject* parent, BoxType kind, int level,
                       const std::string& sprite) {
    GameObject* crate = s.createObject("Box", parent);
    crate->rect().place({0.5f, 0.5f}, {0, 0}, {200, 146});
    auto* anim = crate->addComponent<engine::AnimationPlayer>();
    // A short wobble that settles back to upright.
    anim->addState(Zephyra::Box::kRotationState, 0.6f, false, [](GameObject& o, float t) {
        // Two full swings whose 9 degree reach shrinks in step with t. At t = 0.125 the sine is 1
        // and the angle 9 * 0.875, about 7.9 degrees; at t = 1 the last factor is 0, so the crate
        // ends upright and the state leaves no tilt behind.
        o.rect().rotation = 9.0f * std::sin(t * 6.2831853f * 2) * (1 - t);
    });
    // The picture is a child of the root, so it turns with the wobble, and the tap area turns with
    // it.
    GameObject* pic = makeFull(s, "BoxClick_Button", crate);
    auto* img = addImage(pic, sprite);
    img->preserveAspect = true;
    auto* button = pic->addComponent<engine::Button>();
    auto* box = crate->addComponent<Zephyra::Box>();
    box->boxType = kind;
    box->boxlevel = level;
    // The click keeps a handle and tests it, so a tap that comes after the box is gone does
    // nothing.
    Handle<Zephyra::Box> h(box);
    button->onClick.add([h] {
        if (h) h->BoxClick_Button();
    });
    return crate;
}

}  // namespace

void buildCrates(engine::Scene& s, GameObject* managers, GameObject* main) {
    auto* bm = managers->addComponent<Zephyra::BoxManager>();
    for (int i = 0; i < kCrateLevels; ++i) {
        // Captures i by value, because the function runs long after this loop has ended. The
        // template and the button picture are pushed in the same pass, so index i means the same
        // level in both lists.
        bm->boxes.push_back([i](engine::Scene& sc, GameObject* p) {
            return buildCrate(sc, p, BoxType::Normal, i, ordinarySprite(i));
        });
        bm->boxButton_Sprites.push_back(ordinarySprite(i));
    }
    // The three special crates have no levels of their own and pass 0; boxType is what tells them
    // apart.
    bm->mystryBox = [](engine::Scene& sc, GameObject* p) {
        return buildCrate(sc, p, BoxType::Mystry, 0, "crate/mystery");
    };
    bm->giftBox = [](engine::Scene& sc, GameObject* p) {
        return buildCrate(sc, p, BoxType::Gift, 0, "crate/gift");
    };
    bm->freeVideoBox = [](engine::Scene& sc, GameObject* p) {
        return buildCrate(sc, p, BoxType::FreeVideo, 0, "crate/video");
    };
    bm->KiteSprite = ordinarySprite(0);

    // The crate button: a dim crate that fills up from the bottom as the countdown runs.
    GameObject* root = makeObject(s, "CrateButton", main, {0, 0}, kCrateButtonCentre,
                                  {kCrateButtonSize + 40, kCrateButtonSize + 40});
    GameObject* frame = makeFull(s, "BoxFrame", root);
    auto* fi = addImage(frame, "", Color::rgb(0xff4d4d, 0.85f));
    fi->cornerRadius = 48;
    // The frame is larger than the button, so it must let taps through when it is shown.
    fi->raycastTarget = false;
    frame->setActive(false);

    engine::Button* tap = makeButton(s, "CreateBox_Button", root, {0.5f, 0.5f}, {0, 0},
                                     {kCrateButtonSize, kCrateButtonSize}, "", "ui/button/blue");
    // Looks the manager up on each tap instead of capturing `bm`; with no manager the tap is
    // ignored.
    tap->onClick.add([] {
        if (Zephyra::BoxManager* b = Zephyra::BoxManager::instance.get()) b->CreateBox_Button();
    });
    GameObject* button = tap->gameObject();
    // The dim copy and the bright one below share picture, place and size, so the bright part
    // covers the dim one exactly as it grows. Move or resize them together.
    GameObject* back = makeObject(s, "BoxBack", button, {0.5f, 0.5f}, {0, -14}, {230, 230});
    auto* bi = addImage(back, ordinarySprite(0), Color{0.15f, 0.2f, 0.35f, 0.55f});
    bi->preserveAspect = true;
    bi->raycastTarget = false;
    GameObject* bar = makeObject(s, "timebar_Image", button, {0.5f, 0.5f}, {0, -14}, {230, 230});
    auto* fill = addImage(bar, ordinarySprite(0));
    fill->preserveAspect = true;
    fill->raycastTarget = false;
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Vertical;
    fill->fillOrigin = 0;
    // Starts empty. At 0.5 the lower half of the crate would be bright and the upper half still
    // dim.
    fill->fillAmount = 0;

    GameObject* group = makeObject(s, "TimeGroup", button, {0.5f, 1}, {0, -20}, {150, 70});
    auto* pill = addImage(group, "", Color::rgb(0x1d4e89, 0.9f));
    // Half the group's height of 70, which makes the ends fully round.
    pill->cornerRadius = 35;
    pill->raycastTarget = false;
    GameObject* secs = makeFull(s, "time_Text", group);
    auto* st = addText(secs, "", 50);
    st->bold = true;

    GameObject* full = makeObject(s, "fullText", button, {0.5f, 0.5f}, {0, 0}, {280, 100});
    auto* ft = addText(full, "FULL", 76, Color::rgb(0xff3b3b));
    ft->bold = true;
    ft->outline = Color::white();
    full->setActive(false);

    GameObject* hand = makePointingHand(s, "boxTapHand", root, {110, 110});
    hand->addComponent<HideAfter>(kHandSeconds);
    // Hidden at first, so the three seconds count from the moment somebody activates the hand.
    hand->setActive(false);

    // The manager gets whole objects for the parts that are shown and hidden, and the Text and
    // Image components for the seconds and the fill.
    bm->boxTapHand = hand;
    bm->time_Text = st;
    bm->BoxFrame = frame;
    bm->fullText = full;
    bm->timebar_Image = fill;
}

GameObject* buildGiftPanel(engine::Scene& s, GameObject* canvas,
                           std::shared_ptr<engine::Material> kiteMaterial) {
    GameObject* panel = makePanel(s, canvas, Quorvane::UI::ScreenName::MystryGiftBox, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 1180, {0, -10});
    // Added before the buttons, since their click handlers capture the handle; its fields are
    // filled at the end, once the parts exist.
    auto* gp = panel->addComponent<Zephyra::GiftboxPanel>();
    Handle<Zephyra::GiftboxPanel> h(gp);

    makeLabel(s, "title_Text", card, 110, {800, 110}, "SURPRISE!", 70, kTitleBlue, true);
    // Rays, shaking crate and kite share the centre (0, 470), so the kite appears just where the
    // crate was.
    GameObject* rays = makeRays(s, "rays", card, {0, 470}, 760);

    // The reveal: a mystery crate that shakes and swells for the reveal second.
    GameObject* reveal = makeObject(s, "giftAnimation", card, {0.5f, 0}, {0, 470}, {380, 380});
    auto* ri = addImage(reveal, "crate/mystery");
    ri->preserveAspect = true;
    ri->raycastTarget = false;
    auto* shake = reveal->addComponent<engine::TweenRotation>();
    shake->from = -7;
    shake->to = 7;
    // One sweep from -7 to 7 degrees; with PingPong a full swing there and back takes 0.18 s.
    shake->duration = 0.09f;
    shake->style = engine::Tween::Style::PingPong;
    auto* swell = reveal->addComponent<engine::TweenScale>();
    swell->from = {0.7f, 0.7f};
    swell->to = {1.15f, 1.15f};
    // Tied to the panel's own constant, so the crate reaches full size just as the reveal ends,
    // whatever its length.
    swell->duration = static_cast<float>(Zephyra::GiftboxPanel::kRevealSeconds);
    // Slow at first, then faster: halfway through the time a quarter of the growth is done, a
    // scale of 0.7 + 0.45 * 0.25, about 0.81.
    swell->ease = engine::Tween::Ease::InQuad;
    replayTweensOnShow(reveal);  // every reveal swells from the start

    GameObject* kite = makeObject(s, "unit_Image", card, {0.5f, 0}, {0, 470}, {440, 440});
    auto* ki = addImage(kite, "kite/0");
    ki->preserveAspect = true;
    ki->raycastTarget = false;
    // Passes this function's share of the material on to the image; `kiteMaterial` is empty after
    // this line.
    ki->material = std::move(kiteMaterial);
    auto* pop = kite->addComponent<engine::TweenScale>();
    pop->from = {0.5f, 0.5f};
    pop->to = {1, 1};
    pop->duration = 0.3f;
    // Shoots a little past full size and then settles at 1.
    pop->ease = engine::Tween::Ease::OutBack;
    replayTweensOnShow(kite);

    // The marker of a final result: a gold tag by the kite.
    GameObject* max = makeObject(s, "maxButton", card, {0.5f, 0}, {255, 290}, {190, 86});
    auto* mi = addImage(max, "", Color::rgb(0xf5b700));
    mi->cornerRadius = 43;
    mi->raycastTarget = false;
    auto* mt = addText(makeFull(s, "Text", max), "MAX", 52);
    mt->bold = true;
    mt->outline = Color::rgb(0x8a5a00, 0.8f);

    engine::Text* msg = makeLabel(s, "message_Text", card, 770, {860, 90}, "", 42, kInk, true);

    // The button sits in a holder of the same size, which the panel can hide as one object.
    // COLLECT hangs directly on the card, so it stays when UPGRADE is hidden.
    GameObject* up = makeObject(s, "upgrade_Button", card, {0.5f, 0}, {0, 905}, {560, 140});
    makeAction(s, "Button_Confirm", up, {0, 70}, {560, 140}, "UPGRADE", "ui/button/orange", [h] {
        if (h) h->Button_Confirm();
    });
    makeAction(s, "Button_Cancel", card, {0, 1070}, {440, 130}, "COLLECT", "ui/button", [h] {
        if (h) h->Button_Cancel();
    });

    gp->message_Text = msg;
    gp->unit_Image = ki;
    gp->upgrade_Button = up;
    gp->giftAnimation = reveal;
    gp->rays = rays;
    gp->maxButton = max;
    return panel;
}

}  // namespace content
