/*
 * Builds the settings page from code: its header, cards, rows, switches and links, and the cloud
 * save and save conflict panels. Small helpers make the repeated pieces, and the builders store
 * the objects that change later in fields of two managers added to the "Managers" object. Control
 * comes back through taps: each manager callback looks its manager up through the static instance
 * and does nothing if there is none. The server sharing switch stands apart, with a component of
 * its own on the toggle.
 */
#include "content/SettingsContent.h"

#include <functional>
#include <string>

#include "content/Prefabs.h"
#include "content/ScreenParts.h"
#include "content/ServicesContent.h"
#include "services/QVShareWithServerSwitch.h"
#include "ui/CloudSaveScreens.h"
#include "ui/SettingsManager.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using Quorvane::UI::ScreenName;
using Zephyra::CloudSaveScreens;
using Zephyra::SettingsManager;

namespace {

constexpr Color kOnGreen = Color::rgb(0x3fb950);
constexpr Color kOffGrey = Color::rgb(0xbcc5d1);
constexpr Color kMutedInk = Color::rgb(0x6b7a90);
// switchFace takes the track's radius and the places of knob and word from this size, so a change
// here moves them together.
constexpr Vec2 kSwitchSize{200, 88};

// Looked up at each tap instead of being captured, so a callback holds no pointer that could
// outlive the manager. The result can be null, and callers test it.
SettingsManager* settings() {
    return SettingsManager::instance.get();
}

// Draws a plain colour, with no sprite. By default it lets the pointer through, so a shape laid
// over a switch does not take the tap meant for the object behind it.
engine::Image* rounded(GameObject* o, Color c, float radius, bool catches = false) {
    auto* img = addImage(o, "", c);
    img->cornerRadius = radius;
    img->raycastTarget = catches;
    return img;
}

// One face of an on/off switch: the track in its colour, the knob at its end and the word on
// the other side. The faces are drawn over the object the switch catches the pointer with.
GameObject* switchFace(engine::Scene& s, const std::string& name, GameObject* parent, bool on) {
    GameObject* face = makeFull(s, name, parent);
    rounded(face, on ? kOnGreen : kOffGrey, kSwitchSize.y / 2);
    // The knob's centre sits half the track's height from its end: 200 - 44 = 156 for ON, 44 for
    // OFF. With a knob 72 wide that leaves 8 units at the end. The word, 90 wide and centred 62
    // from the other end, stops at 107 for ON, short of the knob's left edge at 120.
    const float knobX = on ? kSwitchSize.x - kSwitchSize.y / 2 : kSwitchSize.y / 2;
    GameObject* knob = makeObject(s, "Knob", face, {0, 0.5f}, {knobX, 0}, {72, 72});
    addImage(knob, "ui/circle", Color::white())->raycastTarget = false;
    GameObject* word =
        makeObject(s, "Text", face, {0, 0.5f}, {on ? 62.0f : kSwitchSize.x - 62, 0}, {90, 60});
    auto* t = addText(word, on ? "ON" : "OFF", 34, on ? Color::white() : kMutedInk);
    t->bold = true;
    return face;
}

// A mute switch as two objects, one shown at a time: the ON face (playing) mutes when tapped,
// the OFF face (muted) unmutes.
void faceSwitch(engine::Scene& s, GameObject* row, const std::string& onName,
                const std::string& offName, std::function<void(bool)> mute,
                engine::Handle<GameObject>& onField, engine::Handle<GameObject>& offField) {
    // The centre is 130 in from the row's right edge and the switch 200 wide, which leaves 30
    // units to the edge. toggleSwitch uses the same place, so both kinds of switch line up.
    GameObject* holder = makeObject(s, "Switch", row, {1, 0.5f}, {-130, 0}, kSwitchSize);
    for (bool on : {true, false}) {
        GameObject* o = makeFull(s, on ? onName : offName, holder);
        addImage(o, "", Color{1, 1, 1, 0});  // catches the pointer over the whole switch
        switchFace(s, "Face", o, on);
        // The face's own state doubles as the argument: the ON face passes true, which asks for
        // mute, and the OFF face passes false.
        o->addComponent<engine::Button>()->onClick.add([mute, on] { mute(on); });
        (on ? onField : offField) = engine::Handle<GameObject>(o);
    }
}

// A switch that is one Toggle: the OFF face always, the ON face as its check mark.
engine::Toggle* toggleSwitch(engine::Scene& s, GameObject* row, const std::string& name,
                             Vec2 size = kSwitchSize) {
    // `size` changes only the area that catches the pointer and the track stretched over it; the
    // knob and the word stay where kSwitchSize puts them.
    GameObject* o = makeObject(s, name, row, {1, 0.5f}, {-130, 0}, size);
    addImage(o, "", Color{1, 1, 1, 0});
    switchFace(s, "OffFace", o, false);
    // Made after the OFF face so that it covers it. In the other order OFF would hide the check
    // mark, and the switch would look the same in both states.
    GameObject* onFace = switchFace(s, "Checkmark", o, true);
    auto* t = o->addComponent<engine::Toggle>();
    t->graphic = onFace;
    return t;
}

// A row of the settings card: an icon, a caption and, below it, an optional note.
GameObject* settingRow(engine::Scene& s, const std::string& name, GameObject* card, float y,
                       const std::string& icon, const std::string& caption,
                       const std::string& note = "") {
    // `y` is the row's centre, measured from the card's top. Across its 860 units the icon disc
    // ends at 136, the caption runs from 180 to 600 and a switch begins at 630, so a wider caption
    // would run under the switch.
    GameObject* row = makeObject(s, name, card, {0.5f, 0}, {0, y}, {860, 150});
    GameObject* disc = makeObject(s, "IconBack", row, {0, 0.5f}, {80, 0}, {112, 112});
    addImage(disc, "ui/circle", Color::rgb(0xe3effc))->raycastTarget = false;
    GameObject* pic = makeObject(s, "Icon", disc, {0.5f, 0.5f}, {0, 0}, {84, 84});
    auto* img = addImage(pic, icon);
    img->preserveAspect = true;
    img->raycastTarget = false;
    // A note of two lines lifts the caption further.
    const bool twoLines = note.size() > 28;
    // The length stands in for measuring the text: 26 characters, as in "Crates, gifts and
    // boosters", count as one line, and 29 or more as two. With two lines the caption's box ends 2
    // above the row's centre and the note's begins at the centre; with one line they are 4 apart.
    const float captionY = note.empty() ? 0 : twoLines ? -34 : -22;
    GameObject* c = makeObject(s, "Caption", row, {0, 0.5f}, {390, captionY}, {420, 64});
    auto* ct = addText(c, caption, 44, kInk, engine::Text::Align::MiddleLeft);
    ct->bold = true;
    if (!note.empty()) {
        GameObject* n = makeObject(s, "Note", row, {0, 0.5f}, {390, twoLines ? 32.0f : 34.0f},
                                   {420, twoLines ? 64.0f : 40.0f});
        addText(n, note, 26, kMutedInk, engine::Text::Align::MiddleLeft);
    }
    return row;
}

// `y` is the line's centre from the card's top. The radius is half the height, which rounds the
// ends.
void divider(engine::Scene& s, GameObject* card, float y) {
    GameObject* d = makeObject(s, "Divider", card, {0.5f, 0}, {0, y}, {800, 3});
    rounded(d, Color::rgb(0xdde5ef), 1.5f);
}

// Here `y` is the top edge, while rows, titles and buttons are placed by their centre; hence the
// added half height. A card at 250 with height 700 has its centre at 600 and ends at 950.
GameObject* card(engine::Scene& s, const std::string& name, GameObject* page, float y,
                 float height) {
    GameObject* c = makeObject(s, name, page, {0.5f, 0}, {0, y + height / 2}, {960, height});
    auto* img = addImage(c, "ui/panel");
    img->type = engine::Image::Type::Sliced;
    img->sliceBorder = 48;
    return c;
}

void sectionTitle(engine::Scene& s, GameObject* page, float y, const std::string& text) {
    GameObject* o = makeObject(s, "Section_Text", page, {0.5f, 0}, {0, y}, {900, 60});
    auto* t = addText(o, text, 38, Color::white());
    t->bold = true;
    t->outline = Color::rgb(0x1d4e89, 0.8f);
}

// A link to one of the studio's pages: a coloured button with the site's name.
void socialButton(engine::Scene& s, GameObject* parent, const std::string& name, float x,
                  const std::string& label, const std::string& sprite,
                  void (SettingsManager::*op)()) {
    engine::Button* b =
        makeButton(s, name, parent, {0.5f, 0.5f}, {x, 0}, {290, 110}, label, sprite);
    if (auto* t = b->gameObject()->find("Text")) t->getComponent<engine::Text>()->fontSize = 34;
    // The member pointer is stored in the callback and applied to whichever manager exists at the
    // tap, so one helper serves links and save buttons alike.
    b->onClick.add([op] {
        if (SettingsManager* m = settings()) (m->*op)();
    });
}

// "Share with our server": the player's answer to the consent question, to change at any time,
// and the privacy page beside it. A card of its own, so the other settings stay as they were.
void buildServerSharing(engine::Scene& s, GameObject* page, float y) {
    GameObject* c = card(s, "PrivacyCard", page, y, 150);
    // The note's place, below the caption, holds the link to the privacy page.
    GameObject* row =
        settingRow(s, "ShareWithServer", c, 75, "ui/lock", "SHARE WITH OUR SERVER", " ");
    // The note of a single space is not empty, so settingRow still lifts the caption by 22 and
    // leaves room below it. The smaller size lets these 21 characters fit the caption's 420 units.
    if (GameObject* caption = row->find("Caption"))
        caption->getComponent<engine::Text>()->fontSize = 28;
    engine::Toggle* t = toggleSwitch(s, row, "shareWithServerToggle");
    // No onClick is added and no SettingsManager field is set: the component is given the toggle
    // and deals with it itself.
    auto* sw = t->gameObject()->addComponent<Quorvane::QVShareWithServerSwitch>();
    sw->toggle = t;
    // Measured from the row's top centre. 109 down is 34 below the middle of a row 150 high, the
    // height of a one-line note. The link is ten font sizes wide, 280, so it begins at 430 - 118 -
    // 140 = 172, close to the caption's left edge at 180.
    addPrivacyPolicyLink(s, row, {-118, 109}, 28);
}

// The cloud save: its button in the save row, and the page it opens over Settings.
void buildCloudSave(engine::Scene& s, GameObject* page, GameObject* saveRow) {
    // Without this object there is no place for the manager, so neither the button nor the panels
    // are made.
    GameObject* managers = s.find("Managers");
    if (!managers) return;
    auto* c = managers->addComponent<CloudSaveScreens>();
    // `c` serves only to fill the fields while building; callbacks copy this lambda and ask for
    // the instance anew at each tap.
    auto cloud = [] { return CloudSaveScreens::instance.get(); };
    // The third button of the save row: centres at -318, 0 and 318 with widths of 310 leave gaps
    // of 8.
    engine::Button* open = makeButton(s, "Button_OpenCloudSave", saveRow, {0.5f, 0.5f}, {318, 0},
                                      {310, 110}, "CLOUD SAVE", "ui/button/indigo");
    if (auto* t = open->gameObject()->find("Text")) t->getComponent<engine::Text>()->fontSize = 30;
    open->onClick.add([cloud] {
        if (CloudSaveScreens* m = cloud()) m->Button_OpenCloudSave();
    });

    GameObject* panel = makeFull(s, "CloudSave", page);
    addImage(panel, "", Color{0, 0, 0, 0.45f});  // nothing beneath is touched while it is up
    c->cloudSavePanel = panel;
    GameObject* box = card(s, "CloudSaveCard", panel, 360, 1320);
    makeLabel(s, "cloudTitle_Text", box, 90, {860, 90}, "CLOUD SAVE", 64, kTitleBlue, true);
    makeLabel(s, "cloudNote_Text", box, 175, {860, 80},
              "One game on all your devices, kept by our save service.", 30, kMutedInk);
    GameObject* onRow = settingRow(s, "CloudOnOff", box, 290, "ui/gear", "CLOUD SAVE",
                                   "Off: this device leaves it");
    engine::Toggle* toggle = toggleSwitch(s, onRow, "cloudSaveToggle");
    toggle->onClick.add([cloud] {
        if (CloudSaveScreens* m = cloud()) m->Button_ToggleCloudSave();
    });
    c->cloudSaveToggle = toggle;
    divider(s, box, 375);
    c->cloudStatus_Text = makeLabel(s, "cloudStatus_Text", box, 435, {860, 60},
                                    "cloud save: off", 36, kInk, true);
    // This button and the next have the same place and size, so they are meant to be shown one at
    // a time; the manager gets both objects in its fields to switch between them.
    engine::Button* link = makeAction(s, "Button_LinkDevice", box, {0, 545}, {560, 120},
                                      "LINK A DEVICE", "ui/button", [cloud] {
                                          if (CloudSaveScreens* m = cloud()) m->Button_LinkDevice();
                                      });
    c->linkButton = link->gameObject();
    engine::Button* enter = makeAction(s, "Button_EnterCode", box, {0, 545}, {560, 120},
                                       "ENTER A CODE", "ui/button/orange", [cloud] {
                                           if (CloudSaveScreens* m = cloud()) m->Button_EnterCode();
                                       });
    c->enterButton = enter->gameObject();
    // This label and the two below start empty but have fixed places, so nothing moves when they
    // are filled or cleared.
    c->linkCode_Text =
        makeLabel(s, "linkCode_Text", box, 680, {860, 110}, "", 96, kTitleBlue, true);
    c->linkCountdown_Text =
        makeLabel(s, "linkCountdown_Text", box, 765, {860, 50}, "", 30, kMutedInk);
    c->otherDevices_Text =
        makeLabel(s, "otherDevices_Text", box, 850, {860, 50}, "", 32, kMutedInk, true);
    // Row centres are 930, 1030 and so on, each row 90 high. A third row ends at 1175, exactly
    // where the CLOSE button begins (1230 - 55), so a kDeviceRows above three needs the layout
    // moved as well.
    for (int row = 0; row < CloudSaveScreens::kDeviceRows; ++row) {
        GameObject* r = makeObject(s, "Device" + std::to_string(row + 1), box, {0.5f, 0},
                                   {0, 930.0f + 100.0f * row}, {860, 90});
        GameObject* n = makeObject(s, "deviceName_Text", r, {0, 0.5f}, {260, 0}, {500, 80});
        c->deviceName_Text[row] = addText(n, "", 38, kInk, engine::Text::Align::MiddleLeft);
        engine::Button* unlinkButton =
            makeButton(s, "Button_UnlinkDevice", r, {1, 0.5f}, {-140, 0}, {260, 86}, "UNLINK",
                       "ui/button/orange");
        if (auto* t = unlinkButton->gameObject()->find("Text"))
            t->getComponent<engine::Text>()->fontSize = 30;
        // `row` is captured by value because the loop is long over when the tap comes. It counts
        // from 0 and matches the index in deviceRow and deviceName_Text, while the object names
        // count from 1.
        unlinkButton->onClick.add([cloud, row] {
            if (CloudSaveScreens* m = cloud()) m->Button_UnlinkDevice(row);
        });
        c->deviceRow[row] = r;
    }
    makeAction(s, "Button_CloseCloudSave", box, {0, 1230}, {360, 110}, "CLOSE", "ui/button/orange",
               [cloud] {
                   if (CloudSaveScreens* m = cloud()) m->Button_CloseCloudSave();
               });

    // Both saves changed since the last sync: the player sees both and chooses.
    GameObject* ask = makeFull(s, "CloudConflict", page->parent());
    // The panel hangs under the page's parent, not under the page, so the question does not depend
    // on Settings being the page on show.
    addImage(ask, "", Color{0, 0, 0, 0.55f});
    c->conflictPanel = ask;
    GameObject* sheet = card(s, "CloudConflictCard", ask, 360, 1200);
    makeLabel(s, "conflictTitle_Text", sheet, 95, {860, 90}, "TWO SAVES", 64, kTitleBlue, true);
    makeLabel(s, "conflictNote_Text", sheet, 190, {860, 90},
              "This device and another both played since they last met. Keep one; the other "
              "is backed up first.",
              30, kMutedInk);
    // One pass for each save. The columns are 420 wide and centred 225 either side of the middle,
    // which leaves 30 between them. Each button repeats its column's x and width, so the choice
    // stands right under the save it keeps.
    for (bool mine : {true, false}) {
        const float x = mine ? -225 : 225;
        GameObject* column = makeObject(s, mine ? "ThisDevice" : "OtherDevice", sheet, {0.5f, 0},
                                        {x, 620}, {420, 640});
        rounded(column, Color::rgb(mine ? 0xe3effc : 0xfdebd9), 36);
        engine::Text* t = makeLabel(s, mine ? "thisDevice_Text" : "otherDevice_Text", column, 320,
                                    {380, 600}, "", 34, kInk, true);
        (mine ? c->thisDevice_Text : c->otherDevice_Text) = t;
        engine::Button* b = makeAction(
            s, mine ? "Button_KeepThisDevice" : "Button_TakeTheOther", sheet, {x, 1060},
            {420, 130}, mine ? "KEEP THIS DEVICE" : "TAKE THE OTHER",
            mine ? "ui/button" : "ui/button/orange", [cloud, mine] {
                // `mine` is captured by value and decides which of the two choices this button
                // makes; swapping them would keep the wrong save.
                if (CloudSaveScreens* m = cloud())
                    mine ? m->Button_KeepThisDevice() : m->Button_TakeTheOther();
            });
        if (auto* bt = b->gameObject()->find("Text")) bt->getComponent<engine::Text>()->fontSize = 34;
    }
}

}  // namespace

// Places are fixed distances from the page's top: the main card takes 250 to 950, the links end at
// 1170, the save row at 1365, the sharing card at 1550, the maintenance card at 1715 and its
// buttons at 1835. Nothing flows, so a taller section means moving those below it by hand.
void buildSettings(engine::Scene& s, GameObject* canvas) {
    GameObject* page = makePanel(s, canvas, ScreenName::Settings, true);
    addImage(makeFull(s, "Background", page), "ui/sky");

    // The header: BACK on the left and the title centred in the room beside it, so the title
    // never runs under the button.
    GameObject* header = makeObject(s, "Header", page, {0.5f, 0}, {0, 100}, {1080, 200});
    addImage(header, "", Color::rgb(0x3d93f0));
    GameObject* shade = makeObject(s, "Shade", header, {0.5f, 1}, {0, 4}, {1080, 8});
    addImage(shade, "", Color{0, 0, 0, 0.12f})->raycastTarget = false;
    makeBackButton(s, header, {0, 0.5f}, {135, 0}, {210, 110}, "BACK", "ui/button/orange");
    // 560 wide and centred on a header of 1080, the title begins at 260, 20 past the right edge of
    // the BACK button (135 + 105 = 240).
    GameObject* title = makeObject(s, "title_Text", header, {0.5f, 0.5f}, {0, 0}, {560, 120});
    auto* tt = addText(title, "SETTINGS", 72, Color::white());
    tt->bold = true;
    tt->outline = Color{0, 0, 0, 0.3f};

    // "Managers" must be in the scene before this runs. Without it the page stops at its
    // background and header, which still leaves the player a way back.
    auto* m = s.find("Managers") ? s.find("Managers")->addComponent<SettingsManager>() : nullptr;
    if (!m) return;

    // Sound and notifications.
    GameObject* main = card(s, "SettingsCard", page, 250, 700);
    GameObject* sound = settingRow(s, "Sound", main, 100, "ui/speaker", "SOUND EFFECTS");
    // The last two arguments are references to the manager's fields, which faceSwitch fills with
    // the ON and OFF objects; this is why the manager is added before the rows are built.
    faceSwitch(
        s, sound, "soundON_Button", "soundOFF_Button",
        [](bool mute) {
            if (SettingsManager* sm = settings()) sm->Button_MuteSound(mute);
        },
        m->soundON_Button, m->soundOFF_Button);
    // Rows stand 165 apart, at 100, 265, 430 and 595, and each divider lies halfway between two of
    // them: (100 + 265) / 2 is about 183.
    divider(s, main, 183);
    GameObject* music = settingRow(s, "Music", main, 265, "ui/note", "MUSIC");
    faceSwitch(
        s, music, "musicON_Button", "musicOFF_Button",
        [](bool mute) {
            if (SettingsManager* sm = settings()) sm->Button_MuteMusic(mute);
        },
        m->musicON_Button, m->musicOFF_Button);
    divider(s, main, 348);
    GameObject* notes = settingRow(s, "Notifications", main, 430, "ui/bell", "NOTIFICATIONS",
                                   "Crates, gifts and boosters");
    engine::Toggle* nt = toggleSwitch(s, notes, "localNotificationToggle");
    // Unlike the mute buttons, this callback passes no state; the manager has the toggle itself in
    // a field.
    nt->onClick.add([] {
        if (SettingsManager* sm = settings()) sm->Button_ToggleNotification();
    });
    m->localNotificationToggle = nt;
    divider(s, main, 512);
    GameObject* vib = settingRow(s, "Vibration", main, 595, "ui/vibrate", "VIBRATION",
                                 "Kept for phones: this window has nothing to vibrate");
    engine::Toggle* vt = toggleSwitch(s, vib, "vibrationToggle");
    vt->onClick.add([] {
        if (SettingsManager* sm = settings()) sm->Button_ToggleVibration();
    });
    m->vibrationToggle = vt;

    // The studio's pages.
    sectionTitle(s, page, 1000, "FOLLOW ZEPHYRA");
    GameObject* social = makeObject(s, "Social", page, {0.5f, 0}, {0, 1110}, {960, 120});
    socialButton(s, social, "Button_FacebookClicked", -315, "FACEBOOK", "ui/button/indigo",
                 &SettingsManager::Button_FacebookClicked);
    socialButton(s, social, "Button_TwitterClicked", 0, "TWITTER", "ui/button/sky",
                 &SettingsManager::Button_TwitterClicked);
    socialButton(s, social, "Button_InstagramClicked", 315, "INSTAGRAM", "ui/button/pink",
                 &SettingsManager::Button_InstagramClicked);

    // The save code, to keep the game safe or take it to another machine.
    sectionTitle(s, page, 1215, "YOUR SAVE");
    GameObject* save = makeObject(s, "SaveCode", page, {0.5f, 0}, {0, 1305}, {960, 120});
    socialButton(s, save, "Button_ExportSave", -318, "COPY SAVE CODE", "ui/button",
                 &SettingsManager::Button_ExportSave);
    socialButton(s, save, "Button_ImportSave", 0, "LOAD SAVE CODE", "ui/button/orange",
                 &SettingsManager::Button_ImportSave);
    // socialButton makes buttons 290 wide with 34-point labels. These labels are longer, so both
    // buttons are widened to match the cloud save button and their text is made smaller. The names
    // must equal those given above: a renamed button would not be found and would keep the old
    // size without an error.
    for (const char* name : {"Button_ExportSave", "Button_ImportSave"})
        if (GameObject* b = save->find(name)) {
            b->rect().sizeDelta = {310, 110};
            b->find("Text")->getComponent<engine::Text>()->fontSize = 30;
        }
    buildCloudSave(s, page, save);

    // Maintenance: a small switch that shows three buttons for trying the game out.
    buildServerSharing(s, page, 1400);
    GameObject* tools = card(s, "MaintenanceCard", page, 1565, 150);
    GameObject* toolsRow =
        settingRow(s, "Maintenance", tools, 75, "ui/gear", "MAINTENANCE", "Tools for testing");
    engine::Toggle* dt = toggleSwitch(s, toolsRow, "toggle_dummyButtons");
    dt->onClick.add([] {
        if (SettingsManager* sm = settings()) sm->Button_ToggleDummyButtons();
    });
    m->toggle_dummyButtons = dt;
    // The three tool buttons are children of the page, not of the card, and sit below its end at
    // 1715. At 300 wide and 320 apart they leave gaps of 20.
    engine::Button* coins = makeButton(s, "dummyButton_AddVirtualCurrency", page, {0.5f, 0},
                                       {-320, 1780}, {300, 110}, "+1M COINS", "ui/button");
    coins->onClick.add([] {
        if (SettingsManager* sm = settings()) sm->Button_AddVirtualCurrency();
    });
    // Nothing here hides the tool buttons; the manager gets each one's object in a field, so it
    // can show or hide them with the switch.
    m->dummyButton_AddVirtualCurrency = coins->gameObject();
    engine::Button* level = makeButton(s, "dummyButton_IncreaseLevel", page, {0.5f, 0}, {0, 1780},
                                       {300, 110}, "LEVEL UP", "ui/button/orange");
    level->onClick.add([] {
        if (SettingsManager* sm = settings()) sm->Button_IncreaseLevel();
    });
    m->dummyButton_IncreaseLevel = level->gameObject();
    engine::Button* counts = makeButton(s, "dummyButton_Achievements", page, {0.5f, 0}, {320, 1780},
                                        {300, 110}, "TROPHIES", "ui/button/indigo");
    counts->onClick.add([] {
        if (SettingsManager* sm = settings()) sm->Button_AchievementCounts();
    });
    m->dummyButton_Achievements = counts->gameObject();

    // A fixed text in a box from 1860 to 1904, which leaves 25 units under the tool buttons.
    GameObject* foot = makeObject(s, "Version_Text", page, {0.5f, 0}, {0, 1882}, {900, 44});
    addText(foot, "Zephyra by Quorvane", 30, Color::rgb(0x1d4e89, 0.8f));
}

}  // namespace content
