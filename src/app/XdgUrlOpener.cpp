/*
 * Checks an address, starts xdg-open on it through posix_spawnp, and keeps the child's pid so that
 * later calls can collect its exit status. open() returns true once the helper has started,
 * whatever it then does with the address.
 */
#include "app/XdgUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace app {

bool XdgUrlOpener::allowed(const std::string& url) {
    static const char* const kSchemes[] = {"http://", "https://", "market://"};
    bool schemeOk = false;
    for (const char* s : kSchemes) {
        const size_t n = std::strlen(s);
        if (url.size() > n && url.compare(0, n, s) == 0) schemeOk = true;
    }
    if (!schemeOk) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool XdgUrlOpener::open(const std::string& url) {
    if (!allowed(url)) {
        std::fprintf(stderr, "zephyra: not opening \"%s\": only web and store addresses open\n",
                     url.c_str());
        return false;
    }
    // The game does not wait for the opener: each one started is reaped, without blocking,
    // once it has finished (at a later open or when the opener goes).
    reap();
    // argv takes writable strings, so the address is copied.
    std::string arg = url;
    char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "zephyra: cannot start xdg-open for %s: %s\n", url.c_str(),
                     std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void XdgUrlOpener::reap() {
    std::vector<pid_t> running;
    // 0 means still running; a finished child, or one waitpid() reports an error for, is dropped.
    for (pid_t p : children_)
        if (waitpid(p, nullptr, WNOHANG) == 0) running.push_back(p);
    children_.swap(running);
}

XdgUrlOpener::~XdgUrlOpener() {
    reap();
}

}  // namespace app
