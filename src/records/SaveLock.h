#pragma once
#include <memory>
#include <string>

namespace records {

// Holds a save for one running copy of Zephyra: while one SaveLock of a save exists (in any
// process), taking another fails. The save store takes it at open; the save tools
// (--list-backups, --restore) take it so they never work under a running game.
//
// SQLite's own locks only guard single transactions; two copies of the game interleaving
// writes would each keep playing on their own idea of the save. flock() guards the whole
// session, across processes, and the kernel lets go of it if the game dies.
class SaveLock {
  public:
    // Locks the save file `savePath` (through "<savePath>.lock", made if missing). Null with a
    // message for the player in *error when another copy holds it or the lock cannot be made.
    static std::unique_ptr<SaveLock> take(const std::string& savePath, std::string* error);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    explicit SaveLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace records
