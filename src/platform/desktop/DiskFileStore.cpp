/*
 * Keeps byte strings as files in one folder, reading and writing them whole. The methods that take
 * a name test it with validName() before the disk is touched, and path() joins folder and name.
 * write() works on the caller's thread; writeLater() runs the same write() on a new thread and
 * reports through a PendingTask. The destructor joins those threads, because they use the store.
 */
#include "platform/desktop/DiskFileStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace desktop {

bool DiskFileStore::validName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    // The cast keeps UTF-8 names legal: where char is signed, the byte 0xC3 would be negative and
    // fall below 32, while as unsigned it is 195.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

std::string DiskFileStore::path(const std::string& name) const {
    return validName(name) ? folder_ + "/" + name : std::string{};
}

bool DiskFileStore::exists(const std::string& name) const {
    std::error_code ec;
    return validName(name) && std::filesystem::is_regular_file(path(name), ec);
}

bool DiskFileStore::read(const std::string& name, std::string& bytes) const {
    if (!validName(name)) return false;
    std::ifstream in(path(name), std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    // An empty file still counts as read and gives empty bytes; after a refused name or a failed
    // open the caller's bytes stay as they were.
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

bool DiskFileStore::write(const std::string& name, const std::string& bytes) {
    if (!validName(name)) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // Write beside, then rename: a crash never leaves half a file under the real name.
    std::string tmp = path(name) + ".part";
    bool written = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written = static_cast<bool>(out);
    }
    if (written) std::filesystem::rename(tmp, path(name), ec);
    if (!written || ec) std::filesystem::remove(tmp, ec);  // no half file is left behind
    return written && !ec;
}

std::shared_ptr<engine::PendingTask> DiskFileStore::writeLater(const std::string& name,
                                                              std::string bytes) {
    auto p = std::make_shared<engine::PendingTask>();
    std::lock_guard<std::mutex> lock(mutex_);
    ++working_;
    writers_.emplace_back([this, p, name, b = std::move(bytes)] {
        p->ok = write(name, b);
        if (!p->ok) p->error = "cannot write " + name + " in " + folder_;
        // done is set after ok and error, so that they are filled in first.
        p->done = true;
        --working_;
    });
    return p;
}

DiskFileStore::~DiskFileStore() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : writers_) t.join();
}

bool DiskFileStore::remove(const std::string& name) {
    std::error_code ec;
    return validName(name) && std::filesystem::remove(path(name), ec);
}

}  // namespace desktop
