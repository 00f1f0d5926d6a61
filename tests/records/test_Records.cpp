/*
 * Exercises the player, slot and unit records against an in-memory save store, checking both the
 * values the getters return and the exact keys, kinds and values left in the store. Each record
 * test calls build first, which creates the records over the fixture's store; the scene tests then
 * call loadScene, which puts a DataProvider over those same records. Many checks write to the
 * store or to a cached field directly, to show which of the two a getter relies on. Some getters
 * save a default while reading, so the order of reads and store checks matters throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "records/DataProvider.h"
#include "records/GameRecords.h"
#include "records/MemorySaveStore.h"

namespace {

using engine::ValueKind;
using records::MemorySaveStore;
using Zephyra::BoxType;
using Zephyra::DataProvider;
using Zephyra::GameRecords;
using Zephyra::SlotData;
using Zephyra::SlotSpec;
using Zephyra::SlotType;
using Zephyra::Unit;
using Zephyra::UnitSpec;
using Zephyra::UnitStatus;

// A catalogue of `n` kites, every one given unlocked so that locking can only come from a reset.
std::vector<UnitSpec> catalogue(int n) {
    // The id equals the position, which GameRecords::create insists on. Prices run 100, 200, 300
    // and so on, so unit 1 costs 200, a figure the buying test relies on.
    std::vector<UnitSpec> units;
    for (int i = 0; i < n; ++i)
        units.push_back({i, 1.0f + static_cast<float>(i), 2.5f, 100.0f * static_cast<float>(i + 1),
                         "Kite " + std::to_string(i), UnitStatus::unlocked,
                         "kite/" + std::to_string(i)});
    return units;
}

// Keys come back in the store's own order, so a comparison with a list of several keys depends on
// that order.
std::vector<std::string> keysOf(const MemorySaveStore& store) {
    std::vector<std::string> keys;
    for (const auto& e : store.entries()) keys.push_back(e.key);
    return keys;
}

// Gives each test its own empty store and, once build has run, records over it. Members are
// destroyed in reverse order, so the records go before the store they refer to.
class RecordsTest : public ::testing::Test {
  protected:
    MemorySaveStore store;  // before the records, which refer to it
    std::unique_ptr<GameRecords> records;

    // ASSERT_TRUE needs a function that returns void, so the records are left in a member instead
    // of being returned. The default catalogue has ids 0 to 12, and an empty slot list still
    // yields slots that tests can use.
    void build(std::vector<SlotSpec> slots, std::vector<UnitSpec> units = catalogue(13)) {
        std::string error;
        records = GameRecords::create(store, units, slots, {}, &error);
        ASSERT_TRUE(records) << error;
    }
    // Slot numbers count from 1, as in the saved names: slot(7) is index 6 and saves under
    // "Slot7". Units, in contrast, are indexed directly by id.
    SlotData& slot(int number) { return records->slots()[static_cast<size_t>(number - 1)]; }
    Unit& unit(int id) { return records->units()[static_cast<size_t>(id)]; }
};

// ---------------------------------------------------------------------------------------------
// Slot records

TEST_F(RecordsTest, ANewGameSlotReadsItsStartingContentAndSavesOnlyItsKind) {
    struct Case {
        SlotSpec spec;
        SlotType kind;
        int unitId;  // -1: none
        // The number the slot's kind is stored as once it has been read.
        int savedCode;
    };
    const std::vector<Case> cases = {
        {{3, SlotType::Unit}, SlotType::Unit, 3, 1},
        {{-1, SlotType::Unit}, SlotType::Unit, -1, 1},
        {{2, SlotType::Box}, SlotType::Box, -1, 2},  // a starting id counts only for a kite
        {{-1, SlotType::Empty}, SlotType::Empty, -1, 0},
    };
    std::vector<SlotSpec> specs;
    for (const Case& c : cases) specs.push_back(c.spec);
    build(specs);

    // Reading type() saves the kind, while unit() is read before the key list is checked to show
    // that looking up the starting kite saves nothing.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SlotData& s = slot(static_cast<int>(i + 1));
        SCOPED_TRACE(s.name());
        EXPECT_EQ(s.type(), c.kind);
        Unit* u = s.unit();
        if (c.unitId < 0) {
            EXPECT_EQ(u, nullptr);
        } else {
            ASSERT_NE(u, nullptr);
            EXPECT_EQ(u, &unit(c.unitId));
        }
        const std::string typeKey = "slotType" + s.name();
        // The fallback -99 is no kind's code, so a key that was never written fails here instead
        // of passing by accident.
        EXPECT_EQ(store.readInt(typeKey, -99), c.savedCode);
        EXPECT_EQ(keysOf(store), std::vector<std::string>{typeKey})
            << "the starting kite is not saved until the slot is";
        // Without this, the next slot's key list would also contain this slot's type key.
        store.deleteAll();
    }
}

TEST_F(RecordsTest, SlotKindsAndCrateKindsMapToTheirSavedForms) {
    build({});
    SlotData& s = slot(7);

    const std::vector<std::pair<SlotType, int>> written = {
        {SlotType::Empty, 0}, {SlotType::Unit, 1}, {SlotType::Box, 2}};
    for (auto [kind, code] : written) {
        s.setType(kind);
        EXPECT_EQ(store.readInt("slotTypeSlot7", -99), code);
        EXPECT_EQ(s._type, kind);
    }
    // Codes 0 and 1 have their own kinds; the others tried here, 5 and -1 included, read as a
    // crate.
    const std::vector<std::pair<int, SlotType>> read = {{0, SlotType::Empty},
                                                        {1, SlotType::Unit},
                                                        {2, SlotType::Box},
                                                        {5, SlotType::Box},
                                                        {-1, SlotType::Box}};
    for (auto [code, kind] : read) {
        // Writing past the record leaves its cached kind stale, so type() can pass only by going
        // to the store.
        store.writeInt("slotTypeSlot7", code);
        EXPECT_EQ(s.type(), kind) << "code " << code;
        EXPECT_EQ(s._type, kind) << "the read refreshes the cache";
    }

    const std::vector<std::pair<BoxType, std::string>> texts = {
        {BoxType::Normal, "Normal"},
        {BoxType::Mystry, "Mystry"},
        {BoxType::Gift, "Gift"},
        {BoxType::UnitSpawner, "UnitSpawner"},
        {BoxType::FreeVideo, "FreeVideo"}};
    for (const auto& [kind, text] : texts) {
        s.setBoxType(kind);
        EXPECT_EQ(store.readString("slotBoxSlot7"), text);
        // The cache is overwritten so that the kind has to be recovered from the saved text.
        s._boxType = BoxType::Normal;
        EXPECT_EQ(s.boxType(), kind) << text;
        EXPECT_EQ(s._boxType, kind);
    }
    // Text that is present but not recognised reads as Gift, unlike a missing key, which reads as
    // Normal. The match is exact: the saved spelling is "Mystry", and "normal" differs by case.
    for (const char* unknown : {"Mystery", "normal", ""}) {
        store.writeString("slotBoxSlot7", unknown);
        EXPECT_EQ(s.boxType(), BoxType::Gift) << '"' << unknown << '"';
    }

    store.deleteKey("slotBoxSlot7");
    // A cached Gift shows that the Normal below comes from the missing key and not from the cache.
    s._boxType = BoxType::Gift;
    EXPECT_EQ(s.boxType(), BoxType::Normal) << "no saved crate kind reads Normal";
    EXPECT_EQ(store.readString("slotBoxSlot7"), "Normal") << "and saves it";
    EXPECT_EQ(s._boxType, BoxType::Normal);
}

TEST_F(RecordsTest, ClearingASlotsKiteFallsBackToItsStartingKiteOnlyWhileItHoldsAKite) {
    build({{3, SlotType::Unit}});
    SlotData& s = slot(1);
    s.setUnit(&unit(5));
    EXPECT_EQ(store.readInt("slotUnitIDSlot1", -99), 5);
    EXPECT_EQ(s.unit(), &unit(5));

    // Passing null removes the key instead of saving a marker, and that absence is what lets the
    // starting kite, 3, show through again.
    s.setUnit(nullptr);
    EXPECT_FALSE(store.hasKey("slotUnitIDSlot1"));
    s.setType(SlotType::Unit);
    EXPECT_EQ(s.unit(), &unit(3));
    s.setType(SlotType::Box);
    EXPECT_EQ(s.unit(), nullptr);

    // A save made with a longer catalogue, or a damaged one, reads as no kite.
    for (int badId : {13, 99, -1, -7}) {
        // The catalogue's last id is 12, so 13 is the first one past the end. Ids out of range on
        // either side give null instead of an index into the units.
        store.writeInt("slotUnitIDSlot1", badId);
        EXPECT_EQ(s.unit(), nullptr) << badId;
    }
}

// Reading an unsaved crate level does not save it, in contrast to the crate kind: slot 4 reads 2,
// then 3 as the player's level moves. Once 1 is set on the slot, it stays 1 while the unsaved slot
// 5 goes on to 4.
TEST_F(RecordsTest, AnUnsavedCrateLevelFollowsThePlayersCrateLevel) {
    build({});
    records->gameData().setCurrentBoxLevel(2);
    EXPECT_EQ(slot(4).boxLevel(), 2);
    records->gameData().setCurrentBoxLevel(3);
    EXPECT_EQ(slot(4).boxLevel(), 3);
    slot(4).setBoxLevel(1);
    records->gameData().setCurrentBoxLevel(4);
    EXPECT_EQ(slot(4).boxLevel(), 1);
    EXPECT_EQ(slot(5).boxLevel(), 4);
}

// ---------------------------------------------------------------------------------------------
// Unit records

TEST_F(RecordsTest, IncomeScalesWithTheCoinMultiplier) {
    struct Case {
        float rewardMoney, rewardTime;
        int multiplier;  // 0: none saved (the record's 1)
        float coins, perSecond;
    };
    // Coins are rewardMoney times the multiplier, and the rate is coins divided by rewardTime: 1.5
    // x 4 = 6, then 6 / 2.5 = 2.4.
    const std::vector<Case> cases = {
        {3, 2, 2, 6, 3},
        {3, 2, 0, 3, 1.5f},
        {1.5f, 2.5f, 4, 6, 2.4f},
    };
    build({});
    for (const Case& c : cases) {
        Unit& u = unit(1);
        u.rewardMoney = c.rewardMoney;
        u.rewardTime = c.rewardTime;
        // All cases share one store, so the case without a multiplier has to delete the 2 saved by
        // the case before it; 3 x 1 = 3 coins, over 2 gives 1.5.
        if (c.multiplier)
            records->gameData().setPlayerCoinsMultiplier(c.multiplier);
        else
            store.deleteKey("playerCoinsMultiplierPlayer");
        EXPECT_FLOAT_EQ(u.rewardCoins(), c.coins) << c.rewardMoney << " x" << c.multiplier;
        EXPECT_FLOAT_EQ(u.perSecondReward(), c.perSecond) << c.rewardMoney << " x" << c.multiplier;
    }
}

TEST_F(RecordsTest, BuyingRaisesTheSavedPriceAndLeavesTheBasePrice) {
    std::vector<UnitSpec> units = catalogue(3);
    units[2].price = 4500;
    build({}, units);
    Unit& u = unit(2);
    // This read must leave the store untouched, which the next check confirms; a price is saved
    // only by buying or by setPrice.
    EXPECT_EQ(u.price(), 4500.0f) << "no saved price reads the base price";
    EXPECT_FALSE(store.hasKey("unitPrice2"));
    u.BuyUnit();
    EXPECT_EQ(store.readFloat("unitPrice2"), 5180.0f);
    EXPECT_EQ(u.price(), 5180.0f);
    // The base price stays in _price while price() prefers the saved one, so deleting the save
    // brings 4500 back.
    EXPECT_EQ(u._price, 4500.0f);
    EXPECT_EQ(unit(1).price(), 200.0f) << "other units keep theirs";
}

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F(RecordsTest, EveryPropertySavesUnderItsKeyWordAndRecordNameWithItsKind) {
    build({});
    auto& g = records->gameData();
    g.setPlayerCoins(12.5f);
    g.setPlayerCoinsMultiplier(2);
    g.setCurrentBoxLevel(3);
    g.setHighestUnitUnlocked(4);
    g.setBoxIAPMultiplier(2);
    g.setGiftProbMultiplier(2);
    g.setRemoveAds(1);
    g.setCurrentPlayerLevelIndex(5);
    g.setPlayerLevelValue(6);
    g.setMaxGridSlots(7);
    slot(7).setType(SlotType::Unit);
    slot(7).setUnit(&unit(12));
    slot(7).setBoxType(BoxType::Mystry);
    slot(7).setBoxLevel(2);
    unit(12).setStatus(UnitStatus::locked);
    unit(12).setPrice(9.0f);

    // A key is the property's word followed by the record's name: "Player", "Slot7" or the bare
    // unit id, as in "unitPrice12". Changing a word or a name would leave values saved under the
    // old key unread.
    std::vector<std::pair<std::string, ValueKind>> expected = {
        {"playerCoinsPlayer", ValueKind::Float},
        {"playerCoinsMultiplierPlayer", ValueKind::Int},
        {"currentBoxLevelPlayer", ValueKind::Int},
        {"highestUnitUnlockedPlayer", ValueKind::Int},
        {"boxIAPMultiplierPlayer", ValueKind::Int},
        {"giftProbMultiplierPlayer", ValueKind::Int},
        {"removeAdsPlayer", ValueKind::Int},
        {"currentPlayerLevelIndexPlayer", ValueKind::Int},
        {"playerLevelValuePlayer", ValueKind::Int},
        {"maxGridSlotsPlayer", ValueKind::Int},
        {"slotTypeSlot7", ValueKind::Int},
        {"slotUnitIDSlot7", ValueKind::Int},
        {"slotBoxSlot7", ValueKind::String},
        {"boxLevelSlot7", ValueKind::Int},
        {"unitStatus12", ValueKind::Int},
        {"unitPrice12", ValueKind::Float},
    };
    // The store lists its entries in key order, so the expected list is sorted to match.
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<std::string, ValueKind>> actual;
    for (const auto& e : store.entries()) actual.emplace_back(e.key, e.kind);
    // Comparing whole lists also catches a setter that writes an extra key.
    EXPECT_EQ(actual, expected);

    // Each getter reads back through the same key.
    EXPECT_EQ(g.playerCoins(), 12.5f);
    EXPECT_EQ(g.maxGridSlots(), 7);
    EXPECT_EQ(slot(7).unit(), &unit(12));
    EXPECT_EQ(unit(12).status(), UnitStatus::locked);
}

// ---------------------------------------------------------------------------------------------
// Bad data

TEST(GameRecordsCreate, RefusesDataThatTheRecordsCannotServe) {
    // Each case breaks one rule, and mentions is a fragment the error text must contain, so that a
    // refusal for some other reason does not pass.
    struct Case {
        const char* what;
        std::vector<UnitSpec> units;
        std::vector<SlotSpec> slots;
        const char* mentions;
    };
    auto misnumbered = catalogue(4);
    misnumbered[2].id = 3;
    auto firstLocked = catalogue(4);
    firstLocked[0].status = UnitStatus::locked;
    // The rate per second divides by rewardTime, so an interval of zero has no usable result.
    auto stalled = catalogue(4);
    stalled[1].rewardTime = 0;
    // Four units have ids 0 to 3, so a starting id of 4 is just past the end, while -1 is the
    // lowest id accepted and means no kite. The messages number slots from 1 but unit positions
    // from 0.
    const std::vector<Case> cases = {
        {"empty catalogue", {}, {}, "empty"},
        {"id is not the position", misnumbered, {}, "position 2"},
        {"first kite locked", firstLocked, {}, "unit 0"},
        {"payout interval 0", stalled, {}, "rewardTime"},
        {"too many slots", catalogue(4), std::vector<SlotSpec>(41), "41"},
        {"starting kite past the catalogue", catalogue(4), {{}, {4, SlotType::Unit}}, "slot 2"},
        {"starting id below -1", catalogue(4), {{-2, SlotType::Unit}}, "slot 1"},
    };
    for (const Case& c : cases) {
        MemorySaveStore store;
        std::string error;
        EXPECT_EQ(GameRecords::create(store, c.units, c.slots, {}, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
        // A refused create must leave the save as it was, with nothing half written.
        EXPECT_TRUE(store.entries().empty()) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// DataProvider in a scene

class DataProviderTest : public RecordsTest {
  protected:
    engine::Services services;
    std::unique_ptr<engine::Scene> scene;

    // Call build first, because the callback dereferences records. The callback runs again when
    // the scene restarts, and it captures the fixture, so the new component is given the same
    // records.
    void loadScene() {
        services.store = &store;
        scene = std::make_unique<engine::Scene>(services);
        scene->load([this](engine::Scene& s) {
            s.createObject("DataProvider")->addComponent<DataProvider>(*records);
        });
    }
    void TearDown() override { scene.reset(); }  // the component goes before the records
};

TEST_F(DataProviderTest, ResetDataEmptiesTheStoreAndLeavesLockedUnitsAndNewGameSlots) {
    build({{3, SlotType::Unit}, {-1, SlotType::Box}});
    loadScene();
    DataProvider* dp = DataProvider::instance.get();
    ASSERT_NE(dp, nullptr);

    // Each value set here differs from the new game's, so that the reset has something to undo.
    dp->gameData.setPlayerCoins(500);
    dp->slots[0].setType(SlotType::Unit);
    dp->slots[0].setUnit(&dp->units[7]);
    dp->slots[1].setType(SlotType::Empty);
    dp->units[4].setStatus(UnitStatus::unlocked);
    store.writeString("TUT_1_COMPLETE", "True");  // another module's key

    dp->ResetData();
    // Checked before any getter runs, since reading a slot's type would put a key back.
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(dp->units[0].status(), UnitStatus::unlocked) << "unit 0 keeps its given status";
    // The catalogue gave these units as unlocked, so the locked status can only come from the
    // reset. Unit 0 is left out because the records require it to be unlocked.
    for (size_t id = 1; id < dp->units.size(); ++id)
        EXPECT_EQ(dp->units[id].status(), UnitStatus::locked) << "unit " << id;
    EXPECT_EQ(dp->slots[0].type(), SlotType::Unit);
    // The starting kite 3 is back in place of the saved kite 7.
    EXPECT_EQ(dp->slots[0].unit(), &dp->units[3]);
    EXPECT_EQ(dp->slots[1].type(), SlotType::Box);
    EXPECT_EQ(dp->gameData.playerCoins(), 0.0f);
}

TEST_F(DataProviderTest, RestartRebuildsTheComponentOverTheSameRecordsAndTheirCaches) {
    build({{3, SlotType::Unit}});
    loadScene();
    DataProvider* first = DataProvider::instance.get();
    ASSERT_NE(first, nullptr);

    // A second copy in the same scene removes itself.
    scene->createObject("Copy")->addComponent<DataProvider>(*records);
    EXPECT_EQ(DataProvider::instance.get(), first);
    EXPECT_EQ(scene->find("Copy"), nullptr);

    // The handle turns false when its component is destroyed, so the test can ask about the old
    // component without touching the raw pointer.
    engine::Handle<DataProvider> firstHandle(first);
    // Taken now because first must not be used once the scene has restarted; the address later
    // shows whether the units were kept.
    Unit* kite5 = &first->units[5];
    first->slots[2].setBoxType(BoxType::Gift);
    first->ResetANDRestart();
    // The step comes before the new instance is looked up, and first is not used after it.
    scene->step(1.0f / 60);

    DataProvider* second = DataProvider::instance.get();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(firstHandle) << "the old component went with the old scene";
    EXPECT_EQ(&second->units[5], kite5) << "the records are not rebuilt";
    // The cached fields are read directly, here and for the crate kind, because boxType() would
    // save "Normal" and spoil the empty-store check that follows.
    EXPECT_EQ(kite5->_status, UnitStatus::locked) << "though given unlocked";
    EXPECT_EQ(second->slots[2]._boxType, BoxType::Normal);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(second->slots[0].unit(), &second->units[3]);
}

TEST_F(DataProviderTest, TestCurrencyAddsCoinsAndSetSpritesCopiesWhatBothListsHave) {
    build({}, catalogue(3));
    // One sprite more than the three units, so the first SetSprites has to stop at the end of the
    // units.
    records->sprites() = {"kite/a", "kite/b", "kite/c", "kite/extra"};
    loadScene();
    DataProvider* dp = DataProvider::instance.get();
    ASSERT_NE(dp, nullptr);

    // Amounts are added to the saved balance, fractions included: 0 + 250 + 0.5 = 250.5, which a
    // float holds exactly.
    dp->TestCurrency(250);
    dp->TestCurrency(0.5f);
    EXPECT_EQ(store.readFloat("playerCoinsPlayer"), 250.5f);

    dp->SetSprites();
    EXPECT_EQ(dp->units[0].sprite, "kite/a");
    EXPECT_EQ(dp->units[2].sprite, "kite/c");
    // Now the sprite list is the shorter one: only unit 0 gets a new sprite, and unit 1 keeps the
    // one from the first call.
    dp->sprites.resize(1);
    dp->sprites[0] = "kite/z";
    dp->SetSprites();
    EXPECT_EQ(dp->units[0].sprite, "kite/z");
    EXPECT_EQ(dp->units[1].sprite, "kite/b") << "positions past the sprite list are left alone";
}

}  // namespace
