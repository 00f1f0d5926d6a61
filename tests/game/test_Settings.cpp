// The settings page played as a player would: switches tapped, the game restarted on the same
// save, and what the player hears and what the store holds checked.
#include "FakePlatform.h"
#include "ScreensFixture.h"
#include "board/MusicManager.h"
#include "board/SFXManager.h"
#include "ui/SettingsManager.h"

using Zephyra::SettingsManager;

namespace {

// Adds two recorders to the screens fixture, one for notifications and one for opened pages, plus
// helpers that ask what the player would hear. The recorders belong to the test and not to the
// scene, so their counts run on through restart(); a test compares with a count it took earlier.
class SettingsTest : public ScreensTest {
  protected:
    RecordingNotifier notes;
    RecordingUrls opened;
    void SetUp() override {
        // Both pointers are set before the base SetUp runs, so whatever it starts can already
        // reach the recorders.
        notifier = &notes;
        urls = &opened;
        ScreensTest::SetUp();
    }
    void openSettings() {
        tap("settingsButton");
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(top(), Quorvane::UI::ScreenName::Settings);
    }
    // Restarts the scene inside the same session, then runs one step so the new scene has had a
    // frame before anything is read.
    void restart() {
        session->restartScene();
        steps(1);
    }
    // Whether the latest voice of `clip` sounds (started and not muted now).
    bool audible(const std::string& clip) {
        // The same clip can have several voices, so the search runs from the newest back. The mute
        // state is looked up at the time of the call, not as it was when the voice started.
        for (auto it = sounds.played.rbegin(); it != sounds.played.rend(); ++it)
            if (it->clip == clip) return !sounds.mutedNow[it->voice];
        // A clip that never played is a failure in itself. Without this,
        // EXPECT_FALSE(audible(...)) would also pass when nothing was started.
        ADD_FAILURE() << clip << " never played";
        return false;
    }
    // Plays an effect the way the game does once its quiet start is over.
    void playEffect() {
        wait(Zephyra::SFXManager::kQuietSeconds);
        Zephyra::SFXManager::Play(Zephyra::Sound::ButtonTap);
        steps(1);
    }
    bool effectsMuted() {
        // One unmuted source is enough for false; an empty list gives true.
        for (auto& h : Zephyra::SFXManager::instance.get()->audios)
            if (!h->mute()) return false;
        return true;
    }
    bool musicMuted() { return Zephyra::MusicManager::instance.get()->audioSource->mute(); }
};

TEST_F(SettingsTest, AFreshStoreHasSoundMusicAndNotificationsOn) {
    EXPECT_FALSE(store().hasKey("SOUNDMUTE"));
    EXPECT_FALSE(store().hasKey("MUSICMUTE"));
    // The fallback -1 is neither on nor off, so these three checks pass only if a fresh start has
    // written a 1. The two mute keys work the other way round: on is a missing key.
    EXPECT_EQ(store().readInt("LOCALNOTIFICATION", -1), 1);
    EXPECT_EQ(store().readInt("SetLocalNotificationOnStart", -1), 1);
    EXPECT_EQ(store().readInt("VIBRATION", -1), 1);
    openSettings();
    EXPECT_TRUE(shown("soundON_Button"));
    EXPECT_FALSE(shown("soundOFF_Button"));
    EXPECT_TRUE(shown("musicON_Button"));
    EXPECT_TRUE(shown("localNotificationToggle/Checkmark"));
    EXPECT_TRUE(shown("vibrationToggle/Checkmark"));
    EXPECT_EQ(text("Vibration/Note"), "Kept for phones: this window has nothing to vibrate");
    wait(0.6);
    EXPECT_TRUE(audible("music"));
}

TEST_F(SettingsTest, MusicAndEffectsGoOffAndOnAtOnceAndStaySoAfterARestart) {
    wait(0.6);  // the music has started
    openSettings();

    tap("soundON_Button");
    EXPECT_EQ(store().readInt("SOUNDMUTE", 0), 1);
    EXPECT_TRUE(shown("soundOFF_Button"));
    EXPECT_FALSE(shown("soundON_Button"));
    EXPECT_TRUE(effectsMuted());
    EXPECT_TRUE(audible("music")) << "muting the effects leaves the music playing";

    tap("musicON_Button");
    EXPECT_EQ(store().readInt("MUSICMUTE", 0), 1);
    EXPECT_TRUE(shown("musicOFF_Button"));
    EXPECT_FALSE(audible("music")) << "the music goes quiet at once";
    // The click has to be started even while effects are muted, because audible() fails on a clip
    // that was never played.
    playEffect();
    EXPECT_FALSE(audible("click"));

    restart();
    // Gives the restarted scene time to start its music, so that audible() judges the new voice.
    wait(0.6);
    EXPECT_TRUE(effectsMuted());
    EXPECT_TRUE(musicMuted());
    EXPECT_FALSE(audible("music")) << "the music starts muted after a restart";
    openSettings();
    EXPECT_TRUE(shown("soundOFF_Button"));
    EXPECT_TRUE(shown("musicOFF_Button"));

    // Back on: the keys go, not a 0.
    tap("soundOFF_Button");
    tap("musicOFF_Button");
    // Checked with hasKey because readInt with a fallback of 0 could not tell a removed key from a
    // stored 0.
    EXPECT_FALSE(store().hasKey("SOUNDMUTE"));
    EXPECT_FALSE(store().hasKey("MUSICMUTE"));
    EXPECT_TRUE(audible("music"));
    playEffect();
    EXPECT_TRUE(audible("click"));

    restart();
    wait(0.6);
    EXPECT_FALSE(effectsMuted());
    EXPECT_TRUE(audible("music"));
}

TEST_F(SettingsTest, NotificationsTurnedOffStayOffAndCancelWhatWasScheduled) {
    openSettings();
    // Taken after the page is open, so cancels made during start-up do not count towards the one
    // expected from the tap.
    const int before = notes.cancels;
    tap("localNotificationToggle");
    EXPECT_EQ(store().readInt("LOCALNOTIFICATION", -1), 0);
    EXPECT_FALSE(shown("localNotificationToggle/Checkmark"));
    EXPECT_EQ(notes.cancels, before + 1);

    restart();
    EXPECT_EQ(store().readInt("LOCALNOTIFICATION", -1), 0) << "the default is not applied again";
    openSettings();
    EXPECT_FALSE(shown("localNotificationToggle/Checkmark"));

    // Turning them on stores it and schedules nothing by itself.
    tap("localNotificationToggle");
    EXPECT_EQ(store().readInt("LOCALNOTIFICATION", -1), 1);
    // Still one above the starting count: neither the restart nor switching back on may cancel
    // again.
    EXPECT_EQ(notes.cancels, before + 1);
    EXPECT_TRUE(notes.scheduled.empty());
}

TEST_F(SettingsTest, VibrationIsStored) {
    openSettings();
    tap("vibrationToggle");
    EXPECT_EQ(store().readInt("VIBRATION", -1), 0);
    restart();
    openSettings();
    EXPECT_FALSE(shown("vibrationToggle/Checkmark"));
    tap("vibrationToggle");
    // Unlike the mute keys, this one stays in the store with a 1 when the switch goes back on.
    EXPECT_EQ(store().readInt("VIBRATION", -1), 1);
}

TEST_F(SettingsTest, MaintenanceButtonsShowOnTheirSwitchAndAreHiddenAtEveryStart) {
    openSettings();
    EXPECT_FALSE(shown("dummyButton_AddVirtualCurrency"));
    EXPECT_FALSE(shown("dummyButton_IncreaseLevel"));
    tap("toggle_dummyButtons");
    ASSERT_TRUE(shown("dummyButton_AddVirtualCurrency"));
    ASSERT_TRUE(shown("dummyButton_IncreaseLevel"));

    // Read right before the tap: kites pay as time passes, and EXPECT_FLOAT_EQ tolerates only a
    // few float steps of difference.
    const float coins = gameData().playerCoins();
    tap("dummyButton_AddVirtualCurrency");
    EXPECT_FLOAT_EQ(gameData().playerCoins(), coins + 1000000);
    const int level = Zephyra::LevelManager::CurrentLevelNo();
    tap("dummyButton_IncreaseLevel");
    // Lets the level-up card open and settle. A back key within 0.1 s of a panel opening asks
    // whether to quit instead of closing the panel.
    wait(0.5);
    EXPECT_EQ(Zephyra::LevelManager::CurrentLevelNo(), level + 1);
    scene().backKey();  // closes the level-up card
    wait(0.5);
    // The achievements' counts, each kind by its debug amount at once.
    const int merges = store().readInt("ACH_DATA_MERGES", 0);
    ASSERT_TRUE(shown("dummyButton_Achievements"));
    tap("dummyButton_Achievements");
    EXPECT_EQ(store().readInt("ACH_DATA_MERGES", 0), merges + 5999);
    // An absolute count, unlike the merges above, so nothing may have been counted as bought
    // earlier in this test.
    EXPECT_EQ(store().readInt("ACH_DATA_ITEMSBOUGHT", 0), 450);

    // The switch was left on, so this shows that its state does not outlive the scene.
    restart();
    openSettings();
    EXPECT_FALSE(shown("toggle_dummyButtons/Checkmark"));
    EXPECT_FALSE(shown("dummyButton_AddVirtualCurrency"));
    EXPECT_FALSE(shown("dummyButton_IncreaseLevel"));
    EXPECT_FALSE(shown("dummyButton_Achievements"));
}

// The addresses are data/services.json's "social" pages.
TEST_F(SettingsTest, TheSocialLinksOpenTheStudiosPages) {
    openSettings();
    tap("Button_FacebookClicked");
    tap("Button_TwitterClicked");
    tap("Button_InstagramClicked");
    EXPECT_EQ(opened.asked,
              (std::vector<std::string>{
                  "https://facebook.com/quorvane.example", "https://twitter.com/quorvane.example",
                  "instagram://user?username=quorvane.example",
                  "https://www.instagram.com/quorvane.example/"}))
        << "the Instagram app's link first; a desktop refuses it and gets the web profile";
    // Three taps make four requests but three opened pages: the refused app link appears in the
    // asked list only.
    EXPECT_EQ(opened.opened.size(), 3u);
}

// The save code round trip as a player makes it: copy the code, play on, load it back after
// saying yes; saying no changes nothing.
TEST_F(SettingsTest, ASaveCodeCopiedInSettingsLoadsTheGameBackAfterTheQuestion) {
    gameData().setPlayerCoins(1234);
    openSettings();
    tap("Button_ExportSave");
    // rfind with position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(session->ownClipboard().rfind("ZEPH1:", 0), 0u) << session->ownClipboard();
    wait(0.2);
    EXPECT_EQ(top(), Quorvane::UI::ScreenName::MessagePanel) << "the copy is said in the game";
    EXPECT_EQ(text("MessagePanel/Card/title_Text"), "SAVE CODE COPIED");
    tap("MessagePanel/Card/defaultButton/Button_Confirm");
    wait(0.2);
    // Moves the running game well away from the copied 1234, so that the two later checks can tell
    // which game is loaded: about 5 after the refusal, about 1234 after the load.
    gameData().setPlayerCoins(5);
    tap("Button_ImportSave");
    wait(0.2);
    EXPECT_EQ(scene().find("MessagePanel")->findDeep("title_Text")->getComponent<engine::Text>()->text,
              "LOAD SAVE CODE?");
    tap("MessagePanel/Card/backButton/Button_Cancel");
    wait(0.2);
    // The kites go on paying meanwhile: a coin or two either way, never the copied game.
    EXPECT_LT(store().readFloat("playerCoinsPlayer", 0), 10);
    // Nothing is copied again, so the refusal must also have left the save code usable.
    tap("Button_ImportSave");
    wait(0.2);
    tap("MessagePanel/Card/textButton/Button_Confirm");
    // A few steps instead of a wait keep the kites' income small enough for the upper bound: 1234
    // may grow by less than 6 coins.
    steps(3);
    // The fallback 0 makes a missing key fail here.
    EXPECT_GE(store().readFloat("playerCoinsPlayer", 0), 1234);
    EXPECT_LT(store().readFloat("playerCoinsPlayer", 0), 1240);
}

}  // namespace
