#include "economy/CurrencyShortHand.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Zephyra {
namespace {

std::string& separatorSlot() {
    static std::string separator = ".";
    return separator;
}

// A whole amount (IsInt holds, so it fits 32 bits) as plain digits; rounding up leaves it as is.
std::string wholeDigits(float v) {
    return std::to_string(static_cast<int32_t>(std::ceil(v)));
}

// Two decimals, rounded to the nearest hundredth with halves away from zero (1.125 -> 1.13), the
// way a player rounds by hand. A float times 100 is exact in a double (24 + 5 significant bits),
// so the rounding sees the float's true value and 0.005f (just below a half) stays 0.00. Every
// digit of large values is written; no group separators.
std::string twoDecimals(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const double hundredths = std::round(static_cast<double>(value) * 100.0);
    char buf[64];  // the largest float has 39 digits before the point
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(hundredths));
    std::string digits = buf;
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    // An amount that rounds to zero is shown without a sign.
    std::string out = hundredths < 0 ? "-" : "";
    out.append(digits, 0, digits.size() - 2);
    out += separatorSlot();
    out.append(digits, digits.size() - 2, 2);
    return out;
}

std::string inBand(float currency, float lower, const char* suffix) {
    const float v = currency / lower;  // in 32 bits, as the amounts are held
    return (CurrencyShortHand::IsInt(v) ? wholeDigits(v) : twoDecimals(v)) + suffix;
}

void appendClockPart(std::string& out, int64_t part) {
    if (part < 0) out += '-';
    const int64_t a = part < 0 ? -part : part;  // below 60
    out += static_cast<char>('0' + a / 10);
    out += static_cast<char>('0' + a % 10);
}

}  // namespace

bool CurrencyShortHand::IsInt(float val) {
    const double d = val;
    if (std::isnan(d)) return false;
    const double f = std::floor(d);
    int32_t i;
    if (f >= 2147483647.0)
        i = std::numeric_limits<int32_t>::max();
    else if (f <= -2147483648.0)
        i = std::numeric_limits<int32_t>::min();
    else
        i = static_cast<int32_t>(f);
    return d == static_cast<double>(i);
}

std::string CurrencyShortHand::ToShortHandString(float currency) {
    if (currency < thousand) return IsInt(currency) ? wholeDigits(currency) : twoDecimals(currency);
    struct Band {
        float lower, upper;
        const char* suffix;
    };
    static constexpr Band bands[] = {
        {thousand, million, "K"},     {million, billion, "M"},       {billion, trillion, "B"},
        {trillion, quadrillion, "T"}, {quadrillion, gazillion, "Q"}, {gazillion, xillion, "G"},
    };
    for (const Band& b : bands)
        if (b.lower <= currency && currency < b.upper) return inBand(currency, b.lower, b.suffix);
    // At or above the last bound, and NaN, which no comparison admits.
    return inBand(currency, xillion, "X");
}

std::string CurrencyShortHand::ToTimeString(double seconds) {
    const double ms = std::round(seconds * 1000.0);
    // Beyond 2^63 ms (about 292 million years) no whole count of milliseconds exists.
    if (!std::isfinite(ms) || std::fabs(ms) >= 9223372036854775808.0) return "--:--:--";
    const auto total = static_cast<int64_t>(ms);
    std::string out;
    appendClockPart(out, total / 3600000 % 24);
    out += ':';
    appendClockPart(out, total / 60000 % 60);
    out += ':';
    appendClockPart(out, total / 1000 % 60);
    return out;
}

bool CurrencyShortHand::SetDecimalSeparator(std::string separator) {
    if (separator.empty()) return false;
    separatorSlot() = std::move(separator);
    return true;
}

const std::string& CurrencyShortHand::DecimalSeparator() {
    return separatorSlot();
}

}  // namespace Zephyra
