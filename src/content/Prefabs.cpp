/*
 * Small builders that the screens are put together from: each creates an object or adds a
 * component, sets its placement and look, and returns it for the caller to adjust further. The
 * button and the hand are made from the simpler helpers.
 */
#include "content/Prefabs.h"

#include "engine/Tween.h"

namespace content {

engine::GameObject* makeObject(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = s.createObject(name, parent);
    o->rect().place(anchor, pos, size);
    return o;
}

// Takes no anchor or size because the object stretches to its parent.
engine::GameObject* makeFull(engine::Scene& s, const std::string& name, engine::GameObject* parent) {
    engine::GameObject* o = s.createObject(name, parent);
    o->rect().stretchToParent();
    return o;
}

engine::Image* addImage(engine::GameObject* o, const std::string& sprite, engine::Color c) {
    return o->addComponent<engine::Image>(sprite, c);
}

engine::Text* addText(engine::GameObject* o, const std::string& text, float size, engine::Color c,
                      engine::Text::Align a) {
    return o->addComponent<engine::Text>(text, size, c, a);
}

engine::Button* makeButton(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                           const std::string& label, const std::string& sprite) {
    engine::GameObject* o = makeObject(s, name, parent, anchor, pos, size);
    auto* img = addImage(o, sprite);
    img->type = engine::Image::Type::Sliced;
    img->sliceBorder = 48;  // the button art's own corner, drawn at its own size
    auto* b = o->addComponent<engine::Button>();
    engine::GameObject* t = makeFull(s, "Text", o);
    // The text size follows the button's height: a button 140 high gets a label of 58.8.
    auto* txt = addText(t, label, size.y * 0.42f);
    txt->bold = true;
    txt->outline = engine::Color{0, 0, 0, 0.35f};
    return b;
}

engine::GameObject* makePointingHand(engine::Scene& s, const std::string& name,
                                     engine::GameObject* parent, engine::Vec2 pos) {
    engine::GameObject* hand = makeObject(s, name, parent, {0.5f, 0.5f}, pos, {130, 130});
    // The hand lies over what it points at, so it must let the pointer through.
    addImage(hand, "ui/hand")->raycastTarget = false;
    auto* bob = hand->addComponent<engine::TweenPosition>();
    // The tween works between fixed positions, so moving the hand later means changing both ends.
    // With pos (100, 50) it swings between (100, 50) and (80, 30), taking 0.45 seconds each way.
    bob->from = pos;
    bob->to = pos - engine::Vec2{20, 20};
    bob->duration = 0.45f;
    bob->style = engine::Tween::Style::PingPong;
    bob->ease = engine::Tween::Ease::InOutQuad;
    return hand;
}

}  // namespace content
