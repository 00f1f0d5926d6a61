#pragma once
#include <memory>
#include <string>

#include "engine/Controls.h"
#include "engine/Graphic.h"
#include "engine/Material.h"
#include "engine/Scene.h"
#include "records/GameRecords.h"
#include "ui/ScreenName.h"

// The pieces every panel is made of, shared by the screen builders (Screens.cpp, Dialogs.cpp).
namespace content {

inline constexpr engine::Color kInk = engine::Color::rgb(0x2b2f3a);
inline constexpr engine::Color kTitleBlue = engine::Color::rgb(0x1d4e89);
inline constexpr float kCardWidth = 900;

// A panel: a full-canvas object named by its screen, carrying its Screen, created hidden.
engine::GameObject* makePanel(engine::Scene& s, engine::GameObject* canvas,
                              Quorvane::UI::ScreenName name, bool fullScreen);
// The dimmed full-canvas backdrop of a dialog; it catches the pointer, so nothing beneath can be
// touched while the dialog is up.
engine::GameObject* makeBackdrop(engine::Scene& s, engine::GameObject* parent);
// A full-screen page's list: a "Scroll View" below the page's header (`top` high), dragged or
// wheeled and clipped to its window, holding a column named `listName` that fits its rows.
engine::GameObject* makeScrollingList(engine::Scene& s, engine::GameObject* panel,
                                      const std::string& listName, float top);
// A centred dialog card ("Card"), `height` tall, that grows in each time its panel is shown.
engine::GameObject* makeCard(engine::Scene& s, engine::GameObject* parent, float height,
                             engine::Vec2 offset = {0, 0});
// A line of text placed by its centre, measured from the top centre of `parent`.
engine::Text* makeLabel(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                        float y, engine::Vec2 size, const std::string& text, float fontSize,
                        engine::Color c = kInk, bool bold = false);
// A button placed from the top centre of `parent` whose click runs `fn`.
engine::Button* makeAction(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                           engine::Vec2 pos, engine::Vec2 size, const std::string& label,
                           const std::string& sprite, std::function<void()> fn);
// "Button_Back": closes the top panel through the screen manager.
engine::Button* makeBackButton(engine::Scene& s, engine::GameObject* parent, engine::Vec2 anchor,
                               engine::Vec2 pos, engine::Vec2 size, const std::string& label,
                               const std::string& sprite);
// Large slowly turning rays behind a dialog's picture.
engine::GameObject* makeRays(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                             engine::Vec2 pos, float size);
// Replays the object's and its children's one-shot tweens every time the object is shown.
void replayTweensOnShow(engine::GameObject* o);

// The dialogs (Dialogs.cpp).
engine::GameObject* buildMessagePanel(engine::Scene& s, engine::GameObject* canvas);
engine::GameObject* buildNewUnit(engine::Scene& s, engine::GameObject* canvas,
                                 std::shared_ptr<engine::Material> kiteMaterial);
engine::GameObject* buildRateUs(engine::Scene& s, engine::GameObject* canvas);
engine::GameObject* buildItemInformation(engine::Scene& s, engine::GameObject* canvas,
                                         Zephyra::GameRecords& records,
                                         std::shared_ptr<engine::Material> kiteMaterial);
engine::GameObject* buildQVMessagePanel(engine::Scene& s, engine::GameObject* canvas);

}  // namespace content
