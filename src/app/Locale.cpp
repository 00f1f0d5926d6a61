#include "app/Locale.h"

#include <cstdlib>
#include <locale>
#include <stdexcept>

namespace app {

std::string deviceDecimalSeparator() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            name = v;
            break;
        }
    }
    if (!name) return ".";
    char point = '.';
    try {
        // Reads the named locale without making it the process's locale, so printf and the
        // rest of the program keep the "C" number format.
        std::locale loc(name);
        point = std::use_facet<std::numpunct<char>>(loc).decimal_point();
    } catch (const std::runtime_error&) {
        return ".";  // not installed here
    }
    // A separator of several bytes (some scripts have one) arrives cut to its first byte.
    const auto c = static_cast<unsigned char>(point);
    if (c < 0x21 || c > 0x7e || (c >= '0' && c <= '9')) return ".";
    return std::string(1, point);
}

}  // namespace app
