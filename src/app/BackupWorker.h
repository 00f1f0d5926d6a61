#pragma once
#include <optional>
#include <string>
#include <thread>

#include "engine/DateTime.h"

namespace app {

// Makes the session's rolling backups (records::SaveBackups) on a thread of its own, so a start
// or an hour of play never waits for the copy and its trips to the disk: the copy is read from
// the save file through a connection of its own (the save's WAL log lets it read while the game
// writes), one backup at a time. The session holds the save's lock all the while.
class BackupWorker {
  public:
    BackupWorker() = default;
    ~BackupWorker() { wait(); }
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    // Starts a backup of the save in `saveFolder` named by `now` (after the one before has
    // ended), then the pruning.
    void start(const std::string& saveFolder, const engine::DateTime& now);
    // Waits for the backup under way, if one is; returns its name, or nothing (the reason on
    // stderr) if it failed or none was under way.
    std::optional<std::string> wait();

  private:
    std::thread thread_;
    std::optional<std::string> made_;
};

}  // namespace app
