#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/Services.h"

namespace desktop {

// Opens store pages and the studio's pages with the desktop's xdg-open, started directly (no
// shell), and only for addresses of the schemes the game uses. Headless runs open nothing: they
// say on the terminal what a window would have opened.
class DesktopUrlOpener final : public engine::UrlOpener {
  public:
    explicit DesktopUrlOpener(bool headless) : headless_(headless) {}
    ~DesktopUrlOpener() override;
    bool open(const std::string& url) override;
    // "https://...", "http://..." or "market://details?id=<package>", with no spaces or controls.
    static bool allowed(const std::string& url);

  private:
    void reap();
    bool headless_;
    std::vector<pid_t> children_;
};

}  // namespace desktop
