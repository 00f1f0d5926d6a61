/*
 * Exercises the automation script reader through its three entry points: parsing a whole script,
 * splitting one line into words, and quoting a word. Accepted scripts are checked for command
 * kinds, numbers, arguments and source lines. Refused ones are checked for a false result and the
 * exact message. The remaining cases sit on the edges, such as the largest numbers allowed, a
 * leading byte-order mark and a value of ten million digits.
 */
#include <gtest/gtest.h>

#include "automation/Script.h"

using automation::ScriptCommand;
using K = ScriptCommand::Kind;

TEST(ScriptParser, ReadsEveryCommand) {
    const char* text =
        "# a comment line\n"
        "wait 1.5\n"
        "frames 30   # trailing comment\n"
        "tap \"GridSlot - (1)\"\n"
        "press Button_Confirm\n"
        "release\n"
        "drag \"GridSlot - (1)\" \"GridSlot - (2)\"\n"
        "back\n"
        "pause\n"
        "resume\n"
        "clock +3600\n"
        "clock -60.5\n"
        "shot out/board.png\n"
        "dump store\n"
        "dump tree\n"
        "assert text playerCoins_Text \"1.5 K\"\n"
        "assert active MainMenu\n"
        "assert inactive \"MessagePanel\"\n"
        "pointer down 540 960\n"
        "pointer move 541.5 970\n"
        "pointer up 541 970\n"
        "\n"
        "quit\n";
    std::string err;
    auto cmds = automation::parseScript(text, &err);
    // Stops here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(cmds) << err;
    std::vector<K> kinds;
    for (auto& c : *cmds) kinds.push_back(c.kind);
    EXPECT_EQ(kinds,
              (std::vector<K>{
                  K::Wait,         K::Frames,         K::Tap,         K::Press,       K::Release,
                  K::Drag,         K::Back,           K::Pause,       K::Resume,      K::Clock,
                  K::Clock,        K::Shot,           K::DumpStore,   K::DumpTree,    K::AssertText,
                  K::AssertActive, K::AssertInactive, K::PointerDown, K::PointerMove, K::PointerUp,
                  K::Quit}));
    const auto& c = *cmds;
    EXPECT_DOUBLE_EQ(c[0].number, 1.5);
    EXPECT_EQ(c[0].line, 2);
    // `args` holds neither the command word nor the quotes, so a path with spaces arrives as one
    // argument.
    EXPECT_EQ(c[2].args, (std::vector<std::string>{"GridSlot - (1)"}));
    EXPECT_EQ(c[5].args, (std::vector<std::string>{"GridSlot - (1)", "GridSlot - (2)"}));
    EXPECT_DOUBLE_EQ(c[9].number, 3600);
    EXPECT_DOUBLE_EQ(c[10].number, -60.5);
    // The word `text` selects the kind and is not kept, which leaves only the path and the
    // expected string.
    EXPECT_EQ(c[14].args, (std::vector<std::string>{"playerCoins_Text", "1.5 K"}));
    EXPECT_FLOAT_EQ(c[18].x, 541.5f);
    EXPECT_EQ(c.back().line, 23);
}

TEST(ScriptParser, QuotingKeepsSpacesHashesAndEscapes) {
    std::vector<std::string> w;
    std::string err;
    // Inside quotes a backslash escapes a quote or another backslash, and `#` is an ordinary
    // character instead of the start of a comment.
    ASSERT_TRUE(automation::splitScriptLine(R"(assert text A "say \"hi\" # not a comment \\ ok")",
                                            w, &err));
    EXPECT_EQ(
        w, (std::vector<std::string>{"assert", "text", "A", "say \"hi\" # not a comment \\ ok"}));
    // `w` still holds four words from the line above, so a split must replace the old contents. An
    // empty pair of quotes counts as a word of its own.
    ASSERT_TRUE(automation::splitScriptLine("tap \"\"", w, &err));
    EXPECT_EQ(w, (std::vector<std::string>{"tap", ""}));
    // Round trip: whatever quoting produces must split back into the same word. The leading `x`
    // puts the word under test at index 1, and `at` throws if an empty string vanished instead of
    // being quoted.
    for (std::string s : {"plain", "two words", "quo\"te", "back\\slash", "#hash", ""}) {
        ASSERT_TRUE(automation::splitScriptLine("x " + automation::quoteScriptWord(s), w, &err))
            << s;
        EXPECT_EQ(w.at(1), s);
    }
}

TEST(ScriptParser, BadLinesAreRefusedWithTheirLineNumber) {
    // Messages are compared whole, so rewording one in the parser means changing it here too. Two
    // limits follow from others: 5184000 frames is 86400 seconds at 60 frames a second, and
    // 315360000 seconds is 3650 days of 86400.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"jump 3", "script line 1: unknown command \"jump\""},
        {"wait", "script line 1: usage: wait SECONDS"},
        {"wait soon", "script line 1: SECONDS must be a number, got \"soon\""},
        {"wait -1", "script line 1: SECONDS must not be negative"},
        {"frames 2.5", "script line 1: N must be a whole number of frames, 0 or more"},
        {"\n\ntap", "script line 3: usage: tap PATH"},
        {"tap a b", "script line 1: usage: tap PATH"},
        {"drag a", "script line 1: usage: drag PATH PATH"},
        {"clock 60", "script line 1: clock takes a signed offset like +3600 or -60"},
        {"clock +x", "script line 1: the offset must be a number, got \"+x\""},
        {"shot a.jpg", "script line 1: shot writes a .png file"},
        {"dump all", "script line 1: usage: dump store | dump tree"},
        {"assert text A", "script line 1: usage: assert text PATH \"expected\""},
        {"assert visible A",
         "script line 1: usage: assert text PATH \"expected\" | assert active "
         "PATH | assert inactive PATH"},
        {"pointer down 1", "script line 1: usage: pointer down|move|up X Y"},
        {"pointer down 1 y", "script line 1: Y must be a number, got \"y\""},
        {"tap \"open", "script line 1: unterminated quote"},
        {"tap \"a\"b", "script line 1: a closing quote must end the word"},
        {"tap a\"b\"", "script line 1: a quote inside a word"},
        {"back now", "script line 1: usage: back"},
        {"wait nan", "script line 1: SECONDS must be a number, got \"nan\""},
        // Numbers too large to mean anything are refused before they overflow a step count.
        {"wait 1e308",
         "script line 1: SECONDS must be at most 86400 (one day); split a longer wait"},
        {"wait 86400.01",
         "script line 1: SECONDS must be at most 86400 (one day); split a longer wait"},
        {"frames 1e19",
         "script line 1: N must be at most 5184000 (one day of frames); split a longer wait"},
        {"clock -1e300",
         "script line 1: the offset must be at most 315360000 seconds (ten years) either way"},
        {"pointer move 10 1e39",
         "script line 1: X and Y must be between -100000 and 100000 (canvas units)"},
        // A byte-order mark is skipped at the start of the script only.
        {"wait 1\n\xEF\xBB\xBFtap A", "script line 2: unknown command \"\xEF\xBB\xBFtap\""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by the previous case cannot satisfy this
        // one.
        std::string err;
        EXPECT_FALSE(automation::parseScript(c.text, &err)) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
    }
}

TEST(ScriptParser, TakesTheLargestNumbersAndAByteOrderMark) {
    std::string err;
    // The limits are inclusive, so these exact values pass where the refusal test goes just
    // beyond, as with 86400.01. A hex escape takes in every hex digit after it: `\xBF` may be
    // followed by `wait`, but a word starting with a to f would need a split literal.
    auto cmds = automation::parseScript(
        "\xEF\xBB\xBFwait 86400\nframes 5184000\nclock +315360000\npointer up -100000 100000\n",
        &err);
    ASSERT_TRUE(cmds) << err;
    ASSERT_EQ(cmds->size(), 4u);
    EXPECT_EQ((*cmds)[0].kind, K::Wait);
    EXPECT_DOUBLE_EQ((*cmds)[0].number, 86400);
    EXPECT_DOUBLE_EQ((*cmds)[1].number, 5184000);
    EXPECT_DOUBLE_EQ((*cmds)[2].number, 315360000);
    EXPECT_FLOAT_EQ((*cmds)[3].x, -100000);
}

TEST(ScriptParser, MessagesRepeatAtMost80CharactersOfAValue) {
    std::string err;
    // The trailing `x` is what makes this no number. The message must still keep only the first 80
    // digits and add three dots.
    EXPECT_FALSE(automation::parseScript("wait " + std::string(10'000'000, '9') + "x", &err));
    EXPECT_EQ(err,
              "script line 1: SECONDS must be a number, got \"" + std::string(80, '9') + "...\"");
    EXPECT_FALSE(automation::parseScript("jump" + std::string(100, 'p'), &err));
    // The limit counts the whole word: the 4 letters of `jump` and 76 of the 100 `p` make 80.
    EXPECT_EQ(err, "script line 1: unknown command \"jump" + std::string(76, 'p') + "...\"");
}
