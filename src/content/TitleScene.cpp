/*
 * Builds the title screen from back to front, so later objects are drawn over earlier ones: sky,
 * clouds, logo, texts, star burst and button. Two things move without input, the clouds through
 * CloudDrift and the logo through its sway. The logo's bounce, the stars and the click sound wait
 * for the play button, whose handler reaches them through handles.
 */
#include "content/TitleScene.h"

#include "content/Prefabs.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Tween.h"

namespace content {
namespace {

// Moves a cloud sideways and wraps it around the canvas.
class CloudDrift : public engine::Component {
public:
    explicit CloudDrift(float speed) : speed_(speed) {}
    void update(float dt) override {
        engine::Vec2& p = rect().anchoredPosition;
        // Scaled by the frame time, so the speed is in canvas units per second whatever the frame
        // rate.
        p.x += speed_ * dt;
        float w = rect().size().x;
        // The position is the cloud's centre, so half a width is added on both sides to make the
        // jump out of sight. On a canvas 1080 wide, a cloud of 420 leaves at 1290 and returns at
        // -210. Only the right edge is checked, so speeds must be positive.
        if (p.x > scene().canvasSize().x + w * 0.5f) p.x = -w * 0.5f;
    }

private:
    float speed_;
};

}  // namespace

void buildTitleScene(engine::Scene& s) {
    using engine::Color;
    using engine::Vec2;
    engine::GameObject* canvas = makeFull(s, "Canvas", nullptr);
    addImage(makeFull(s, "Background", canvas), "ui/sky");

    engine::GameObject* clouds = makeFull(s, "Clouds", canvas);
    const struct { float x, y, w, speed; int kind; } cloudRows[] = {
        {120, 220, 420, 18, 0}, {760, 420, 520, 12, 1}, {300, 1180, 460, 22, 2},
        {900, 1500, 380, 15, 0}, {80, 1720, 500, 10, 1}};
    int i = 0;
    for (auto& c : cloudRows) {
        // Anchored to the top left corner, because the wrap in CloudDrift measures x from the left
        // edge.
        engine::GameObject* o = makeObject(s, "Cloud " + std::to_string(i++), clouds, {0, 0},
                                           {c.x, c.y}, {c.w, c.w * 0.55f});
        addImage(o, "ui/cloud/" + std::to_string(c.kind), Color{1, 1, 1, 0.9f})->raycastTarget =
            false;
        o->addComponent<CloudDrift>(c.speed);
    }

    engine::GameObject* logo = makeObject(s, "Logo", canvas, {0.5f, 0}, {0, 620}, {560, 560});
    addImage(logo, "ui/logo")->raycastTarget = false;
    auto* sway = logo->addComponent<engine::TweenRotation>();
    sway->from = -6;
    sway->to = 6;
    sway->duration = 2.4f;
    sway->style = engine::Tween::Style::PingPong;
    sway->ease = engine::Tween::Ease::InOutQuad;
    // Scale and rotation are separate properties, so the bounce can run on the same object without
    // disturbing the sway.
    auto* bounce = logo->addComponent<engine::TweenScale>();
    bounce->from = {1.15f, 1.15f};
    bounce->to = {1, 1};
    bounce->duration = 0.45f;
    bounce->ease = engine::Tween::Ease::OutBack;
    // Kept off so that the logo does not bounce when the scene opens; the play button starts it.
    bounce->setEnabled(false);

    engine::GameObject* title = makeObject(s, "Title_Text", canvas, {0.5f, 0}, {0, 1010}, {1000, 190});
    auto* t = addText(title, "Zephyra", 150);
    t->bold = true;
    t->outline = Color::rgb(0x1d4e89, 0.8f);
    engine::GameObject* sub = makeObject(s, "Subtitle_Text", canvas, {0.5f, 0}, {0, 1140}, {1000, 80});
    addText(sub, "Merge kites, fill the sky", 54, Color::rgb(0x1d4e89));

    // Placed at the logo's centre, so the stars fly out from it.
    engine::GameObject* burstObj = makeObject(s, "StarBurst", canvas, {0.5f, 0}, {0, 620}, {10, 10});
    auto* burst = burstObj->addComponent<engine::ParticleEffect>();
    burst->sprite = "ui/star";
    burst->burst = 24;
    burst->startSize = 70;
    burst->endSize = 10;
    // The canvas's y axis points down, so a positive value makes the stars fall.
    burst->gravity = {0, 500};
    burst->startColor = Color::white();
    burst->endColor = Color{1, 1, 1, 0};

    auto* sfx = canvas->addComponent<engine::AudioSource>();
    engine::Button* play =
        makeButton(s, "Button_Play", canvas, {0.5f, 0}, {0, 1420}, {560, 190}, "PLAY");
    engine::Handle<engine::TweenScale> hb(bounce);
    engine::Handle<engine::ParticleEffect> hp(burst);
    engine::Handle<engine::AudioSource> hs(sfx);
    // Each handle is tested on its own, so losing one effect does not silence the others. The tap
    // starts these effects only; this handler opens no other scene.
    play->onClick.add([hb, hp, hs] {
        if (hb) hb->playForward();
        if (hp) hp->play();
        if (hs) hs->playOneShot(hs->scene().audio().clip("click"));
    });
    engine::GameObject* tip =
        makeObject(s, "Tip_Text", canvas, {0.5f, 0}, {0, 1780}, {1000, 70});
    addText(tip, "Tap the button", 40, Color::rgb(0x1d4e89, 0.8f));
}

}  // namespace content
