#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/Services.h"

namespace app {

// Opens web and store addresses with the desktop's own handler (xdg-open), started directly
// with its argument, never through a shell. Only http, https and market addresses are handed
// on, and none with spaces or control characters; anything else is refused.
class XdgUrlOpener final : public engine::UrlOpener {
  public:
    ~XdgUrlOpener() override;
    bool open(const std::string& url) override;
    // Whether `url` is one this opener hands on.
    static bool allowed(const std::string& url);

  private:
    void reap();
    std::vector<pid_t> children_;
};

}  // namespace app
