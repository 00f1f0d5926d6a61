#include "records/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace records {

std::unique_ptr<SaveLock> SaveLock::take(const std::string& savePath, std::string* error) {
    const std::string lockPath = savePath + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "Cannot open the lock file " + lockPath + ": " + std::strerror(errno);
        return nullptr;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        if (error) {
            *error =
                why == EWOULDBLOCK
                    ? "Another copy of Zephyra is already running on this save (" + savePath + ")"
                    : "Cannot lock the save " + savePath + ": " + std::strerror(why);
        }
        return nullptr;
    }
    return std::unique_ptr<SaveLock>(new SaveLock(fd));
}

SaveLock::~SaveLock() {
    // The lock file itself stays: removing it would let a new copy lock a fresh file while an
    // old copy still holds the removed one.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace records
