/*
 * Works on the save in place of a game run: lists and restores backups, and writes or reads the
 * save as a text code. runSaveTool loads the game tables once to build the value check, then hands
 * the folder, the check and mostly the time to one tool. Restore and import follow one order: test
 * what comes in, deal with the save that is there, and only then replace it. Results go to
 * standard output, refusals to standard error with a code that is not 0.
 */
#include "app/SaveTool.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/CloudTool.h"
#include "app/GameSession.h"
#include "content/DataTables.h"
#include "content/LevelTable.h"
#include "records/SaveBackups.h"
#include "records/SaveCode.h"
#include "records/SaveLock.h"
#include "records/SqliteSaveStore.h"

namespace fs = std::filesystem;

namespace app {

namespace {

using records::SaveBackups;
using records::SqliteSaveStore;

// Prints and hands back the code, so a tool can `return refuse(...)`. In this file 1 is a plain
// refusal, 2 a backup name that is not in the list, and 3 a lock, a save or a table that could not
// be had.
int refuse(const std::string& message, int code = 1) {
    std::fprintf(stderr, "zephyra: %s\n", message.c_str());
    return code;
}

// The game's own value check, from its tables (as a start makes it).
std::optional<SqliteSaveStore::ValueCheck> gameCheck(std::string* error) {
    const std::string dir = content::dataDir();
    auto units = content::loadKiteCatalogue(dir + "/kites.json", error);
    if (!units) return std::nullopt;
    // The board loader needs the number of kites, so the catalogue has to be read before it.
    auto board =
        content::loadBoardStart(dir + "/board.json", static_cast<int>(units->size()), error);
    if (!board) return std::nullopt;
    auto levels = content::loadLevelTable(dir + "/levels.json", error);
    if (!levels) return std::nullopt;
    return saveValueCheck(*units, *board, static_cast<int>(levels->size()));
}

int listBackups(const std::string& folder, const SqliteSaveStore::ValueCheck& check,
                const engine::DateTime& now) {
    const std::string save = folder + "/" + SqliteSaveStore::kFileName;
    std::string error;
    // Lives to the end of the function, so the lock covers the whole listing and not just the `if`
    // below.
    std::unique_ptr<records::SaveLock> lock;
    if (fs::is_directory(folder) && !(lock = records::SaveLock::take(save, &error)))
        return refuse(error, 3);
    SaveBackups backups(folder);
    const std::vector<SaveBackups::Backup> all = backups.list();
    if (all.empty()) {
        std::printf("There are no backups in %s.\n", backups.folder().c_str());
        return 0;
    }
    std::printf("Backups in %s, newest first:\n", backups.folder().c_str());
    for (const SaveBackups::Backup& b : all) {
        const std::string problem = SqliteSaveStore::checkFile(backups.path(b), nullptr, check);
        // A copy made before an import or a restore says so, and how long it is kept apart.
        std::string kind;
        if (b.kind != SaveBackups::Kind::Rolling) {
            kind = "  (" + SaveBackups::describe(b.kind);
            if (SaveBackups::keptApart(b, now))
                kind += ", kept until " + SaveBackups::keptApartUntil(b).toString();
            kind += ")";
        }
        std::printf("%s  %s  %s%s\n", b.name.c_str(), b.time.toString().c_str(),
                    problem.empty() ? "good" : ("damaged: " + problem).c_str(), kind.c_str());
    }
    return 0;
}

int restore(const std::string& folder, const std::string& name,
            const SqliteSaveStore::ValueCheck& check, const engine::DateTime& now) {
    const std::string save = folder + "/" + SqliteSaveStore::kFileName;
    SaveBackups backups(folder);
    // Only a name the list shows: never a path, so no other file can be put in the save's place.
    std::optional<SaveBackups::Backup> backup = backups.find(name);
    if (!backup)
        return refuse(
            "\"" + name + "\" is not one of the save's backups (--list-backups shows them).", 2);
    std::string error;
    // Held until the function returns, so checking, keeping and replacing happen under one lock.
    auto lock = records::SaveLock::take(save, &error);
    if (!lock) return refuse(error, 3);
    const std::string problem = SqliteSaveStore::checkFile(backups.path(*backup), nullptr, check);
    if (!problem.empty())
        return refuse("The backup " + name + " is damaged (" + problem + "); nothing was changed.");
    // The backup is copied in beside the save first: a disk too full for it changes nothing.
    const std::string restoring = save + SqliteSaveStore::kRestoringSuffix;
    if (!SaveBackups::copyDatabase(backups.path(*backup), restoring, &error))
        return refuse("The backup cannot be restored (" + error + "); the save was not changed.");
    // For failures once the copy lies beside the save: takes it away again before refusing. An
    // error from remove is ignored so that the message about the real cause still goes out.
    auto giveUp = [&](const std::string& message) {
        std::error_code ec;
        fs::remove(restoring, ec);
        return refuse(message);
    };
    // At most one of `kept` and `aside` gets a name, since the switch takes one branch; both stay
    // empty when there was no save or an empty one.
    std::string kept, aside, unreadable;
    if (fs::exists(save)) {
        std::string found;
        switch (SqliteSaveStore::inspectFile(save, &found)) {
            case SqliteSaveStore::FileState::Good:
            case SqliteSaveStore::FileState::Refused: {
                std::optional<SaveBackups::Backup> current =
                    backups.keep(save, now, &error, SaveBackups::Kind::BeforeRestore);
                if (!current)
                    return giveUp("The save you have cannot be backed up (" + error +
                                  "); nothing was changed.");
                kept = current->name;
                break;
            }
            case SqliteSaveStore::FileState::Empty:
                break;  // nothing in it to keep
            case SqliteSaveStore::FileState::Damaged:
                // As a start does with it: set aside, never a backup (it would be the newest,
                // and push a good one out of the rotation).
                if (!SqliteSaveStore::setAside(save, &aside, &error)) return giveUp(error);
                unreadable = found;
                break;
            case SqliteSaveStore::FileState::Unusable:
                return giveUp("The save you have cannot be read (" + found +
                              "); nothing was changed.");
        }
    }
    // Reached only when the present save is missing, empty, backed up or set aside. If the swap
    // fails after a set-aside, the message names that file, because the player would not find the
    // save under its own name.
    if (!SqliteSaveStore::putInPlace(restoring, save, &error))
        return giveUp("The backup cannot be restored (" + error + ")." +
                      (aside.empty() ? "" : " The save you had was kept as " + aside + "."));
    std::printf("Restored the backup %s from %s.\n", name.c_str(), backup->time.toString().c_str());
    if (!kept.empty()) std::printf("The save you had was backed up first as %s.\n", kept.c_str());
    if (!aside.empty())
        std::printf("The save you had could not be read (%s); it was kept as %s.\n",
                    unreadable.c_str(), aside.c_str());
    return 0;
}

// Writes `text` as the file `file`, whole or not at all: a disk that runs full on the way (or a
// kill) leaves the file as it was, an earlier code the player kept there included.
bool writeWhole(const std::string& file, const std::string& text, std::string* error) {
    // The part file lies in the same folder as `file`, because rename cannot cross file systems.
    // mkstemp turns the six X into a name not in use and writes it back into `part`, so the string
    // must be changeable.
    std::string part = file + ".XXXXXX";
    const int fd = ::mkstemp(part.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    int why = 0;
    // write may take less than it was given: of 100 bytes it may take 60, then done is 60 and the
    // next call offers the last 40. EINTR leaves `why` at 0 and the same bytes are offered again.
    for (size_t done = 0; !why && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            why = errno;
    }
    // Comes before the rename, so that the name does not move to a file whose bytes have not
    // reached the disk.
    if (!why && ::fsync(fd) != 0) why = errno;
    // Runs after a failure too, to give the descriptor back; `!why` keeps the first error, which
    // is the one to report.
    if (::close(fd) != 0 && !why) why = errno;
    if (!why && ::rename(part.c_str(), file.c_str()) != 0) why = errno;
    if (why) {
        *error = std::strerror(why);
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<SqliteSaveStore> openSave(const std::string& folder,
                                          const SqliteSaveStore::ValueCheck& check,
                                          std::string* error) {
    auto tell = [](const std::string& message) {
        std::fprintf(stderr, "zephyra: %s\n", message.c_str());
    };
    return SqliteSaveStore::open(folder, tell, error, check);
}

int exportCode(const std::string& folder, const std::string& file,
               const SqliteSaveStore::ValueCheck& check) {
    // Asked before the store is opened, so a folder without a save ends here with its own message
    // and code 1.
    if (!fs::exists(folder + "/" + SqliteSaveStore::kFileName))
        return refuse("There is no save in " + folder + " to export.");
    std::string error;
    auto store = openSave(folder, check, &error);
    if (!store) return refuse(error, 3);
    const std::vector<engine::SaveStore::Entry> entries = store->entries();
    const std::string code = records::SaveCode::encode(entries);
    // Comes before writeWhole, so a refused code never touches `file`.
    if (std::string why = saveCodeRefusal(code, entries, check); !why.empty())
        return refuse("The save cannot be exported as a save code (" + why +
                      "); nothing was written.");
    if (!writeWhole(file, code + "\n", &error))
        return refuse("Cannot write " + file + " (" + error + "); it was not changed.");
    std::printf("Wrote the save code to %s.\n", file.c_str());
    return 0;
}

// The code is decoded and tested before replaceSave opens the save, so a bad file costs the player
// nothing.
int importCode(const std::string& folder, const std::string& file,
               const SqliteSaveStore::ValueCheck& check, const engine::DateTime& now) {
    const std::string unchanged = " Nothing was changed.";
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse("Cannot read " + file + "." + unchanged);
    std::string text;
    // The longest code and the line end an editor may have put after it (a longer file is no
    // code, and is not read to its end).
    text.resize(records::SaveCode::kMaxLength + 3);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer makes read set the fail bit, which is the normal case; gcount
    // says how much did arrive.
    text.resize(static_cast<size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string error;
    auto entries = records::SaveCode::decode(text, &error);
    if (!entries) return refuse(file + ": " + error + unchanged);
    if (!Zephyra::GameRecords::HoldsAGame(*entries))
        return refuse(file + ": " + records::SaveCode::kNoGame + unchanged);
    if (std::string bad = check(*entries); !bad.empty())
        return refuse(file + ": this save code is refused: " + bad + "." + unchanged);

    std::string kept;
    // 0 is success; any other value is the exit code of a refusal that has already been printed,
    // so it is only passed on.
    if (int refused = replaceSave(folder, *entries, check, now, &kept, unchanged)) return refused;
    std::printf("Imported the save code from %s.\n", file.c_str());
    if (!kept.empty()) std::printf("The save you had was backed up first as %s.\n", kept.c_str());
    return 0;
}

}  // namespace

// The entries must have passed `check` already: here it only goes to openSave. The order matters:
// the backup is made from the open store while it still holds the old game, then the old keys go,
// then the new ones are written and flushed. `unchanged` is a sentence added only to the refusal
// that comes before the delete.
int replaceSave(const std::string& folder, const std::vector<engine::SaveStore::Entry>& entries,
                const SqliteSaveStore::ValueCheck& check, const engine::DateTime& now,
                std::string* keptName, const std::string& unchanged) {
    std::string error;
    auto store = openSave(folder, check, &error);
    if (!store) return refuse(error, 3);
    store->batchWritesByFrame();  // the whole replacement in one transaction
    // A save with nothing in it (there was none) has no game to keep.
    std::optional<SaveBackups::Backup> kept;
    if (!store->entries().empty()) {
        kept = SaveBackups(folder).make(*store, now, &error, SaveBackups::Kind::BeforeImport);
        if (!kept)
            return refuse("The save cannot be backed up before it is replaced (" + error + ")." +
                          unchanged);
    }
    // The old keys go first; a key that the new entries lack would otherwise stay from the old
    // game.
    store->deleteAll();
    for (const engine::SaveStore::Entry& e : entries) {
        switch (e.kind) {
            case engine::ValueKind::Int:
                store->writeInt(e.key, e.i);
                break;
            case engine::ValueKind::Float:
                store->writeFloat(e.key, e.f);
                break;
            case engine::ValueKind::String:
                store->writeString(e.key, e.s);
                break;
        }
    }
    // No result is looked at for the delete and the writes, so a failure is noticed only here.
    if (!store->flush()) {
        std::string told = "The new save could not be written";
        if (kept)
            told += "; the save you had is the backup " + kept->name + " (--restore " + kept->name +
                    ")";
        return refuse(told + ".");
    }
    if (keptName) *keptName = kept ? kept->name : std::string();
    return 0;
}

std::optional<SqliteSaveStore::ValueCheck> gameValueCheck(std::string* error) {
    return gameCheck(error);
}

int runSaveTool(const Options& o) {
    const std::string folder = o.saveDir.empty() ? defaultSaveDir() : o.saveDir;
    const engine::DateTime now = o.now ? *o.now : engine::SystemClock().now();
    std::string error;
    std::optional<SqliteSaveStore::ValueCheck> check = gameCheck(&error);
    if (!check) return refuse(error, 3);
    if (o.cloudTool()) return runCloudTool(o, folder, *check, now);
    if (o.listBackups) return listBackups(folder, *check, now);
    if (!o.restore.empty()) return restore(folder, o.restore, *check, now);
    if (!o.exportFile.empty()) return exportCode(folder, o.exportFile, *check);
    // The last tool has no test of its own: the caller must come here only when
    // Options::saveTool() is true, or this would run with an empty file name.
    return importCode(folder, o.importFile, *check, now);
}

}  // namespace app
