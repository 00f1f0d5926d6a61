// The save open path on any file: the bytes become zephyra.save in a fresh folder and the
// store opens it as the game does (checks, moving a bad file aside, restoring, starting
// fresh). It must give a store or a message, never crash, and a store it gives must work.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "records/SqliteSaveStore.h"

namespace fs = std::filesystem;

namespace {
const std::string& folder() {
    static const std::string made = [] {
        char pattern[] = "/tmp/zephyra-fuzz-save-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    return made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    for (const auto& item : fs::directory_iterator(dir)) fs::remove_all(item.path());
    const std::string save = dir + "/" + records::SqliteSaveStore::kFileName;
    std::ofstream(save, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                static_cast<std::streamsize>(size));
    (void)records::SqliteSaveStore::checkFile(save, nullptr);
    std::string error;
    auto store = records::SqliteSaveStore::open(dir, nullptr, &error);
    if (!store) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& e : store->entries()) (void)store->hasKey(e.key);
    store->writeInt("fuzz", 1);
    if (store->readInt("fuzz") != 1) __builtin_trap();
    return 0;
}
