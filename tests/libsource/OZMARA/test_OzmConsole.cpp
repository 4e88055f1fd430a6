// The console command table, the line interpreter and completion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConsoleFunc.h"
#include "OzmConsole.h"

namespace {

// Log of callback runs in the order they happen, each entry tagged with its callback. Tests
// compare the whole list, so a missing, extra or misordered run fails.
std::vector<std::string> gCalls;

// The text is copied into a string, so the entry stays valid after the line buffer it came from is
// gone.
void RecordA(char* text) {
    gCalls.push_back(std::string("a:") + text);
}
void RecordA2(char* text) {
    gCalls.push_back(std::string("a2:") + text);
}
void RecordB(char* text) {
    gCalls.push_back(std::string("b:") + text);
}
// This callback takes no argument, so text after the command's name is dropped: "none ignored"
// logs just "none".
void RecordNone() {
    gCalls.push_back("none");
}
// The console turns the text into a number before the call: "-7x" arrives as -7, "words" as 0, and
// 99999999999 is held at 2147483647.
void RecordInt(int value) {
    gCalls.push_back("int:" + std::to_string(value));
}

// Names come back in table order, so comparing the result checks the sorting as well as the
// contents.
std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (int i = 0; i < ConsoleFuncs().m_nNum; ++i)
        names.push_back(ConsoleFuncs().m_pFuncs[i]->m_szName);
    return names;
}

// FuncInterp takes a writable buffer, so it works on a copy and the caller's line stays intact.
// The answer becomes a string before that copy is destroyed.
std::string Interp(const std::string& line) {
    std::string copy = line;
    return FuncInterp(copy.data());
}

}  // namespace

class ConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        // The table is global. ConsoleFunc objects enter it when constructed and leave when
        // destroyed, so a leftover entry would upset the counts and name lists below.
        ASSERT_EQ(ConsoleFuncs().m_nNum, 0);
    }
};

TEST_F(ConsoleTest, TableIsSortedStableAndLookupIsExact) {
    // Registered out of order on purpose: b, a, c must come out as a, b, c.
    ConsoleFunc b("b", RecordB);
    ConsoleFunc a("a", RecordA);
    ConsoleFunc c("c", RecordNone);
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"a", "b", "c"}));
    {
        // An equal name sorts after those already present, so a2 lands at index 1 and lookup still
        // finds the first "a".
        ConsoleFunc a2("a", RecordA2);
        EXPECT_EQ(TableNames(), (std::vector<std::string>{"a", "a", "b", "c"}));
        EXPECT_EQ(ConsoleFuncs().m_pFuncs[1], &a2);
        EXPECT_EQ(FindConCallBack("a"), a.m_pHolder);
    }
    // The second "a" takes only its own entry with it.
    EXPECT_EQ(TableNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Interp("a x"), "");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:x"}));
    // Lookup is case sensitive, and the message repeats the name as it was typed.
    EXPECT_EQ(Interp("A x"), "Function A not found");
    EXPECT_EQ(FindConCallBack("B"), nullptr);
}

TEST_F(ConsoleTest, TableRefusesEntriesPastItsCapacity) {
    std::vector<std::unique_ptr<ConsoleFunc>> funcs;
    for (int i = 0; i < ConsoleFuncTable::kCapacity; ++i)
        funcs.push_back(std::make_unique<ConsoleFunc>(("f" + std::to_string(i)).c_str(), RecordNone));
    EXPECT_EQ(ConsoleFuncs().m_nNum, ConsoleFuncTable::kCapacity);
    {
        // A full table leaves the newcomer out. When this object is destroyed it must not take
        // another entry with it, which the count after the block checks.
        ConsoleFunc extra("extra", RecordNone);
        EXPECT_EQ(ConsoleFuncs().m_nNum, ConsoleFuncTable::kCapacity);
        EXPECT_EQ(FindConCallBack("extra"), nullptr);
    }
    EXPECT_EQ(ConsoleFuncs().m_nNum, ConsoleFuncTable::kCapacity);
    funcs.clear();
    EXPECT_EQ(ConsoleFuncs().m_nNum, 0);
}

TEST_F(ConsoleTest, LinesRunTheirCommandWithTheArgumentText) {
    ConsoleFunc a("a", RecordA);
    ConsoleFunc b("b", RecordB);
    ConsoleFunc none("none", RecordNone);
    ConsoleFunc num("num", RecordInt);
    struct Case {
        const char* line;
        const char* result;
        std::vector<std::string> calls;
    };
    // A bracketed command runs before its line, and its result replaces the brackets: "a x[b in]y"
    // runs b with "in", gets an empty result, then runs a with "xy". Inside quotes brackets stay
    // plain text. Spaces and equals signs part the name from its text, but a tab does not, so
    // "a\tx" is looked up as one name. An unclosed bracket stops the line before any command runs.
    const Case cases[] = {
        {"a", "", {"a:"}},
        {" \t a=x y  \t\r\n", "", {"a:x y"}},
        {"a == = x", "", {"a:x"}},
        {"a\tx", "Function a\tx not found", {}},
        {"none ignored", "", {"none"}},
        {"num  42", "", {"int:42"}},
        {"num -7x", "", {"int:-7"}},
        {"num words", "", {"int:0"}},
        {"num 99999999999", "", {"int:2147483647"}},
        {"a \"[b q]\"", "", {"a:\"[b q]\""}},
        {"a x[b in]y", "", {"b:in", "a:xy"}},
        {"a [b [a deep]]z", "", {"a:deep", "b:", "a:z"}},
        {"a [zz]", "", {"a:Function zz not found"}},
        {"\"a x", "", {"a:x"}},
        {"a [b x", "missing ']'", {}},
        {"a [b [none]", "missing ']'", {}},
        {"", "Function  not found", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gCalls.clear();
        EXPECT_EQ(Interp(c.line), c.result);
        EXPECT_EQ(gCalls, c.calls);
    }
}

TEST_F(ConsoleTest, BracketNestingIsCappedAndRunsNothingPastTheCap) {
    ConsoleFunc none("none", RecordNone);
    // Builds nested brackets around the command: a depth of 2 gives "[[none]]".
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') + "none" +
               std::string(static_cast<size_t>(depth), ']');
    };
    EXPECT_EQ(Interp("none " + nested(kConsoleMaxBracketDepth)), "");
    // One run is the innermost bracket's and one the outer line's. The levels between them only
    // interpret a result, which names no registered command.
    EXPECT_EQ(gCalls.size(), 2u);
    gCalls.clear();
    // One level too many gives the same answer as an unclosed bracket, and the innermost command
    // must not have run by then.
    EXPECT_EQ(Interp("none " + nested(kConsoleMaxBracketDepth + 1)), "missing ']'");
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Interp("none " + nested(5000)), "missing ']'");
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ConsoleTest, HistoryKeepsDistinctLinesOnlyWhileSwitchedOn) {
    ConsoleFunc none("none", RecordNone);
    // The history is global and is not emptied between tests, so counts are taken relative to its
    // length at the start.
    const int before = ConsoleHistory().count;
    Interp("none 1");
    EXPECT_EQ(ConsoleHistory().count, before);
    g_bKeepHistory = true;
    // Leading blanks are dropped before lines are compared, so the first two lines count as one
    // and the three calls add two entries.
    Interp("  none 1");
    Interp("none 1");
    Interp("none 2");
    g_bKeepHistory = false;
    ASSERT_EQ(ConsoleHistory().count, before + 2);
    EXPECT_STREQ(ConsoleHistory()[before], "none 1");
    EXPECT_STREQ(ConsoleHistory()[before + 1], "none 2");
    // The position ends one past the newest entry.
    EXPECT_EQ(g_nHistoryPosition, before + 2);
}

TEST_F(ConsoleTest, CompletionExtendsTheLastWord) {
    ConsoleFunc f1("setstrength", RecordNone);
    ConsoleFunc f2("setstealth", RecordNone);
    ConsoleFunc f3("setwisdom", RecordNone);
    ConsoleFunc f4("heal", RecordNone);
    struct Case {
        const char* line;
        const char* result;
        std::vector<std::string> matches;
    };
    // The last word grows to the longest prefix its matches share: "se" becomes "set", while
    // "setst" cannot grow because setstealth and setstrength part right after it. A single match
    // is completed and followed by a space. An empty line lists the whole table but adds nothing.
    const Case cases[] = {
        {"se", "set", {"setstealth", "setstrength", "setwisdom"}},
        {"setst", "setst", {"setstealth", "setstrength"}},
        {"setw", "setwisdom ", {"setwisdom"}},
        {"heal", "heal ", {"heal"}},
        {"give x setw", "give x setwisdom ", {"setwisdom"}},
        {"zzz", "zzz", {}},
        {"Heal", "Heal", {}},
        {"", "", {"heal", "setstealth", "setstrength", "setwisdom"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string copy = c.line;
        List<char*> matches;
        // The null entry stands for an old result. Completion has to empty the list first, or the
        // loop below would build a string from a null pointer.
        matches.Add(nullptr);
        EXPECT_EQ(std::string(CommandCompletion(copy.data(), matches)), c.result);
        std::vector<std::string> names;
        for (int i = 0; i < matches.count; ++i)
            names.push_back(matches[i]);
        EXPECT_EQ(names, c.matches);
    }
    List<char*> matches;
    EXPECT_STREQ(CommandCompletion(nullptr, matches), "");
    std::string line = "heal=now";
    EXPECT_STREQ(FuncPreInterp(line.data()), "");
}
