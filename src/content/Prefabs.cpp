#include "content/Prefabs.h"

namespace content {

engine::GameObject* makeObject(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = s.createObject(name, parent);
    o->rect().place(anchor, pos, size);
    return o;
}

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
    auto* txt = addText(t, label, size.y * 0.42f);
    txt->bold = true;
    txt->outline = engine::Color{0, 0, 0, 0.35f};
    return b;
}

}  // namespace content
