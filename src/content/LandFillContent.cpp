/*
 * Builds the land-fill button's count badge and the two card screens that go with it, one offering
 * more fills for a video and one explaining the feature. Both screens come from one helper that
 * lays out the picture, title and message; the builders then add their own buttons. The press
 * handlers keep no pointer to the manager: they look up its shared instance when pressed.
 */
#include "content/LandFillContent.h"

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "economy/LandFillManager.h"
#include "ui/Script_LandFillTut.h"

namespace content {

using engine::Color;
using engine::GameObject;
using Quorvane::UI::ScreenName;
using Zephyra::LandFillManager;

void buildLandFillButton(engine::Scene& s, GameObject* button) {
    GameObject* badge = makeObject(s, "CountBadge", button, {1, 0}, {-30, 30}, {78, 78});
    addImage(badge, "ui/circle", Color::rgb(0xff4d5e))->raycastTarget = false;
    GameObject* num = makeFull(s, "fillsText", badge);
    // Starts blank, since the text is handed to the manager below as its label for the count.
    auto* t = addText(num, "", 40);
    t->bold = true;
    auto* m = button->addComponent<LandFillManager>();
    m->fillsText = t;
    // A button object without a Button component still gets the badge and the manager, but no
    // press handler.
    if (auto* b = button->getComponent<engine::Button>())
        b->onClick.add([] {
            // Looked up at press time, so a press while there is no manager does nothing.
            if (LandFillManager* lf = LandFillManager::Instance.get()) lf->FillLand();
        });
}

namespace {

// A card with a crate picture above the text; `video` puts a play sign over the crate.
GameObject* landFillCard(engine::Scene& s, GameObject* canvas, ScreenName name,
                         const std::string& title, const std::string& message, bool video) {
    GameObject* panel = makePanel(s, canvas, name, false);
    makeBackdrop(s, panel);
    GameObject* card = makeCard(s, panel, 900);
    makeLabel(s, "title_Text", card, 110, {820, 110}, title, 66, kTitleBlue, true);
    makeRays(s, "rays", card, {0, 330}, 520);
    GameObject* pic = makeObject(s, "Picture", card, {0.5f, 0}, {0, 330}, {300, 300});
    auto* img = addImage(pic, video ? "crate/video" : "crate/normal/2");
    img->preserveAspect = true;
    img->raycastTarget = false;
    makeLabel(s, "message_Text", card, 580, {780, 150}, message, 44);
    return card;
}

}  // namespace

void buildAutoLandFill(engine::Scene& s, GameObject* canvas) {
    GameObject* card =
        landFillCard(s, canvas, ScreenName::AutoLandFill, "OUT OF LAND FILLS",
                     "Watch a video to get " + std::to_string(LandFillManager::kVideoFills) +
                         " more land fills.",
                     true);
    // The two buttons are 380 wide with their positions 410 apart, which leaves 30 units between
    // them.
    makeBackButton(s, card, {0.5f, 0}, {-205, 780}, {380, 140}, "LATER", "ui/button/blue");
    makeAction(s, "WatchVideoToFillLand_Button", card, {205, 780}, {380, 140}, "WATCH", "ui/button",
               [] {
                   if (LandFillManager* lf = LandFillManager::Instance.get())
                       lf->WatchVideoToFillLand();
               });
}

void buildLandFillTut(engine::Scene& s, GameObject* canvas) {
    GameObject* card =
        landFillCard(s, canvas, ScreenName::LandFillTUT, "LAND FILLS",
                     "FILL drops a crate on every free cell at once. When you run out, a video "
                     "gets you more.",
                     false);
    // Attached to the card's parent, not to the card that landFillCard returns.
    card->parent()->addComponent<Zephyra::Script_LandFillTut>();
    makeBackButton(s, card, {0.5f, 0}, {0, 780}, {440, 140}, "GOT IT!", "ui/button");
}

}  // namespace content
