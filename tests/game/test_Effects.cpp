// The board's feedback as the player meets it: sounds, the coin pop-up, crate bursts and the
// level points that fly to the badge.
#include <algorithm>

#include "TestGame.h"
#include "ui/GUIManager.h"
#include "board/CoinPopUp.h"
#include "board/CustomGridLayout.h"
#include "board/MusicManager.h"
#include "board/ParticleManager.h"
#include "board/Rotate.h"
#include "board/SFXManager.h"
#include "ui/ScorePointsToAdd.h"
#include "economy/CurrencyShortHand.h"
#include "engine/Particles.h"
#include "engine/Tween.h"

using Zephyra::ParticleManager;
using Zephyra::SFXManager;
using Zephyra::Sound;

namespace {

SFXManager& sfx() {
    return *SFXManager::instance.get();
}

}  // namespace

TEST_F(TestGame, EffectsAreSilentForTheFirstFiveSecondsOfGameTime) {
    // A merge (and the new kite it makes) at the very start is silent.
    layBoard({0, 0});
    drag(1, 2);
    ASSERT_EQ(kiteAt(2), 1);
    EXPECT_EQ(sounds.count("merge"), 0);
    EXPECT_EQ(sounds.count("unlock"), 0);

    // The edge, on the game clock.
    scene().time().time = 4.9;
    sfx().PlaySound(Sound::Merge);
    EXPECT_EQ(sounds.count("merge"), 0) << "4.9 s";
    scene().time().time = 5.0;
    sfx().PlaySound(Sound::Merge);
    EXPECT_EQ(sounds.count("merge"), 1) << "5.0 s";

    // By number: the table's clips and the two without a name; nothing past the end.
    struct Case {
        int index;
        const char* clip;
    } cases[] = {{0, "merge"},    {1, "shuffle"}, {2, "prize"},   {3, "pop"},
                 {4, "drop"},     {5, "purchase"}, {6, "levelup"}, {7, "unlock"},
                 {8, "click"},    {9, "points"},  {10, "reward"}, {11, "error"}};
    for (const Case& c : cases) {
        const int before = sounds.count(c.clip);
        sfx().PlaySound(c.index);
        EXPECT_EQ(sounds.count(c.clip), before + 1) << c.index;
    }
    const size_t heard = sounds.played.size();
    sfx().PlaySound(12);
    sfx().PlaySound(-1);
    EXPECT_EQ(sounds.played.size(), heard);
    EXPECT_GE(sfx().soundClips.size(), 12u);
}

TEST_F(TestGame, MergingAfterTheQuietStartSoundsAndANewKiteHasItsOwnSound) {
    layBoard({0, 0, 0, 0});
    wait(6);
    drag(1, 2);  // the first kite 1: merge and new kite
    EXPECT_EQ(sounds.count("merge"), 1);
    EXPECT_EQ(sounds.count("unlock"), 1);
    wait(0.2);
    Quorvane::UI::GUIManager::Instance->Back();  // the player closes the new-kite dialog
    drag(3, 4);  // kite 1 again: no new kite
    EXPECT_EQ(sounds.count("merge"), 2);
    EXPECT_EQ(sounds.count("unlock"), 1);
}

TEST_F(TestGame, MusicLoopsFromTheStartAndBothPlayersMute) {
    auto* music = Zephyra::MusicManager::instance.get();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->audioSource);
    EXPECT_EQ(sounds.count("music"), 0) << "the music waits a moment after launch";
    wait(0.6);
    EXPECT_TRUE(music->audioSource->isPlaying());
    ASSERT_GE(sounds.count("music"), 1);
    for (const auto& p : sounds.played)
        if (p.clip == "music") {
            EXPECT_TRUE(p.loop);
        }

    sfx().Mute(true);
    music->Mute(true);
    for (auto& h : sfx().audios) EXPECT_TRUE(h->mute());
    EXPECT_TRUE(sfx().coinPopAudioSource->mute());
    EXPECT_TRUE(music->audioSource->mute());
    // The pop of the kite information shown while a kite is held is an effect too.
    engine::GameObject* popup = scene().find("itemInformationScreen");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->getComponent<engine::AudioSource>()->mute());
    sfx().Mute(false);
    music->Mute(false);
    EXPECT_FALSE(sfx().coinPopAudioSource->mute());
    EXPECT_FALSE(music->audioSource->mute());
}

TEST_F(TestGame, ASecondEffectsPlayerRemovesItself) {
    SFXManager* first = SFXManager::instance.get();
    engine::GameObject* extra = scene().createObject("AnotherSFX", scene().find("Canvas"));
    extra->addComponent<engine::AudioSource>();
    extra->addComponent<SFXManager>();
    steps(1);
    EXPECT_EQ(SFXManager::instance.get(), first);
    EXPECT_EQ(scene().find("AnotherSFX"), nullptr);
}

TEST_F(TestGame, PayoutsShowTheirAmountRisingButTheCoinSoundNeverStacks) {
    layBoard({3, 3, 3});
    wait(3);  // every kite has paid once by now
    auto kite = [&](int n) { return slot(n)->item()->getComponent<Zephyra::DragableUnit>(); };
    const int before = sounds.count("coin");

    // Two payouts in one frame: one coin sound; both kites show their amount.
    kite(1)->RewardPlayer();
    kite(2)->RewardPlayer();
    steps(1);
    EXPECT_EQ(sounds.count("coin"), before + 1);
    for (int n : {1, 2}) {
        Zephyra::CoinPopUp* pop = kite(n)->coinPopUp.get();
        EXPECT_TRUE(pop->gameObject()->activeSelf());
        EXPECT_EQ(pop->coinText->text,
                  Zephyra::CurrencyShortHand::ToShortHandString(kite(n)->unit->rewardCoins()));
        // Only the height of the rise follows the cell: (-20, -20) to (-20, -65) from the
        // kite's top edge for a cell 200 wide, y running down the screen.
        const float k = Zephyra::CustomGridLayout::CURRENT_BOXSIZE().x / 200.0f;
        EXPECT_EQ(pop->positionTween->from, (engine::Vec2{-20, -20 * k}));
        EXPECT_EQ(pop->positionTween->to, (engine::Vec2{-20, -65 * k}));
    }
    // Once the clip is over the next payout sounds again.
    wait(0.5);
    kite(3)->RewardPlayer();
    steps(1);
    EXPECT_EQ(sounds.count("coin"), before + 2);
}

// The amount a kite pays rises above its picture, on every size of board, so the kite itself
// stays in view while it pays.
TEST_F(TestGame, APayoutsAmountRisesAboveItsKite) {
    for (int open : {6, 9, 12, 16, 20, 25, 30, 35, 40}) {
        layBoard({3}, open);
        wait(0.5);
        auto* kite = slot(1)->item()->getComponent<Zephyra::DragableUnit>();
        kite->RewardPlayer();
        Zephyra::CoinPopUp* pop = kite->coinPopUp.get();
        const engine::Rect pic = kite->gameObject()->find("Image")->rect().canvasBounds();
        float lowest = -1e9f;
        for (int f = 0; f < 50; ++f) {  // while the amount can still be read
            steps(1);
            ASSERT_TRUE(pop->gameObject()->activeInHierarchy()) << open;
            const engine::Rect t = pop->coinText->gameObject()->rect().canvasBounds();
            lowest = std::max(lowest, t.y + t.h * 0.75f);  // the digits end a quarter up the box
        }
        EXPECT_LE(lowest, pic.y) << open << " cells: the amount covers the kite";
    }
}

TEST_F(TestGame, CoinPopUpRiseFollowsTheCellHeightOnly) {
    // A cell 100 wide halves the height of the rise and keeps its sideways place.
    Zephyra::CustomGridLayout& layout = *Zephyra::CustomGridLayout::instance.get();
    for (auto& row : layout.layoutClass) row.cellSize = {100, 73};
    Zephyra::CoinPopUp* pop =
        slot(1)->item()->getComponent<Zephyra::DragableUnit>()->coinPopUp.get();
    pop->SetPoition();
    EXPECT_EQ(pop->positionTween->from, (engine::Vec2{-20, -10}));
    EXPECT_EQ(pop->positionTween->to, (engine::Vec2{-20, -32.5f}));
}

TEST_F(TestGame, ACrateBurstIsSmallerOnABoardOfMoreThanSixteenCells) {
    struct Case {
        int open;
        const char* burst;
    } cases[] = {{16, "boxOpenedParticle"}, {17, "boxOpenedParticle_Small"}};
    for (const Case& c : cases) {
        layBoard({}, c.open);
        ParticleManager& pm = *ParticleManager::instance.get();
        pm.ShowBoxOpenedParticle(centre(3));
        engine::GameObject* parent = pm.particleParentTransform.get();
        ASSERT_EQ(parent->childCount(), 1u) << c.open;
        engine::GameObject* b = parent->child(0);
        EXPECT_EQ(b->name(), c.burst) << c.open;
        EXPECT_TRUE(b->activeInHierarchy());
        EXPECT_EQ(b->rect().position(), centre(3));
        auto* fx = b->getComponent<engine::ParticleEffect>();
        ASSERT_NE(fx, nullptr);
        steps(1);
        EXPECT_TRUE(fx->isPlaying());
        wait(1.05);
        EXPECT_EQ(parent->childCount(), 0u) << "a burst lives one second";
    }
}

TEST_F(TestGame, MergePointsCountWhenTheyReachTheBadgeNotAtTheMerge) {
    layBoard({5, 5});
    const int before = gameData().playerLevelValue();
    drag(1, 2);
    ASSERT_EQ(kiteAt(2), 6);
    // In flight: a copy worth the new kite's id, the level unchanged.
    ParticleManager& pm = *ParticleManager::instance.get();
    engine::GameObject* flights = pm.levelPointsParent.get();
    ASSERT_EQ(flights->childCount(), 1u);
    engine::GameObject* copy = flights->child(0);
    EXPECT_EQ(copy->getComponent<Zephyra::ScorePointsToAdd>()->pointsToAdd, 6);
    EXPECT_EQ(gameData().playerLevelValue(), before);
    engine::GameObject* badge = scene().find("LevelNoObject");
    EXPECT_EQ(copy->getComponent<engine::TweenPosition>()->to, badge->rect().canvasCenter())
        << "flies to the badge";
    EXPECT_LT(engine::distance(copy->rect().position(), centre(2)), 60.0f) << "starts at the kite";

    wait(0.3);
    EXPECT_EQ(gameData().playerLevelValue(), before) << "still flying";
    int frames = 0;
    while (gameData().playerLevelValue() == before && frames++ < 120) steps(1);
    EXPECT_EQ(gameData().playerLevelValue(), before + 6);
    EXPECT_EQ(flights->childCount(), 0u);
    EXPECT_TRUE(badge->getComponent<engine::TweenScale>()->enabled()) << "the badge pulses";
    EXPECT_EQ(scene().find("levelVal_Text")->getComponent<engine::Text>()->text,
              std::to_string(before + 6) + "/10");
}

TEST_F(TestGame, RotateTurnsByItsSpeedPerSecondOfGameTime) {
    engine::GameObject* o = scene().createObject("Spinner", scene().find("Canvas"));
    o->addComponent<Zephyra::Rotate>()->speed = 90;
    wait(1);
    EXPECT_NEAR(o->rect().rotation, 90.0f, 1.6f);
}

TEST_F(TestGame, LevelPointsStillFlyingWhenTheSceneClosesCountOnceAfterwards) {
    // The merge is saved at once; its points must not be lost (or doubled) because the scene
    // went away before they landed, and a reset of all progress takes them with it.
    struct Case {
        const char* what;
        std::function<void()> close;
        int expected;  // the level value once everything has landed; -1: before + 6 (7 of 10)
    } cases[] = {
        {"the scene reloads", [&] { scene().reload(); }, -1},
        {"the game is closed and opened again", [&] { session->restartScene({}); }, -1},
        {"the level display is gone when they land",
         [&] {
             scene().destroy(scene().find("PlayerLevel"));
             wait(2);
             session->restartScene({});
         },
         -1},
        {"all progress is reset",
         [&] { Zephyra::DataProvider::instance->ResetANDRestart(); }, 1},
    };
    for (const Case& c : cases) {
        layBoard({5, 5}, -1, [&] { gameData().setPlayerLevelValue(1); });
        const int before = gameData().playerLevelValue();
        drag(1, 2);
        ASSERT_EQ(kiteAt(2), 6) << c.what;
        steps(5);  // still flying
        ASSERT_EQ(gameData().playerLevelValue(), before) << c.what;
        c.close();
        wait(2);
        const int expected = c.expected < 0 ? before + 6 : c.expected;
        EXPECT_EQ(gameData().playerLevelValue(), expected) << c.what;
        // Nothing stays owed: closing once more adds nothing.
        session->restartScene({});
        wait(2);
        EXPECT_EQ(gameData().playerLevelValue(), expected) << c.what;
    }
}
