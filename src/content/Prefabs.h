#pragma once
#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"

// Small builder functions ("prefabs") that every screen is made of.
namespace content {

// A plain object placed by anchor, anchored position and size (canvas units, y down).
engine::GameObject* makeObject(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
// An object that fills its parent.
engine::GameObject* makeFull(engine::Scene& s, const std::string& name, engine::GameObject* parent);
engine::Image* addImage(engine::GameObject* o, const std::string& sprite,
                        engine::Color c = engine::Color::white());
engine::Text* addText(engine::GameObject* o, const std::string& text, float size,
                      engine::Color c = engine::Color::white(),
                      engine::Text::Align a = engine::Text::Align::MiddleCenter);
// A labelled button: a picture that catches the pointer, a Button and a child "Text" label.
engine::Button* makeButton(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                           const std::string& label, const std::string& sprite = "ui/button");

// A pointing hand that bobs towards its parent's centre from `pos` (relative to that centre),
// telling the player where to tap.
engine::GameObject* makePointingHand(engine::Scene& s, const std::string& name,
                                     engine::GameObject* parent, engine::Vec2 pos);

}  // namespace content
