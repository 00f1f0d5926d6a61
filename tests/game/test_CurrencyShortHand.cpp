#include <cfloat>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <limits>
#include <locale>
#include <optional>
#include <stdexcept>

#include "TestGame.h"
#include "app/Locale.h"
#include "economy/Coin2XManager.h"
#include "economy/CurrencyShortHand.h"

using Zephyra::CurrencyShortHand;

namespace {

float below(float v) {
    return std::nextafter(v, 0.0f);
}

}  // namespace

TEST(CurrencyShortHand, ShortHandText) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* text;
    } cases[] = {
        // Below a thousand: whole values as digits, others with two decimals.
        {0, "0"},
        {-0.0f, "0"},
        {7, "7"},
        {12.5f, "12.50"},
        {999.999f, "1000.00"},  // rounding never moves a value into the next band
        {below(1000), "1000.00"},
        {0.125f, "0.13"},  // halves round away from zero
        {0.005f, "0.00"},  // the float lies just below the half
        {-5, "-5"},
        {-2.5f, "-2.50"},
        {-0.125f, "-0.13"},
        {-0.001f, "0.00"},  // no minus sign on a zero
        {-2147483648.0f, "-2147483648"},
        {-3e9f, "-3000000000.00"},  // outside 32 bits: never whole
        {-FLT_MAX, "-340282346638528859811704183484516925440.00"},
        {-inf, "-Infinity"},
        // The bands, at and just below their edges.
        {1000, "1K"},
        {1125, "1.13K"},
        {1234, "1.23K"},
        {1500, "1.50K"},
        {999999, "1000.00K"},
        {1e6f, "1M"},
        {1500000, "1.50M"},
        {123456789.0f, "123.46M"},  // held as 123456792
        {below(1e9f), "1000.00M"},
        {1e9f, "1B"},
        {2e9f, "2B"},
        {below(1e12f), "1000.00B"},
        {1e12f, "1T"},
        {5e12f, "5T"},  // 4999999913984 / 999999995904 rounds to 5 in 32 bits
        {below(1e15f), "1000.00T"},
        {1e15f, "1Q"},
        {below(1e18f), "1000.00Q"},
        {1e18f, "1G"},
        {below(1e21f), "1000.00G"},
        {1e21f, "1X"},
        {2.5e21f, "2.50X"},
        {1e24f, "1000X"},
        // FLT_MAX / 1e21f is the float 340282356122255360 (a whole number, far past 32 bits,
        // so written with two decimals and every digit).
        {FLT_MAX, "340282356122255360.00X"},
        // Past the last bound the divided value meets the 32-bit limit: 2^30 is whole, the
        // largest float below 2^31 too, 2^31 itself never.
        {1e21f * 1073741824.0f, "1073741824X"},
        {1e21f * 2147483520.0f, "2147483520X"},
        {1e21f * 2147483648.0f, "2147483648.00X"},
        {inf, "InfinityX"},
        {nan, "NaNX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrencyShortHand::ToShortHandString(c.value), c.text)
            << "value " << static_cast<double>(c.value);
}

TEST(CurrencyShortHand, ThresholdsAreTheNearestFloats) {
    EXPECT_EQ(static_cast<double>(CurrencyShortHand::trillion), 999999995904.0);
    EXPECT_EQ(static_cast<double>(CurrencyShortHand::quadrillion), 999999986991104.0);
    EXPECT_EQ(static_cast<double>(CurrencyShortHand::gazillion), 999999984306749440.0);
    EXPECT_EQ(static_cast<double>(CurrencyShortHand::xillion), 1000000020040877342720.0);
}

TEST(CurrencyShortHand, IsInt) {
    const struct {
        float value;
        bool whole;
    } cases[] = {
        {0, true},
        {-0.0f, true},
        {7, true},
        {-7, true},
        {0.5f, false},
        {-0.5f, false},
        {16777216, true},
        {2147483520.0f, true},    // the largest float below 2^31
        {2147483648.0f, false},   // 2^31: the floor saturates to 2^31 - 1
        {-2147483648.0f, true},   // -2^31 fits
        {-2147483904.0f, false},  // the next float below -2^31
        {1e30f, false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrencyShortHand::IsInt(c.value), c.whole) << static_cast<double>(c.value);
}

TEST(CurrencyShortHand, TimeText) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {59.4, "00:00:59"},     // the fraction of a second is dropped
        {59.9996, "00:01:00"},  // but milliseconds are rounded first
        {59.9994, "00:00:59"},
        {3600, "01:00:00"},
        {3725, "01:02:05"},
        {86399, "23:59:59"},
        {90000, "01:00:00"},  // 25 hours: whole days are not shown
        {-0.5, "00:00:00"},
        {-65, "00:-01:-05"},
        {-3725, "-01:-02:-05"},
        {-59.9996, "00:-01:00"},  // negatives round to the millisecond away from zero too
        {-90000, "-01:00:00"},    // and keep only the hours of the day
        {std::nan(""), "--:--:--"},
        {std::numeric_limits<double>::infinity(), "--:--:--"},
        {1e300, "--:--:--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrencyShortHand::ToTimeString(c.seconds), c.text) << c.seconds;
}

TEST(CurrencyShortHand, DecimalSeparator) {
    ASSERT_EQ(CurrencyShortHand::DecimalSeparator(), ".");
    ASSERT_TRUE(CurrencyShortHand::SetDecimalSeparator(","));
    EXPECT_EQ(CurrencyShortHand::ToShortHandString(1500), "1,50K");
    EXPECT_EQ(CurrencyShortHand::ToShortHandString(-2.5f), "-2,50");
    EXPECT_EQ(CurrencyShortHand::ToShortHandString(1000), "1K") << "whole values have no point";
    EXPECT_FALSE(CurrencyShortHand::SetDecimalSeparator("")) << "an empty separator is refused";
    EXPECT_EQ(CurrencyShortHand::DecimalSeparator(), ",") << "and the old one kept";
    ASSERT_TRUE(CurrencyShortHand::SetDecimalSeparator("."));
    EXPECT_EQ(CurrencyShortHand::ToShortHandString(1500), "1.50K");
}

namespace {

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment : public ::testing::Test {
  protected:
    static constexpr const char* kVars[] = {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"};
    std::optional<std::string> saved[4];

    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            if (const char* v = std::getenv(kVars[i])) saved[i] = v;
            unsetenv(kVars[i]);
        }
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            if (saved[i])
                setenv(kVars[i], saved[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
    }
    static bool hasComma(const char* name) {
        try {
            return std::use_facet<std::numpunct<char>>(std::locale(name)).decimal_point() == ',';
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    // A locale whose decimal separator is a comma: an installed one, or else one compiled for
    // the test from the locale sources most systems carry (LOCPATH points the C library at it;
    // TearDown restores it).
    static std::optional<std::string> commaLocale() {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "de_DE",
                                 "fr_FR", "nl_NL.UTF-8", "es_ES.UTF-8"})
            if (hasComma(name)) return name;
        static const std::string dir = [] {
            std::string d = ::testing::TempDir() + "zephyra-locales";
            std::filesystem::create_directories(d);
            const std::string cmd =
                "localedef -c -i de_DE -f UTF-8 '" + d + "/de_DE.UTF-8' >/dev/null 2>&1";
            return std::system(cmd.c_str()) >= 0 && std::filesystem::exists(d + "/de_DE.UTF-8")
                       ? d
                       : std::string();
        }();
        if (dir.empty()) return std::nullopt;
        setenv("LOCPATH", dir.c_str(), 1);
        if (hasComma("de_DE.UTF-8")) return "de_DE.UTF-8";
        return std::nullopt;
    }
};

}  // namespace

TEST_F(LocaleEnvironment, UnsetOrUnknownLocalesGiveAPoint) {
    EXPECT_EQ(app::deviceDecimalSeparator(), ".");
    setenv("LANG", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(app::deviceDecimalSeparator(), ".");
    setenv("LC_ALL", "", 1);  // empty counts as unset
    setenv("LC_NUMERIC", "C", 1);
    EXPECT_EQ(app::deviceDecimalSeparator(), ".");
}

TEST_F(LocaleEnvironment, FirstSetVariableDecides) {
    auto comma = commaLocale();
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed here";
    setenv("LANG", comma->c_str(), 1);
    EXPECT_EQ(app::deviceDecimalSeparator(), ",");
    setenv("LC_NUMERIC", "C", 1);
    EXPECT_EQ(app::deviceDecimalSeparator(), ".") << "LC_NUMERIC before LANG";
    setenv("LC_ALL", comma->c_str(), 1);
    EXPECT_EQ(app::deviceDecimalSeparator(), ",") << "LC_ALL before both";
}

// The label's text, looked up afresh: a restarted scene has new objects.
std::string labelText(engine::Scene& s, const char* name) {
    engine::GameObject* o = s.find(name);
    engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : std::string("(no label ") + name + ")";
}

TEST_F(TestGame, TopBarShowsCoinsAndRateInShortHand) {
    const struct {
        float coins;
        const char* text;
    } wallet[] = {{0, "0"}, {12.5f, "12.50"}, {1500, "1.50K"}, {123456789.0f, "123.46M"}};
    for (const auto& w : wallet) {
        gameData().setPlayerCoins(w.coins);
        steps(1);
        EXPECT_EQ(labelText(scene(), "playerCoins_Text"), w.text);
    }

    // The rate follows the board: a richer board shows a higher figure at once. Kite 20 pays
    // 4.45M every 2.5 s, kite 30 9.4B.
    layBoard({20, 20, 20, 20});
    EXPECT_EQ(labelText(scene(), "coinPerSec_Text"), "7.12M/s");
    layBoard({30, 30, 30, 30, 30, 30});
    EXPECT_EQ(labelText(scene(), "coinPerSec_Text"), "22.56B/s");
}

TEST_F(TestGame, TheIncomeLabelSaysItIsPerSecond) {
    // Paper Diamond pays 1 coin every 2.5 s; Meadow Delta 45.90.
    const struct {
        std::vector<int> board;
        const char* text;
    } cases[] = {{{}, "0/s"}, {{0, 0, 0, 0, 0}, "2/s"}, {{5, 5}, "36.72/s"}};
    for (const auto& c : cases) {
        layBoard(c.board);
        steps(1);
        EXPECT_EQ(labelText(scene(), "coinPerSec_Text"), c.text);
    }
}

TEST_F(TestGame, WalletFollowsKitePayouts) {
    layBoard({10, 10, 10});
    gameData().setPlayerCoins(0);
    wait(30);
    // Three kites of level 10 pay 2110 each every 2.5 s: 12 payouts each in 30 s.
    EXPECT_FLOAT_EQ(gameData().playerCoins(), 3 * 12 * 2110);
    EXPECT_EQ(labelText(scene(), "playerCoins_Text"), "75.96K");
}

// The top bar formats an amount only when it changes; a new decimal separator (the device's
// language changed) is a change of what it shows, though no amount moved.
TEST_F(TestGame, TopBarTakesANewDecimalSeparatorWhileTheAmountsStandStill) {
    layBoard({5, 5});
    gameData().setPlayerCoins(12.5f);
    steps(1);
    ASSERT_EQ(labelText(scene(), "playerCoins_Text"), "12.50");
    ASSERT_EQ(labelText(scene(), "coinPerSec_Text"), "36.72/s");
    ASSERT_TRUE(CurrencyShortHand::SetDecimalSeparator(","));
    steps(1);
    EXPECT_EQ(labelText(scene(), "playerCoins_Text"), "12,50");
    EXPECT_EQ(labelText(scene(), "coinPerSec_Text"), "36,72/s");
    ASSERT_TRUE(CurrencyShortHand::SetDecimalSeparator("."));
    gameData().setPlayerCoins(20);
    steps(1);
    EXPECT_EQ(labelText(scene(), "playerCoins_Text"), "20");
    gameData().setPlayerCoins(12.5f);
    steps(1);
    EXPECT_EQ(labelText(scene(), "playerCoins_Text"), "12.50") << "an amount shown before, again";
}

TEST_F(TestGame, RateLabelTakesTheBoosterTintAndTheWalletNever) {
    Zephyra::Coin2XManager* boosters = Zephyra::Coin2XManager::instance.get();
    ASSERT_TRUE(boosters);
    EXPECT_NE(boosters->coins1xColor, boosters->coins2xColor);
    EXPECT_NE(boosters->coins2xColor, boosters->coins4xColor);
    EXPECT_NE(boosters->coins1xColor, boosters->coins4xColor);
    auto colourOf = [&](const char* name) {
        return scene().find(name)->getComponent<engine::Text>()->color;
    };
    const engine::Color wallet = colourOf("playerCoins_Text");
    const struct {
        int multiplier;
        engine::Color rate;
    } cases[] = {
        {2, boosters->coins2xColor},
        {4, boosters->coins4xColor},
        {3, boosters->coins4xColor},  // no such booster: the last tint stays
        {1, boosters->coins1xColor},
        {0, boosters->coins1xColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplier);
        gameData().setPlayerCoinsMultiplier(c.multiplier);
        steps(1);
        EXPECT_EQ(colourOf("coinPerSec_Text"), c.rate);
        EXPECT_EQ(colourOf("playerCoins_Text"), wallet);
    }
    // The shop's coin doubling has no tint of its own: the boosters on top of it keep theirs.
    store().writeInt(Zephyra::Coin2XManager::kCoinDoubling, 1);
    const struct {
        int multiplier;
        engine::Color rate;
    } doubled[] = {
        {4, boosters->coins2xColor},
        {2, boosters->coins1xColor},
        {8, boosters->coins4xColor},
    };
    for (const auto& c : doubled) {
        SCOPED_TRACE(c.multiplier);
        gameData().setPlayerCoinsMultiplier(c.multiplier);
        steps(1);
        EXPECT_EQ(colourOf("coinPerSec_Text"), c.rate);
    }
}
