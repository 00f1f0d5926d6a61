#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Locale.h"
#include "app/Options.h"
#include "app/Runner.h"
#include "app/SaveTool.h"
#include "economy/CurrencyShortHand.h"
#include "services/QV.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "zephyra: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }
    // The service library's lines are coloured only on a terminal that shows colour.
    const char* term = std::getenv("TERM");
    Quorvane::QV::colourTerminal = isatty(STDERR_FILENO) && term && std::string(term) != "dumb" &&
                                   !std::getenv("NO_COLOR");
    // Both modes show numbers in the player's own format.
    Zephyra::CurrencyShortHand::SetDecimalSeparator(app::deviceDecimalSeparator());
    if (options->saveTool()) return app::runSaveTool(*options);
    return options->headless ? app::runHeadless(*options) : app::runWindow(*options);
}
