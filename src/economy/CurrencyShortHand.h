#pragma once
#include <string>

namespace Zephyra {

// The one way the game writes coin amounts and countdowns for the player. Amounts get a letter
// for each power of a thousand ("1.50K", "123.46M"); countdowns are clock text ("01:02:05").
class CurrencyShortHand {
  public:
    CurrencyShortHand() = delete;

    // Lower bounds of the bands, held as 32-bit floats like the amounts they are compared with:
    // from a trillion on they are the nearest floats to the powers of ten, not the powers.
    static constexpr float thousand = 1e3f;
    static constexpr float million = 1e6f;
    static constexpr float billion = 1e9f;
    static constexpr float trillion = 1e12f;
    static constexpr float quadrillion = 1e15f;
    static constexpr float gazillion = 1e18f;
    static constexpr float xillion = 1e21f;

    // Short-hand text of a coin amount: whole amounts as plain digits, others with two decimals,
    // then the suffix of the amount's band (none below a thousand). The band is picked before
    // rounding, so 999999 reads "1000.00K".
    static std::string ToShortHandString(float currency);

    // True when `val` is whole and inside the 32-bit integer range (2^31 and above never are;
    // NaN is not).
    static bool IsInt(float val);

    // Clock text "hh:mm:ss" of a duration, rounded to the millisecond first; whole days are not
    // shown and the fraction of a second is dropped. Negative parts carry their own minus sign
    // ("00:-01:-05"). A duration that is not finite or does not fit gives "--:--:--".
    static std::string ToTimeString(double seconds);

    // The decimal separator of the two-decimal form, normally the device's. Refuses (returns
    // false and keeps the current one) an empty separator.
    static bool SetDecimalSeparator(std::string separator);
    static const std::string& DecimalSeparator();
};

}  // namespace Zephyra
