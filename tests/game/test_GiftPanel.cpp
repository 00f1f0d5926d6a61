// The gift panel on its own: the reveal, what it shows afterwards, and its two buttons.
#include "CrateGame.h"
#include "crates/Script_GiftBoxSuccess.h"

namespace {

// Calls ShowGift() on the panel directly, so each test picks the kite id, the message and the two
// button actions itself. The panel has to be open first, which is what open() is for.
class GiftPanel : public CrateGame {
  protected:
    Zephyra::GiftboxPanel& panel() { return *giftPanel(); }
    void open() {
        gui().OpenScreenExplicitly(Quorvane::UI::ScreenName::MystryGiftBox);
        steps(1);
    }
    engine::Image& kite() { return *panel().unit_Image.get(); }
};

}  // namespace

TEST_F(GiftPanel, RevealThenKiteWithOfferOrMarker) {
    // A message brings the upgrade offer, whatever the kite: 34 and 35 both get it. Without a
    // message the marker appears instead, except for kite 35, which gets neither. The panel stays
    // open between cases, so each later one also proves that the previous kite and its button are
    // hidden again.
    const struct {
        int id;
        const char* message;
        bool upgrade, marker;
    } cases[] = {{34, "", false, true},
                 {35, "", false, false},
                 {3, "", false, true},
                 {34, "WATCH A VIDEO TO UPGRADE IT", true, false},
                 {35, "WATCH A VIDEO TO UPGRADE IT", true, false}};
    open();
    for (const auto& c : cases) {
        panel().ShowGift(c.id, c.message, nullptr, nullptr);
        // The reveal must still run at 0.5 s and be over at 0.5 + 0.6 = 1.1 s.
        wait(0.5);
        EXPECT_FALSE(active("unit_Image"));
        EXPECT_FALSE(active("Card/rays"));
        EXPECT_FALSE(active("upgrade_Button"));
        EXPECT_FALSE(active("maxButton"));
        EXPECT_TRUE(active("giftAnimation"));
        wait(0.6);
        EXPECT_TRUE(active("unit_Image")) << c.id;
        EXPECT_EQ(kite().sprite, units().itemUnlockedSprites[static_cast<size_t>(c.id)]);
        EXPECT_TRUE(active("Card/rays"));
        EXPECT_FALSE(active("giftAnimation"));
        EXPECT_EQ(active("upgrade_Button"), c.upgrade) << c.id << c.message;
        EXPECT_EQ(active("maxButton"), c.marker) << c.id << c.message;
        EXPECT_EQ(text("MystryGiftBox/Card/message_Text"), c.message);
    }
}

TEST_F(GiftPanel, ShowingAgainRestartsTheRevealWithTheNewKite) {
    open();
    panel().ShowGift(5, "", nullptr, nullptr);
    wait(0.7);
    panel().ShowGift(9, "", nullptr, nullptr);
    steps(1);
    // The reveal's crate swells from small again.
    EXPECT_LT(scene().find("giftAnimation")->rect().localScale.x, 0.75f);
    wait(0.7);  // the first reveal would be over by now
    EXPECT_FALSE(active("unit_Image"));
    wait(0.4);
    EXPECT_TRUE(active("unit_Image"));
    EXPECT_EQ(panel().unitID, 9);
    EXPECT_EQ(kite().sprite, units().itemUnlockedSprites[9]);

    // Shown again later, the panel never flashes the previous kite.
    gui().Back();
    wait(0.2);
    // Opened without a ShowGift(), so the kite and the marker must already have been hidden by
    // closing or opening the panel.
    open();
    EXPECT_FALSE(active("unit_Image"));
    EXPECT_FALSE(active("maxButton"));
}

TEST_F(GiftPanel, ButtonsRunTheCallersActionsOrGoBack) {
    wait(2);  // the run's first video loads: until then the upgrade button waits for it
    open();
    int confirmed = 0, cancelled = 0;
    panel().ShowGift(
        34, "WATCH A VIDEO TO UPGRADE IT", [&] { ++confirmed; }, [&] { ++cancelled; });
    wait(1.1);
    tap("upgrade_Button/Button_Confirm");
    tap("Card/Button_Cancel");
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MystryGiftBox);

    // New actions replace the old ones; none at all makes the buttons close the panel.
    panel().ShowGift(2, "", nullptr, nullptr);
    wait(1.1);
    tap("Card/Button_Cancel");
    EXPECT_EQ(cancelled, 1);
    wait(0.2);
    EXPECT_EQ(gui().CURRENTSCREENNAME(), Quorvane::UI::ScreenName::MainMenu);
    EXPECT_FALSE(active("MystryGiftBox"));
}

TEST_F(GiftPanel, TheGiftBoxSuccessScreenCarriesItsComponentAndNothingOpensIt) {
    engine::GameObject* screen = scene().find("GiftBoxSuccess");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->getComponent<Zephyra::Script_GiftBoxSuccess>(), nullptr);
    // activeSelf() reads the screen's own switch, so a hidden parent could not make this pass.
    EXPECT_FALSE(screen->activeSelf());
}
