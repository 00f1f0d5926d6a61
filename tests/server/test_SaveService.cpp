// The cloud save service on 127.0.0.1, on both of its back ends: every case runs once on SQLite
// and once on the PostgreSQL the test fixture started.
#include <map>
#include <random>

#include "records/SaveCode.h"
#include "server/SaveService.h"
#include "tests/server/SaveServer.h"

using savetest::Backend;
using savetest::SaveServer;
using Limits = zephyra_server::SaveService::Limits;

namespace {

// Builds a well-formed save whose only varying part is the coin amount; the level stays 3. Tests
// compare what the server returns with a second call for the same amount, so encode() must give
// the same text for the same entries.
std::string saveCode(int coins) {
    std::vector<engine::SaveStore::Entry> e(2);
    e[0].key = "playerCoinsPlayer";
    e[0].kind = engine::ValueKind::Float;
    e[0].f = static_cast<float>(coins);
    e[1].key = "playerLevelPlayer";
    e[1].kind = engine::ValueKind::Int;
    e[1].i = 3;
    return records::SaveCode::encode(e);
}

class SaveServiceTest : public ::testing::TestWithParam<Backend> {
  protected:
    std::unique_ptr<SaveServer> server;
    // Both macros return from start() only. SetUp() does nothing after the call, so a skip or a
    // fatal failure there keeps gtest from running the test body. A case may call it again for
    // other limits: the new server is built first, then the assignment destroys the one before it.
    void start(Limits limits = {}) {
        server = std::make_unique<SaveServer>(GetParam(), limits);
        if (!server->skipReason.empty()) GTEST_SKIP() << "PostgreSQL: " << server->skipReason;
        ASSERT_TRUE(server->ready());
    }
    void SetUp() override { start(); }

    // Uses EXPECT because ASSERT needs a function returning void. A refused request therefore
    // fails the test but still returns, with an empty token when the answer has none.
    std::string newAccount(const std::string& name = "desk") {
        auto a = server->post("/save/v1/accounts", {{"device", name}});
        EXPECT_EQ(a.status, 200) << a.text;
        return a.body.value("token", "");
    }
    // `base` is the revision the upload builds on, 0 when the account has no save yet. It travels
    // as text, like the other fields of the request.
    SaveServer::Answer put(const std::string& token, long long base, const std::string& code) {
        return server->post("/save/v1/put",
                            {{"token", token}, {"base", std::to_string(base)}, {"code", code}});
    }
    SaveServer::Answer get(const std::string& token) {
        return server->post("/save/v1/get", {{"token", token}});
    }
    std::string linkCode(const std::string& token) {
        auto a = server->post("/save/v1/link", {{"token", token}});
        EXPECT_EQ(a.status, 200) << a.text;
        return a.body.value("code", "");
    }
    // Sends no token: the code alone decides which account the new device enters, and the answer
    // carries that device's own token.
    SaveServer::Answer join(const std::string& code, const std::string& name = "phone") {
        return server->post("/save/v1/join", {{"code", code}, {"device", name}});
    }
};

TEST_P(SaveServiceTest, TwoDevicesLinkedByACodeShareOneSave) {
    const std::string desk = newAccount();
    ASSERT_EQ(desk.size(), 64u);  // 256 bits
    // An account without a save answers with revision 0 rather than an error, and 0 is also the
    // base its first upload has to name.
    EXPECT_EQ(get(desk).body["revision"], 0);
    auto first = put(desk, 0, saveCode(100));
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["revision"], 1);

    const std::string code = linkCode(desk);
    // Has to be fatal, because substr(4) below throws if the code is shorter than four characters.
    ASSERT_EQ(code.size(), 8u);
    EXPECT_EQ(code.find_first_of("01OIL"), std::string::npos) << code;
    // Typed as a player may type it: lower case, in two halves.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    // std::tolower is undefined for negative values, hence the cast to unsigned char first. A code
    // such as ABCD2345 is sent as abcd-2345.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto joined = join(typed);
    ASSERT_EQ(joined.status, 200) << joined.text;
    const std::string phone = joined.body.value("token", "");
    EXPECT_NE(phone, desk);

    auto there = get(phone);
    EXPECT_EQ(there.body["revision"], 1);
    EXPECT_EQ(there.body["code"], saveCode(100));
    // Names the device that made the upload, not the one asking: the phone reads it, the desk
    // wrote it.
    EXPECT_EQ(there.body["device_name"], "desk");
    // The phone has uploaded nothing yet but bases on 1, the desk's revision: the count belongs to
    // the account, not to a device.
    ASSERT_EQ(put(phone, 1, saveCode(250)).body["revision"], 2);
    EXPECT_EQ(get(desk).body["code"], saveCode(250));

    // Single use: the code is gone once a device took it.
    EXPECT_EQ(join(code).status, 404);
    auto devices = server->post("/save/v1/devices", {{"token", desk}});
    // Fatal, since the next lines index both entries. The list runs in the order the devices came,
    // desk then phone, and "this" marks the one whose token asked.
    ASSERT_EQ(devices.body["devices"].size(), 2u);
    EXPECT_EQ(devices.body["devices"][1]["name"], "phone");
    EXPECT_EQ(devices.body["devices"][0]["this"], true);
}

TEST_P(SaveServiceTest, AnUploadBasedOnAnOlderRevisionIsRefusedAndChangesNothing) {
    const std::string t = newAccount();
    ASSERT_EQ(put(t, 0, saveCode(1)).body["revision"], 1);
    ASSERT_EQ(put(t, 1, saveCode(2)).body["revision"], 2);
    struct Case {
        long long base;
        const char* why;
    } cases[] = {{1, "an older revision"}, {0, "a first upload over a save"}, {7, "a revision "
                                                                                  "never made"}};
    // The save stands at revision 2, so only base 2 would be accepted; lower and higher ones are
    // both conflicts.
    for (const Case& c : cases) {
        // No accepted upload uses 99 coins, so a refused one that was stored anyway would show in
        // the final get.
        auto a = put(t, c.base, saveCode(99));
        EXPECT_EQ(a.status, 409) << c.why;
        EXPECT_EQ(a.body["error"], "conflict") << c.why;
        // The refusal reports the revision the server holds, not the base that was sent.
        EXPECT_EQ(a.body["revision"], 2) << c.why;
    }
    auto now = get(t);
    EXPECT_EQ(now.body["revision"], 2);
    EXPECT_EQ(now.body["code"], saveCode(2));
}

TEST_P(SaveServiceTest, ALinkCodeLastsTenMinutes) {
    const std::string t = newAccount();
    const std::string code = linkCode(t);
    // The server's clock is moved by hand, in seconds: 601 is one past the ten minutes. The fresh
    // code is made after this move, so the 599 below count from its own start and leave it one
    // second.
    server->now += 601;
    EXPECT_EQ(join(code).status, 404);
    const std::string fresh = linkCode(t);
    server->now += 599;
    EXPECT_EQ(join(fresh).status, 200);
}

TEST_P(SaveServiceTest, AThousandWrongCodesFindNothingAndAreStoppedAfterTen) {
    const std::string t = newAccount();
    const std::string right = linkCode(t);
    // A fixed seed makes every run send the same guesses.
    std::mt19937 pick(7);
    const std::string letters = zephyra_server::SaveService::kCodeAlphabet;
    std::map<int, int> statuses;
    int sent = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string guess;
        for (int k = 0; k < 8; ++k) guess += letters[pick() % letters.size()];
        // Should a guess hit the real code, it is left out and not counted in `sent`. With none
        // left out, 1000 go out: 10 answered 404 and 990 answered 429.
        if (guess == right) continue;
        auto a = join(guess);
        ++sent;
        ++statuses[a.status];
        if (a.status == 200) ADD_FAILURE() << "a guessed code linked a device";
    }
    EXPECT_EQ(statuses[404], 10);
    EXPECT_EQ(statuses[429], sent - 10);
    // From this address even the right code waits out the window...
    auto blocked = join(right);
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.body["error"], "too_many");
    // ...after which a fresh code works (the old one expired meanwhile).
    server->now += 601;
    // 404 instead of 429 shows two things at once: the address may try again, and the code itself
    // is past its ten minutes.
    EXPECT_EQ(join(right).status, 404);
    EXPECT_EQ(join(linkCode(t)).status, 200);
}

TEST_P(SaveServiceTest, AnAccountMakesOnlyAFewCodesInTenMinutesAndOnlyTheLastOneWorks) {
    const std::string t = newAccount();
    std::string first = linkCode(t), last;
    // Nine more after the first make ten codes, the most allowed within the window, so the
    // eleventh request below gets 429. That refusal must leave the tenth code working.
    for (int i = 1; i < 10; ++i) last = linkCode(t);
    auto refused = server->post("/save/v1/link", {{"token", t}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(join(first).status, 404);
    EXPECT_EQ(join(last).status, 200);
}

TEST_P(SaveServiceTest, AStolenGuessedOrUnlinkedTokenReadsNothing) {
    const std::string desk = newAccount();
    ASSERT_EQ(put(desk, 0, saveCode(5)).status, 200);
    const std::string phone = join(linkCode(desk)).body.value("token", "");
    const std::string other = newAccount("other");

    // Another account's token sees its own (empty) save, never this one.
    EXPECT_EQ(get(other).body["revision"], 0);
    // Base 1 is the desk's revision, but this account's own save is at 0. The conflict shows that
    // a base is compared within the token's account.
    EXPECT_EQ(put(other, 1, saveCode(6)).status, 409);
    EXPECT_EQ(get(desk).body["code"], saveCode(5));

    std::string guessed = desk;
    // Always changes exactly one character: an 'a' becomes 'b', anything else becomes 'a'.
    guessed[10] = guessed[10] == 'a' ? 'b' : 'a';
    // In turn: empty, one character off, one too short, one too long, and the right length without
    // a single hex digit. All must get the same answer.
    const std::string bad[] = {"", guessed, desk.substr(0, 63), desk + "0", std::string(64, 'Z')};
    for (const std::string& token : bad) {
        auto a = get(token);
        EXPECT_EQ(a.status, 401) << token;
        EXPECT_EQ(a.body["error"], "token") << token;
    }

    // The desk unlinks the phone (a lost phone): its token no longer works.
    auto list = server->post("/save/v1/devices", {{"token", desk}});
    // The phone joined second, so it is entry 1.
    const std::string phoneId = list.body["devices"][1]["device"];
    auto unlinked = server->post("/save/v1/unlink", {{"token", desk}, {"device", phoneId}});
    ASSERT_EQ(unlinked.status, 200) << unlinked.text;
    EXPECT_EQ(get(phone).status, 401);
    // Base 1 is the current revision, so nothing but the token can be the reason for the refusal.
    EXPECT_EQ(put(phone, 1, saveCode(7)).status, 401);
    // Nor can another account unlink the desk.
    const std::string deskId = list.body["devices"][0]["device"];
    // The id is real but belongs to another account, and the answer is 404, as for something that
    // does not exist.
    EXPECT_EQ(server->post("/save/v1/unlink", {{"token", other}, {"device", deskId}}).status, 404);
    EXPECT_EQ(get(desk).status, 200);
}

TEST_P(SaveServiceTest, TokensAndCodesAreStoredOnlyAsHashes) {
    const std::string t = newAccount();
    const std::string code = linkCode(t);
    const std::string tables[] = {"devices", "link_codes", "attempts", "accounts"};
    for (const std::string& table : tables) {
        auto rows = server->db().run("SELECT * FROM " + table);
        ASSERT_TRUE(rows.ok) << rows.error;
        for (const auto& row : rows.rows)
            for (const auto& v : row) {
                // A NULL column reads as empty text. The search also finds a token inside a longer
                // value, and an empty token would match at position 0 and fail the case.
                EXPECT_EQ(v.value_or("").find(t), std::string::npos) << table;
                EXPECT_EQ(v.value_or("").find(code), std::string::npos) << table;
            }
    }
}

TEST_P(SaveServiceTest, BadUploadsGetAClearJsonErrorAndChangeNothing) {
    Limits small;
    small.maxCodeBytes = 4096;
    // Replaces the server SetUp() made, so the account has to be created after this call.
    start(small);
    const std::string t = newAccount();
    ASSERT_EQ(put(t, 0, saveCode(1)).status, 200);
    std::string damaged = saveCode(2);
    // Keeps the length and changes one character; `cut` below loses its last four instead. Both
    // must be noticed by the server.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    std::string cut = saveCode(2);
    cut.resize(cut.size() - 4);
    // The base is text here so that malformed numbers can be sent, which put() with its long long
    // cannot do. The code rows carry the right base and the base rows a valid code, so each row
    // has one thing wrong. The 5006-character code exceeds the 4096 limit and must give 413, not
    // 400.
    struct Case {
        std::string base, code;
        int status;
        const char* error;
    } cases[] = {
        {"1", damaged, 400, "code"},
        {"1", cut, 400, "code"},
        {"1", "hello", 400, "code"},
        {"1", "ZEPH9:AAAA", 400, "code"},
        {"1", "ZEPH1:" + std::string(5000, 'A'), 413, "too_large"},
        {"", saveCode(3), 400, "base"},
        {"-1", saveCode(3), 400, "base"},
        {"1x", saveCode(3), 400, "base"},
    };
    for (const Case& c : cases) {
        auto a = server->post("/save/v1/put", {{"token", t}, {"base", c.base}, {"code", c.code}});
        EXPECT_EQ(a.status, c.status) << c.code.substr(0, 20) << " base " << c.base;
        EXPECT_EQ(a.body.value("error", ""), c.error) << a.text;
        EXPECT_FALSE(a.body.value("message", "").empty()) << a.text;
    }
    // A body far past any save is cut off before it is read, with JSON all the same.
    auto huge = server->post("/save/v1/put", {{"token", t}, {"base", "1"},
                                              {"code", std::string(20000, 'A')}});
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(huge.body.value("error", ""), "too_large");
    auto stranger = server->post("/save/v1/nothing", {});
    EXPECT_EQ(stranger.status, 404);
    EXPECT_EQ(stranger.body.value("error", ""), "unknown");
    auto name = server->post("/save/v1/accounts", {{"device", std::string(41, 'x')}});
    EXPECT_EQ(name.status, 400);
    // The code rows used base 1, the current revision, so any of them let through would have
    // raised it to 2.
    EXPECT_EQ(get(t).body["code"], saveCode(1));
    EXPECT_EQ(get(t).body["revision"], 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SaveServiceTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& p) {
                             // Ends the test names in /Sqlite or /Postgres instead of /0 and /1.
                             // gtest accepts only letters, digits and underscores here.
                             return p.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

// Needs no server or database, so it is a plain TEST and runs once. An empty result means the text
// was refused.
TEST(SaveServiceCodes, TypedCodesAreReadAsThePlayerMeantOrRefused) {
    using zephyra_server::SaveService;
    EXPECT_EQ(SaveService::normaliseCode("abcd-efgh"), "ABCDEFGH");
    EXPECT_EQ(SaveService::normaliseCode(" 2345 6789 "), "23456789");
    EXPECT_EQ(SaveService::normaliseCode("ABCDEFG"), "");
    EXPECT_EQ(SaveService::normaliseCode("ABCDEFGHJ"), "");
    EXPECT_EQ(SaveService::normaliseCode("ABCDEFG0"), "");  // a look-alike is no code
    // The explicit length keeps the zero byte and what follows it. Without it the string would end
    // at ABCD and be refused for its length, not for the byte.
    EXPECT_EQ(SaveService::normaliseCode(std::string("ABCD\0EFG", 8)), "");
}

}  // namespace
