#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Puts the process in the time zone `tz` (as the TZ setting names it) for the life of the
// object, and the one before back afterwards: the clock's readings are local times of it.
class LocalZone {
  public:
    explicit LocalZone(const char* tz) {
        if (const char* was = std::getenv("TZ")) before_ = was;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone() {
        if (before_)
            setenv("TZ", before_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

  private:
    std::optional<std::string> before_;
};
