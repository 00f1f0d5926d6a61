/*
 * Copies the save on a worker thread, then prunes old backups; made_ needs no lock because the
 * calling side touches it only after wait() has joined.
 */
#include "app/BackupWorker.h"

#include <cstdio>

#include "records/SaveBackups.h"
#include "records/SqliteSaveStore.h"

namespace app {

void BackupWorker::start(const std::string& saveFolder, const engine::DateTime& now) {
    wait();
    made_.reset();
    // Folder and time are captured by copy, as the caller's may be gone while the thread runs.
    thread_ = std::thread([this, saveFolder, now] {
        records::SaveBackups backups(saveFolder);
        std::string why;
        std::optional<records::SaveBackups::Backup> made =
            backups.keep(saveFolder + "/" + records::SqliteSaveStore::kFileName, now, &why);
        if (!made) {
            std::fprintf(stderr, "zephyra: no backup made: %s\n", why.c_str());
            return;
        }
        backups.prune(made->time < now ? now : made->time);
        made_ = made->name;
    });
}

std::optional<std::string> BackupWorker::wait() {
    if (thread_.joinable()) thread_.join();
    return made_;
}

}  // namespace app
