#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Services.h"

namespace desktop {

// Files in one folder on disk. Names are single file names: anything with a path separator,
// "..", or a leading dot is refused, so a name from outside cannot reach other files.
class DiskFileStore final : public engine::FileStore {
public:
    explicit DiskFileStore(std::string folder) : folder_(std::move(folder)) {}
    ~DiskFileStore() override;
    DiskFileStore(const DiskFileStore&) = delete;
    DiskFileStore& operator=(const DiskFileStore&) = delete;
    bool exists(const std::string& name) const override;
    bool read(const std::string& name, std::string& bytes) const override;
    bool write(const std::string& name, const std::string& bytes) override;
    // On a thread of its own: a promotion video of tens of megabytes is no frame's business.
    std::shared_ptr<engine::PendingTask> writeLater(const std::string& name,
                                                    std::string bytes) override;
    bool remove(const std::string& name) override;
    std::string path(const std::string& name) const override;
    static bool validName(const std::string& name);
    // Whether a job of its own thread is still running (a headless run gives it a moment
    // between steps, as it gives the network).
    bool working() const { return working_.load() > 0; }

private:
    std::string folder_;
    std::mutex mutex_;
    std::vector<std::thread> writers_;  // joined when the store goes
    std::atomic<int> working_{0};
};

}  // namespace desktop
