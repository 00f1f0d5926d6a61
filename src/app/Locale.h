#pragma once
#include <string>

namespace app {

// The decimal separator of the user's number format, from the first of LC_ALL, LC_NUMERIC and
// LANG that is set; "." when none is set, the named locale is not installed, or its separator
// is not a single printable character.
std::string deviceDecimalSeparator();

}  // namespace app
