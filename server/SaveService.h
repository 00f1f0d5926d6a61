#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/SaveDb.h"

namespace httplib {
class Server;
}

namespace zephyra_server {

// The cloud save: one save per account, shared by the account's devices. No e-mail and no
// password: turning cloud save on makes an account and gives the device a random 256-bit token;
// a second device joins with a short link code the first one shows. Every call is a POST of form
// fields under /save/v1/ (the token goes in the body, never in an address a proxy may log) and
// every answer is JSON; a refusal is {"error": word, "message": text} with a 4xx status.
//
//   accounts  device=NAME                       -> account, device, token
//   link      token                             -> code, expires_in (seconds)
//   join      code, device=NAME                 -> account, device, token
//   devices   token                             -> devices [{device, name, created, last_seen,
//                                                  this}]
//   unlink    token, device=ID                  -> unlinked
//   get       token                             -> revision (0: no save yet), code, device,
//                                                  device_name, updated
//   put       token, base=REVISION, code=ZEPH1: -> revision; 409 "conflict" with the revision
//                                                  there when `base` is not the latest
//
// Tokens and link codes are kept only as SHA-256 hashes and compared in constant time; neither
// is ever written to a log. Wrong link codes are counted per address, link codes made per
// account; past the limit the service answers 429 until the window has passed.
class SaveService {
  public:
    struct Limits {
        size_t maxCodeBytes = 1 << 20;  // a save code is a few kilobytes
        int wrongCodesPerAddress = 10;  // in one window
        int codesPerAccount = 10;       // link codes made in one window
        int64_t windowSeconds = 600;
        int64_t codeLifeSeconds = 600;
    };
    // Eight characters from 31 that cannot be mistaken for each other (no 0/O, 1/I/L).
    static constexpr const char* kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    static constexpr int kCodeLength = 8;

    // `now` gives seconds since 1970; empty: the system clock (tests hand in their own).
    SaveService(std::unique_ptr<SaveDb> db, Limits limits, std::function<int64_t()> now = {});
    ~SaveService();
    SaveService(const SaveService&) = delete;
    SaveService& operator=(const SaveService&) = delete;

    // Adds the routes to `http` (it also raises the server's body limit to fit a save).
    void install(httplib::Server& http);
    SaveDb& db() { return *db_; }

    // A link code as a player may type it (lower case, spaces, dashes) in the stored form;
    // empty when it cannot be one.
    static std::string normaliseCode(const std::string& typed);

  private:
    std::unique_ptr<SaveDb> db_;
    Limits limits_;
    std::function<int64_t()> now_;
};

}  // namespace zephyra_server
