/*
 * Plays the game through taps, drags and waits, and checks what its dialogs and overlays show: the
 * message dialog, the delete question, the kite information panel, the new-kite dialog, the
 * loading picture and the start overlay. Most tests share DialogsTest, which opens the message
 * dialog, presses its buttons and reads which parts are switched on. Board cells count from 1, so
 * layBoard({2, 3}) puts kite 2 in cell 1 and kite 3 in cell 2. Timed checks read the scene on
 * either side of a moment, so changing a wait changes what they prove. The last test builds its
 * own session instead of using the fixture.
 */
#include "ScreensFixture.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Graphic.h"
#include "ui/LoadingScreen.h"
#include "ui/NewUnitMessage.h"

using Quorvane::UI::MessagePanel;
using Quorvane::UI::ScreenName;

namespace {

// What the message dialog shows, read from the scene.
struct Layout {
    // The buttons come first: ok is the plain acknowledge button, yes the one used when a button
    // text is given, dismiss the cancel button. layout() fills these by position, so the order
    // matters.
    bool ok, yes, dismiss, rays, titleDeco, deleteDeco;
};

}  // namespace

// The helpers find parts by their scene path, so a part renamed in the scene has to be renamed
// here too.
class DialogsTest : public ScreensTest {
  protected:
    // Opening makes the dialog the current panel, which is why its component can be fetched from
    // there straight afterwards.
    MessagePanel* openMessage() {
        gui().OpenScreenExplicitly(ScreenName::MessagePanel);
        return gui().CURRENTPANEL()->getComponent<MessagePanel>();
    }
    Layout layout() {
        // The parts' own switches: they keep their state while the dialog is closed.
        auto on = [&](const std::string& part) {
            // A part that is not found reads as switched off, so only a true value proves that the
            // path exists.
            engine::GameObject* o = object("MessagePanel/" + part);
            return o && o->activeSelf();
        };
        // Must keep the order of the fields in Layout: all six are bool, so the compiler would
        // accept two swapped entries.
        return {on("Card/defaultButton"), on("Card/textButton"),
                on("Card/backButton"),    on("rays"),
                on("Card/TitleText"),     on("Card/DeleteTitleText")};
    }
    // The two layouts have separate confirm buttons. Pass true when ShowMessage got a button text,
    // false when that text was empty.
    void tapConfirm(bool yes) {
        tap(yes ? "MessagePanel/Card/textButton/Button_Confirm"
                : "MessagePanel/Card/defaultButton/Button_Confirm");
    }
    void tapCancel() { tap("MessagePanel/Card/backButton/Button_Cancel"); }
};

TEST_F(DialogsTest, ButtonTextChoosesTheLayout) {
    MessagePanel* m = openMessage();
    // After title, message and button text come the confirm action, the cancel action and the
    // switch for the rays.
    m->ShowMessage("SORRY", "NOT ENOUGH SPACE!", "", nullptr, nullptr, true);
    Layout a = layout();
    EXPECT_TRUE(a.ok && a.dismiss && !a.yes) << "an empty button text: acknowledge and dismiss";
    EXPECT_TRUE(a.rays);
    EXPECT_FALSE(a.titleDeco) << "every ShowMessage hides the default title decoration";
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "SORRY");
    EXPECT_EQ(text("MessagePanel/Card/message_Text"), "NOT ENOUGH SPACE!");

    m->ShowMessage("REMOVE ADS", "REMOVE ADS PERMANENTLY ?", "REMOVE", nullptr, nullptr, false);
    Layout b = layout();
    EXPECT_TRUE(b.yes && b.dismiss && !b.ok);
    EXPECT_FALSE(b.rays);
    EXPECT_EQ(text("MessagePanel/Card/textButton/Button_Confirm/Text"), "YES")
        << "the confirm button keeps its own label";
}

TEST_F(DialogsTest, WithoutActionsEitherButtonCloses) {
    // Each pass opens the dialog anew and closes it with the other button; with null actions both
    // must lead back to the main menu.
    for (bool viaConfirm : {true, false}) {
        openMessage()->ShowMessage("VIDEO NOT AVAILABLE", "TRY AGAIN LATER!", "", nullptr, nullptr,
                                   false);
        wait(0.2);
        if (viaConfirm)
            tapConfirm(false);
        else
            tapCancel();
        EXPECT_EQ(top(), ScreenName::MainMenu) << viaConfirm;
        EXPECT_FALSE(shown("MessagePanel")) << viaConfirm;
        EXPECT_TRUE(layout().titleDeco) << "both buttons bring the default decoration back";
        wait(0.2);
    }
}

TEST_F(DialogsTest, AnActionTakesItsButtonOverAndASecondShowMessageReplacesBoth) {
    // Both actions of the first message raise the same counter, so a zero at the end shows that
    // neither survived the second ShowMessage.
    int first = 0, confirmed = 0, cancelled = 0;
    MessagePanel* m = openMessage();
    m->ShowMessage(
        "A", "a", "YES", [&] { ++first; }, [&] { ++first; }, false);
    m = openMessage();  // already on top: fills the same dialog
    m->ShowMessage(
        "B", "b", "YES", [&] { ++confirmed; },
        [&] {
            ++cancelled;
            // A stored action runs in place of the default closing, so it has to go back itself;
            // the confirm action above does not, and the dialog stays open.
            gui().Back();
        },
        false);
    wait(0.2);
    tapConfirm(true);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(top(), ScreenName::MessagePanel) << "an action that does not go back keeps it open";
    tapConfirm(true);
    EXPECT_EQ(confirmed, 2) << "the action stays stored after it ran";
    tapCancel();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(top(), ScreenName::MainMenu);
}

TEST_F(DialogsTest, DeleteTargetAppearsFromLevelTwo) {
    layBoard({2, 3});
    atLevel(1);
    // Taken before the kite is lifted, and used again for the release, so the kite lands where it
    // started.
    engine::Vec2 from = centre(1);
    for (int level : {1, 2}) {
        atLevel(level);
        scene().pointerDown(from);
        steps(1);
        // The canvas counts y downwards, so this pulls the kite 40 up, far enough to count as a
        // drag.
        scene().pointerMove(from + engine::Vec2{0, -40});
        steps(1);
        EXPECT_EQ(shown("deleteItemObject"), level > 1) << level;
        scene().pointerUp(from);
        steps(1);
        EXPECT_FALSE(shown("deleteItemObject"));
        // Nothing was deleted or moved, so the pass for level 2 starts from the same board as the
        // one for level 1.
        EXPECT_EQ(kiteAt(1), 2);
    }
}

TEST_F(DialogsTest, DeleteQuestionConfirmed) {
    layBoard({2, 3});
    atLevel(2);
    // The income of both kites together; it must hold while the question is open and drop by kite
    // 2's share once confirmed.
    const float before = grid().CoinsPerSec();
    dropOnDeleteTarget(1);
    EXPECT_EQ(top(), ScreenName::MessagePanel);
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "DELETE KITE?");
    EXPECT_EQ(text("MessagePanel/Card/message_Text"), "DO YOU WANT TO DELETE THIS KITE?");
    Layout l = layout();
    EXPECT_TRUE(l.yes && l.dismiss && !l.ok && !l.rays);
    EXPECT_TRUE(l.deleteDeco && !l.titleDeco);
    // While the player answers, the kite stays in the hand: its cell is empty but held.
    EXPECT_EQ(kiteAt(1), -1);
    EXPECT_TRUE(Zephyra::DragableUnit::itemBeingDraged);
    EXPECT_FALSE(shown("deleteItemObject"));
    EXPECT_FLOAT_EQ(grid().CoinsPerSec(), before) << "it still earns until it is gone";

    wait(0.3);
    tapConfirm(true);
    EXPECT_EQ(top(), ScreenName::MainMenu);
    EXPECT_EQ(kiteAt(1), -1);
    // The fallback of -1 tells a key that was never written from the 0 saved for an empty cell.
    EXPECT_EQ(store().readInt("slotTypeSlot1", -1), 0) << "the empty cell is saved";
    EXPECT_FALSE(Zephyra::DragableUnit::itemBeingDraged);
    EXPECT_FALSE(grid().slotNotFree);
    EXPECT_FLOAT_EQ(grid().CoinsPerSec(),
                    before - session->records()->units()[2].perSecondReward());
    Layout after = layout();
    EXPECT_TRUE(after.titleDeco && !after.deleteDeco);
    // The board plays on: the other kite can be moved into the freed cell.
    drag(2, 1);
    EXPECT_EQ(kiteAt(1), 3);
}

TEST_F(DialogsTest, DeleteQuestionDeclinedBringsTheKiteBack) {
    layBoard({2, 3});
    atLevel(2);
    // Cancelled with its button, and dropped with the back key: the kite goes home either way.
    for (bool viaBackKey : {false, true}) {
        // The second pass lifts the same kite again, so it also depends on the first pass having
        // brought it home.
        dropOnDeleteTarget(1);
        ASSERT_EQ(top(), ScreenName::MessagePanel) << viaBackKey;
        wait(0.3);
        if (viaBackKey)
            backKey();
        else
            tapCancel();
        steps(1);
        EXPECT_EQ(top(), ScreenName::MainMenu) << viaBackKey;
        EXPECT_EQ(kiteAt(1), 2) << viaBackKey;
        // Saved slots count from 0 while board cells count from 1: index 0 is cell 1.
        auto& saved = session->records()->slots()[0];
        EXPECT_EQ(saved.type(), Zephyra::SlotType::Unit) << viaBackKey;
        // A slot without a unit gives -1, so a lost kite fails the comparison instead of
        // dereferencing null.
        EXPECT_EQ(saved.unit() ? saved.unit()->id : -1, 2) << viaBackKey;
        EXPECT_FALSE(Zephyra::DragableUnit::itemBeingDraged) << viaBackKey;
        // A kite back at rest is fully opaque and blocks raycasts again; the drag at the end of
        // the test then picks it up once more.
        auto* group = slot(1)->item()->getComponent<engine::CanvasGroup>();
        EXPECT_FLOAT_EQ(group->alpha, 1.0f) << viaBackKey;
        EXPECT_TRUE(group->blocksRaycasts) << viaBackKey;
        Layout l = layout();
        EXPECT_TRUE(l.titleDeco && !l.deleteDeco) << "the next message wears its own title";
        wait(0.2);
    }
    drag(1, 3);
    EXPECT_EQ(kiteAt(3), 2) << "the kite can be dragged again";
}

TEST_F(DialogsTest, HoldingAKiteStillShowsItsInformation) {
    // Unit 4 is the highest unlocked: it shows its price; unit 5 is above it: "LOCKED"; unit 0
    // is what every crate gives and the store never sells it. Income is per second.
    layBoard({4, 5, 0}, 6, [&] { gameData().setHighestUnitUnlocked(4); });
    auto catalogue = session->records()->units();
    struct Case {
        int cell, unit;
        std::string coins, price;
    };
    // The income is the payout divided by its 2.5 s interval: unit 5 pays 45.90, which gives
    // 18.36/s, and unit 0 pays 1, which gives 0.40/s.
    const Case cases[] = {
        {1, 4, "8.56/s", "74.70K"},
        {2, 5, "18.36/s", "LOCKED"},
        {3, 0, "0.40/s", "NOT SOLD"},
    };
    for (const Case& c : cases) {
        scene().pointerDown(centre(c.cell));
        // The two waits enclose the hold time of 0.35 s: nothing at 0.3 s, the panel at 0.4 s.
        wait(0.3);
        EXPECT_FALSE(shown("itemInformationScreen")) << "not before 0.35 s";
        wait(0.1);
        ASSERT_TRUE(shown("itemInformationScreen")) << c.cell;
        const std::string panel = "itemInformationScreen/informationPanel/";
        EXPECT_EQ(text(panel + "text_label_itemName"), catalogue[c.unit].name);
        EXPECT_EQ(text(panel + "text_label_coinsPerSecond"), c.coins);
        EXPECT_EQ(text(panel + "text_label_storePrice"), c.price);
        // The panel keeps its x and sits 250 above the kite (the canvas counts y downwards).
        engine::Vec2 at = object("informationPanel")->rect().position();
        EXPECT_FLOAT_EQ(at.y, centre(c.cell).y - 250);
        EXPECT_FLOAT_EQ(at.x, 540);
        scene().pointerUp(centre(c.cell));
        steps(1);
        EXPECT_FALSE(shown("itemInformationScreen"));
    }

    // Moving first: a drag, no information.
    scene().pointerDown(centre(1));
    steps(1);
    // The move comes well before the hold time is up, and the wait after it runs past that time,
    // so only the movement can have kept the panel away.
    scene().pointerMove(centre(1) + engine::Vec2{40, 0});
    wait(0.5);
    EXPECT_FALSE(shown("itemInformationScreen"));
    scene().pointerUp(centre(1));
    steps(1);
}

TEST_F(DialogsTest, NewKiteDialogOnTheFirstMergeIntoALevelOnly) {
    // Two pairs of the same level: merging 6 with 6 gives a 7, first in cell 2 and later in cell
    // 4.
    layBoard({6, 6, 6, 6});
    drag(1, 2);
    ASSERT_EQ(top(), ScreenName::NewUnit);
    auto* dialog = scene().find("NewUnit")->getComponent<Quorvane::UI::NewUnitMessage>();
    // Sprites and unit records are both indexed by the kite just made, 7, not by the two that were
    // merged.
    EXPECT_EQ(dialog->unit_Image->sprite, units().itemUnlockedSprites[7]);
    EXPECT_EQ(text("NewUnit/Card/unitName_Text"), session->records()->units()[7].name);
    wait(0.3);
    tap("NewUnit/Card/Button_Back");
    EXPECT_EQ(top(), ScreenName::MainMenu);
    wait(0.2);
    drag(3, 4);
    EXPECT_EQ(kiteAt(4), 7);
    EXPECT_EQ(top(), ScreenName::MainMenu) << "the second kite of a level is no news";
    EXPECT_FALSE(shown("NewUnit"));
}

TEST_F(DialogsTest, LoadingPictureStepsOnceAndStaysOnTheLastFrame) {
    gui().OpenScreenExplicitly(ScreenName::Loader);
    steps(1);
    auto* img = scene().find("LImg")->getComponent<engine::Image>();
    EXPECT_EQ(img->sprite, "ui/loading/0");
    // The readings fit about ten pictures a second: number 7 after 0.75 s and number 14 after 1.45
    // s.
    wait(0.75);
    EXPECT_EQ(img->sprite, "ui/loading/7");
    wait(0.7);
    EXPECT_EQ(img->sprite, "ui/loading/14");
    // Long enough for another full run, so a sequence that wrapped round would be caught here.
    wait(2);
    EXPECT_EQ(img->sprite, "ui/loading/14");
    // Shown again later: the sequence does not run a second time.
    wait(0.2);
    gui().Back();
    wait(0.2);
    gui().OpenScreenExplicitly(ScreenName::Loader);
    // A sequence started afresh would be near picture 5 by now, not at 14.
    wait(0.5);
    EXPECT_EQ(img->sprite, "ui/loading/14");
}

TEST_F(DialogsTest, StartOverlayLeavesAfterItsTime) {
    newGame();
    // start() ran one frame; the overlay counts game time from the first.
    wait(2.25);
    EXPECT_TRUE(shown("StartOverlay"));
    // Together the two waits place the end of the overlay between 2.25 s and 2.35 s after the
    // first frame.
    wait(0.1);
    EXPECT_FALSE(shown("StartOverlay"));
    wait(5);
    EXPECT_FALSE(shown("StartOverlay")) << "gone for good";
}

TEST(TestSceneTest, ShowsTheDeviceIdentifier) {
    app::GameSession::Config c;
    c.inMemoryStore = true;
    c.seed = 5;
    c.start = *engine::DateTime::parse("2026-12-22 10:00:00");
    // Selects the separate scene, which is why this test creates a session itself rather than
    // taking the fixture's.
    c.testScene = true;
    std::string why;
    auto session = app::GameSession::create(c, &why);
    ASSERT_TRUE(session) << why;
    session->step();
    engine::GameObject* label = session->scene().find("text_label_deviceID");
    ASSERT_TRUE(label);
    const std::string id = session->services().appInfo.deviceId;
    // Without this check an empty identifier would match an empty label and the comparison below
    // would prove nothing.
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(label->getComponent<engine::Text>()->text, id);
    EXPECT_FALSE(session->scene().find("GridSlot - (1)")) << "a scene of its own";
}
