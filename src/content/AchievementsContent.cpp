/*
 * Builds three object trees: the achievements page, one entry of its list, and the popup shown
 * when an achievement is reached. The page builder lays out a scrolling column and a header, then
 * turns the table's specs into sets bound to the save store and gives them to a manager, together
 * with the column, the entry builder and the picture names. Entries are not made here: the manager
 * gets a function that builds one under a given parent. Texts that depend on progress start empty,
 * for the scripts to fill. Positions count down from the top edge.
 */
#include "content/AchievementsContent.h"

#include <string>

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "engine/Layout.h"
#include "engine/ScrollView.h"
#include "engine/Services.h"
#include "engine/Tween.h"
#include "progression/AchievementsManager.h"
#include "progression/Script_AchievementUnlocked.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using Quorvane::UI::ScreenName;

namespace {

constexpr Vec2 kItemSize{1000, 250};
// Used twice, as the header's height and as the top of the list, so the two always meet: on a
// canvas 1920 high the list gets 1700 and runs from 220 to the bottom.
constexpr float kHeaderHeight = 220;

// A column that grows to hold its children, so the scroll view knows how far the list runs.
class FittingColumn final : public engine::VerticalLayoutGroup {
  public:
    // The base call has to come first, because preferredHeight() reports what it has just
    // measured. Three entries of 250 with the page's spacing of 24 and padding of 30 and 60 give
    // 750 + 48 + 90 = 888. The width is left as it was set.
    void calculateLayoutInputVertical() override {
        VerticalLayoutGroup::calculateLayoutInputVertical();
        rect().sizeDelta.y = preferredHeight();
    }
};

// `centre` is measured from the item's top left corner. The text is left-aligned, so it begins at
// centre.x minus half the width: 465 - 265 = 200 for both callers.
engine::Text* itemText(engine::Scene& s, const std::string& name, GameObject* item, Vec2 centre,
                       Vec2 size, float fontSize, Color c, bool bold) {
    GameObject* o = makeObject(s, name, item, {0, 0}, centre, size);
    auto* t = addText(o, "", fontSize, c, engine::Text::Align::MiddleLeft);
    t->bold = bold;
    return t;
}

}  // namespace

GameObject* buildAchievementItem(engine::Scene& s, GameObject* parent) {
    GameObject* item = s.createObject("Item_Achievement", parent);
    item->rect().place({0, 0}, kItemSize * 0.5f, kItemSize);
    auto* bg = addImage(item, "ui/panel");
    bg->type = engine::Image::Type::Sliced;
    bg->sliceBorder = 48;

    // Covers x 30 to 180, which leaves a gap of 20 before the texts at 200.
    GameObject* ribbon =
        makeObject(s, "Image_AchivementRibbon", item, {0, 0.5f}, {105, 0}, {150, 200});
    auto* ri = addImage(ribbon, "achievement/ribbon/1");
    ri->preserveAspect = true;
    ri->raycastTarget = false;

    // Name and description run from x 200 to 730, exactly where the reward button begins (1000 -
    // 150 - 120), so widening them would put text under the button.
    itemText(s, "Text_AchievementName", item, {465, 58}, {530, 60}, 44, kTitleBlue, true);
    itemText(s, "Text_AchivementDescription", item, {465, 115}, {530, 50}, 30, kInk, false);

    GameObject* barBack = makeObject(s, "ProgressBg", item, {0, 0}, {455, 188}, {510, 52});
    auto* bb = addImage(barBack, "", Color::rgb(0x1d4e89, 0.25f));
    bb->cornerRadius = 26;
    bb->raycastTarget = false;
    // The bar's fill and label are the item's own children (drawn over the back), so a script
    // names them from the item.
    GameObject* fillObj = makeObject(s, "Image_ProgressFg", item, {0, 0}, {455, 188}, {502, 44});
    // The fill is 8 smaller than its back in both directions, which shows a rim of 4 all round.
    // Both corner radii are half the height (22 of 44, 26 of 52), giving round ends. With a
    // horizontal Filled image, progress changes how much is drawn and the rect keeps its size.
    auto* fill = addImage(fillObj, "", Color::rgb(0x4cc35a));
    fill->cornerRadius = 22;
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    GameObject* label = makeObject(s, "Text_Label_Progress", item, {0, 0}, {455, 188}, {510, 52});
    auto* lt = addText(label, "", 32, Color::white());
    lt->bold = true;
    lt->outline = Color::rgb(0x1d4e89, 0.9f);

    for (int k = 0; k < 3; ++k) {
        // The centres lie at -218, -150 and -82 from the right edge, so the middle star stands
        // right above the reward button, which is also centred at -150.
        GameObject* star = makeObject(s, "Star" + std::to_string(k + 1), item, {1, 0},
                                      {-218 + 68.0f * k, 50}, {62, 62});
        auto* st = addImage(star, "ui/star/grey");
        st->preserveAspect = true;
        st->raycastTarget = false;
    }

    // The reward button: its face says whether it can be claimed; its third child holds the
    // amount.
    GameObject* button = makeObject(s, "Button_Reward", item, {1, 0}, {-150, 168}, {240, 120});
    addImage(button, "ui/button/grey");
    button->addComponent<engine::Button>();
    // Icon, Text and Amount must be created in this order: a new child put before Amount would
    // shift it from third place, where it is looked for.
    GameObject* coin = makeObject(s, "Icon", button, {0, 0}, {42, 80}, {44, 44});
    addImage(coin, "ui/coin")->raycastTarget = false;
    GameObject* caption = makeObject(s, "Text", button, {0.5f, 0}, {0, 36}, {220, 44});
    auto* ct = addText(caption, "CLAIM", 34);
    ct->bold = true;
    ct->outline = Color{0, 0, 0, 0.35f};
    GameObject* amount = makeObject(s, "Amount", button, {0, 0}, {152, 80}, {160, 40});
    auto* at = addText(amount, "0", 32, Color::white(), engine::Text::Align::MiddleLeft);
    at->bold = true;
    at->outline = Color{0, 0, 0, 0.35f};
    return item;
}

// Returns the page's panel. Without a save store the page and the manager are still built, but the
// manager gets no sets.
GameObject* buildAchievements(engine::Scene& s, GameObject* canvas,
                              const std::vector<Zephyra::AchievementSetSpec>& sets) {
    GameObject* panel = makePanel(s, canvas, ScreenName::Achievements, true);
    addImage(makeFull(s, "Background", panel), "", Color::rgb(0xeaf3fb));

    // The list scrolls under the header, which is built after it and so stays on top.
    const float listHeight = s.canvasSize().y - kHeaderHeight;
    GameObject* view = makeObject(s, "Scroll View", panel, {0.5f, 0},
                                  {0, kHeaderHeight + listHeight * 0.5f}, {1080, listHeight});
    addImage(view, "", Color{1, 1, 1, 0});  // catches the drags between the items
    view->addComponent<engine::RectMask>();
    GameObject* root = s.createObject("gridRoot", view);
    // Both anchors sit on one point, so sizeDelta is the column's real size, as FittingColumn
    // needs when it writes the height. The height given here lasts until the first layout pass.
    root->rect().anchorMin = root->rect().anchorMax = {0, 0};
    root->rect().pivot = {0, 0};
    root->rect().sizeDelta = {1080, listHeight};
    auto* column = root->addComponent<FittingColumn>();
    column->spacing = {0, 24};
    column->paddingTop = 30;
    column->paddingBottom = 60;
    auto* scroll = view->addComponent<engine::ScrollView>();
    scroll->content = root;

    GameObject* header =
        makeObject(s, "Header", panel, {0.5f, 0}, {0, kHeaderHeight * 0.5f}, {1080, kHeaderHeight});
    addImage(header, "", Color::rgb(0x3d93f0));
    // Centred in the room the BACK button (x 30 to 250) and the trophy (x 920 to 1040) leave.
    makeLabel(s, "title_Text", header, 110, {560, 120}, "ACHIEVEMENTS", 60, Color::white(), true)
        ->outline = Color{0, 0, 0, 0.3f};
    makeBackButton(s, header, {0, 0}, {140, 110}, {220, 120}, "BACK", "ui/button/orange");
    GameObject* trophy = makeObject(s, "Trophy", header, {1, 0}, {-100, 110}, {120, 120});
    auto* ti = addImage(trophy, "ui/trophy");
    ti->preserveAspect = true;
    ti->raycastTarget = false;

    // The manager stands outside the page: the page is hidden most of the time, and the
    // manager's first build and its rebuilds after a claim must run meanwhile.
    GameObject* managerObj = s.createObject("AchievementsManager", canvas);
    auto* m = managerObj->addComponent<Zephyra::AchievementsManager>();
    if (engine::SaveStore* store = s.services().store)
        for (const Zephyra::AchievementSetSpec& spec : sets) {
            // Sets keep the order of the table, where the position in the list equals the
            // AchievementType; sorting or skipping here would break that match.
            Zephyra::AchievementSet set;
            set.TYPE = spec.TYPE;
            for (const Zephyra::AchievementSpec& tier : spec.ACHIEVEMENTS)
                set.ACHIEVEMENTS.emplace_back(*store, tier);
            m->achievementSets.push_back(std::move(set));
        }
    // Captures nothing and takes scene and parent as arguments, so the manager can keep calling it
    // long after this function has returned.
    m->achievementItemTemplate = [](engine::Scene& sc, GameObject* p) {
        return buildAchievementItem(sc, p);
    };
    m->gridRoot = root;
    m->rewardClaim = "ui/button";
    // The grey button, the grey star and the first ribbon are also the pictures
    // buildAchievementItem starts with, so a renamed picture has to change in both places.
    m->rewardNotAvailble = "ui/button/grey";
    m->achievementSetComplete = "achievement/complete";
    m->ribbon1 = "achievement/ribbon/1";
    m->ribbon2 = "achievement/ribbon/2";
    m->ribbon3 = "achievement/ribbon/3";
    m->starGrey = "ui/star/grey";
    m->starGold = "ui/star";
    // Looked up by name at this moment, so the object must already be in the scene when the page
    // is built.
    m->achievementsButton = s.find("achievementsButton");
    return panel;
}

GameObject* buildAchievementUnlocked(engine::Scene& s, GameObject* canvas) {
    GameObject* panel = makePanel(s, canvas, ScreenName::AchievementUnlocked, false);
    // The dimmed board catches the pointer while the popup is up, as under every dialog.
    GameObject* overlay = makeFull(s, "overlay", panel);
    addImage(overlay, "", Color{0, 0, 0, 0.45f});
    auto* dimIn = overlay->addComponent<engine::TweenAlpha>();
    // The tweens' 0.45 repeats the alpha of the overlay's image; the three values must agree or
    // the dimming jumps.
    dimIn->from = 0;
    dimIn->to = 0.45f;
    dimIn->duration = 0.25f;
    auto* dimOut = overlay->addComponent<engine::TweenAlpha>();
    dimOut->from = 0.45f;
    dimOut->to = 0;
    dimOut->delay = 1.5f;
    dimOut->duration = 0.3f;

    // A banner that drops in from above the top edge and goes back up before the popup closes.
    const Vec2 shown{0, 560}, hidden{0, -260};
    // The card is 340 high, so at the hidden centre of -260 its lower edge is at -90, fully off
    // screen. Shown, it covers y 390 to 730.
    GameObject* container = makeObject(s, "container", panel, {0.5f, 0}, shown, {900, 340});
    auto* card = addImage(container, "ui/panel");
    card->type = engine::Image::Type::Sliced;
    card->sliceBorder = 48;
    card->raycastTarget = false;
    auto* slideIn = container->addComponent<engine::TweenPosition>();
    slideIn->from = hidden;
    slideIn->to = shown;
    slideIn->duration = 0.4f;
    // OutBack runs slightly past the end point and settles back, which gives the drop its bounce.
    slideIn->ease = engine::Tween::Ease::OutBack;
    auto* slideOut = container->addComponent<engine::TweenPosition>();
    slideOut->from = shown;
    slideOut->to = hidden;
    // Same delay and duration as the overlay's fade-out, so banner and dimming leave together, 1.8
    // seconds after these tweens start.
    slideOut->delay = 1.5f;
    slideOut->duration = 0.3f;
    slideOut->ease = engine::Tween::Ease::InQuad;

    // Built before the trophy at the same point and larger (320 against 200), so the rays show
    // behind it.
    makeRays(s, "rays", container, {-300, 170}, 320);
    GameObject* trophy = makeObject(s, "Trophy", container, {0.5f, 0}, {-300, 170}, {200, 200});
    auto* ti = addImage(trophy, "ui/trophy");
    ti->preserveAspect = true;
    ti->raycastTarget = false;
    // The three texts share the centre x of 110. The widest begin at -190, just right of the
    // trophy, which ends at -200.
    GameObject* title = makeObject(s, "title_Text", container, {0.5f, 0}, {110, 95}, {600, 70});
    auto* tt = addText(title, "ACHIEVEMENT UNLOCKED!", 38, kTitleBlue);
    tt->bold = true;
    // The tier's own name, so the player knows what was reached.
    GameObject* name = makeObject(s, "name_Text", container, {0.5f, 0}, {110, 170}, {600, 70});
    auto* nt = addText(name, "", 42, kInk);
    nt->bold = true;
    GameObject* body = makeObject(s, "message_Text", container, {0.5f, 0}, {110, 250}, {580, 80});
    addText(body, "A reward is waiting for you.", 34, kInk);

    auto* popup = panel->addComponent<Zephyra::Script_AchievementUnlocked>();
    popup->container = container;
    popup->overlay = overlay;
    popup->name_Text = nt;
    return panel;
}

}  // namespace content
