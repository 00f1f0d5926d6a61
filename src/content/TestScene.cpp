/*
 * Lays out a single card over the sky and gives its empty label to Script_TestScene, which is the
 * only link between the layout and the script.
 */
#include "content/TestScene.h"

#include "content/Prefabs.h"
#include "ui/Script_TestScene.h"

namespace content {

void buildTestScene(engine::Scene& s) {
    using engine::Color;
    // With no parent, the canvas is the root that everything else in this scene hangs from.
    engine::GameObject* canvas = makeFull(s, "Canvas", nullptr);
    addImage(makeFull(s, "Background", canvas), "ui/sky")->raycastTarget = false;
    engine::GameObject* screen = makeFull(s, "TestScene", canvas);
    engine::GameObject* card = makeObject(s, "Card", screen, {0.5f, 0.5f}, {0, 0}, {900, 560});
    auto* bg = addImage(card, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;
    auto* title = addText(makeObject(s, "title_Text", card, {0.5f, 0}, {0, 110}, {800, 110}),
                          "TEST SCENE", 62, Color::rgb(0x1d4e89));
    title->bold = true;
    addText(makeObject(s, "Caption_Text", card, {0.5f, 0}, {0, 230}, {800, 70}), "DEVICE ID", 38,
            Color::rgb(0x7a8699))
        ->bold = true;
    engine::GameObject* field = makeObject(s, "DeviceIdField", card, {0.5f, 0}, {0, 360}, {800, 120});
    auto* fi = addImage(field, "", Color::rgb(0xeef2f7));
    fi->cornerRadius = 24;
    engine::GameObject* label = makeFull(s, "text_label_deviceID", field);
    auto* id = addText(label, "", 40, Color::rgb(0x2b2f3a));
    auto* script = screen->addComponent<Zephyra::Script_TestScene>();
    // The label is set after addComponent returns, so the script cannot count on it while it is
    // being added.
    script->text_label_deviceID = id;
}

}  // namespace content
