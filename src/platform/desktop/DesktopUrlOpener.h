#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace desktop {

// Opens store pages and the studio's pages with the desktop's xdg-open, started directly (no
// shell), and only for addresses of the schemes the game uses. A store address ("market:") is
// handed on only when the desktop has a program for that scheme (most have none, and xdg-open
// would fail where nobody sees it): otherwise open() says no, and the game offers the web page.
// Headless runs open nothing: they say on the terminal what a window would have opened.
class DesktopUrlOpener final : public engine::UrlOpener {
  public:
    // Whether the desktop has a program for addresses of `scheme` ("market").
    using SchemeHandled = std::function<bool(const std::string& scheme)>;
    explicit DesktopUrlOpener(bool headless, SchemeHandled handled = desktopHandles)
        : headless_(headless), handled_(std::move(handled)) {}
    ~DesktopUrlOpener() override;
    bool open(const std::string& url) override;
    // "https://...", "http://..." or "market://details?id=<package>", with no spaces or controls.
    static bool allowed(const std::string& url);
    // The desktop's own answer (its default application for the scheme, as xdg-open finds it).
    static bool desktopHandles(const std::string& scheme);

    // The addresses whose xdg-open has ended without opening them.
    std::vector<std::string> takeUnopened() override;
    // xdg-open runs not yet ended.
    std::size_t running() const { return children_.size(); }

  private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    void reap();
    bool headless_;
    SchemeHandled handled_;
    std::vector<Child> children_;
    std::vector<std::string> unopened_;
};

}  // namespace desktop
