#pragma once
#include <string>

namespace Quorvane {

// The service library's diagnostics. Log() writes a coloured line to the debug log and, while the
// on-screen log view ("QVLogScrollView") is in the hub's scene, appends a numbered line to it.
class QV {
  public:
    // Lines appended to the on-screen view in this run, plus one.
    static inline int logCounter = 1;

    static void Log(const std::string& p_text);
    // Looks the view up and writes nothing, as the library's errors are kept quiet on devices.
    static void LogError(const std::string& p_text);
    // The separator put before every line of the view: 34 dashes between two line breaks.
    static constexpr const char* kSeparator = "\n----------------------------------\n";
};

}  // namespace Quorvane
