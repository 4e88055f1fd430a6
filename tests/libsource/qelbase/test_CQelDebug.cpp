#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CQelDebug.h"
#include "CQelString.h"
#include "PVXFiles.h"
#include "PVXWarningRepeats.h"
#include "TempDir.h"

namespace {

std::string ReadWarningsLog() {
    FILE* f = PVX_fopen("{kApplicationSupportFolderType}\\Logs\\qvcWarnings.txt", "rb");
    if (f == nullptr) {
        return "<missing>";
    }
    std::string text;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(f);
    return text;
}

// Each warning is on disk as it is reported, as one line in plain words
// with the source file and line after it; its text is taken as it is (no
// format), line breaks and all control characters folded into single
// spaces.
TEST(CQelDebug, EachWarningIsAppendedAsOneLineAsItArrives) {
    qeltest::IsolatedEnvironment env;
    ASSERT_EQ(ReadWarningsLog(), "<missing>");

    CQelDebug::Warning(12, "qellinkedlistinternal", "100% odd %s");
    EXPECT_EQ(ReadWarningsLog(), "Warning: 100% odd %s (qellinkedlistinternal, line 12)\n");
    const struct {
        int line;
        const char* file;
        const char* message;
        const char* logged;
    } cases[] = {
        {7, "src/file", nullptr, "Warning: an internal check failed (src/file, line 7)\n"},
        {8, nullptr, "", "Warning: an internal check failed (unknown source, line 8)\n"},
        {9, "f", "two\r\n\r\nlines\tand a\x1b[31m colour\n",
         "Warning: two lines and a [31m colour (f, line 9)\n"},
    };
    std::string expected = ReadWarningsLog();
    for (const auto& c : cases) {
        CQelDebug::Warning(c.line, c.file, c.message);
        expected += c.logged;
        EXPECT_EQ(ReadWarningsLog(), expected) << c.line;
    }
    EXPECT_EQ(expected.find("occured"), std::string::npos);
}

// The log names a source file by its place in the source tree, never by the
// folder the program was built in (a player's log shows no build machine's
// paths), whether the compiler gave the path absolute or relative to the
// build folder.
TEST(CQelDebug, SourceFilesAreNamedRelativeToTheSourceTree) {
    const std::string own = __FILE__;
    const std::string root = own.substr(0, own.rfind("tests/libsource/qelbase/"));
    const struct {
        std::string file;
        const char* named;
    } cases[] = {
        {root + "libsource/qelresman/CQelResMan.cpp", "libsource/qelresman/CQelResMan.cpp"},
        {"../../libsource/qelresman/CQelResMan.cpp", "libsource/qelresman/CQelResMan.cpp"},
        {"./game/rules/CQVRules.cpp", "game/rules/CQVRules.cpp"},
        // Another checkout's path (a shared build cache): from its top folder.
        {"/elsewhere/build/tree/PVX2/Mac/PVXFiles.cpp", "PVX2/Mac/PVXFiles.cpp"},
        {"/elsewhere/tests/game/qvmain/x.cpp", "tests/game/qvmain/x.cpp"},
        {"/elsewhere/build/y.cpp", "y.cpp"},
        {"libsource\\qelbase\\x.cpp", "libsource/qelbase/x.cpp"},
        {"qellinkedlistinternal", "qellinkedlistinternal"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQelDebug::SourcePath(c.file.c_str()), c.named) << c.file;
    EXPECT_EQ(CQelDebug::SourcePath(nullptr), "");
    EXPECT_EQ(CQelDebug::FormatWarning(197, (root + "libsource/qelresman/CQelResMan.cpp").c_str(), "it happened"),
              "Warning: it happened (libsource/qelresman/CQelResMan.cpp, line 197)");
    EXPECT_EQ(CQelDebug::FormatWarning(3, __FILE__, "m").find(root.empty() ? "\x01" : root), std::string::npos);
}

// A long text is cut; a full log starts again with a line saying so, so it
// stays bounded and keeps the latest warnings.
TEST(CQelDebug, TheLogStaysBounded) {
    qeltest::IsolatedEnvironment env;
    const std::string longText(5000, 'x');
    CQelDebug::Warning(1, "f", longText.c_str());
    const std::string one = ReadWarningsLog();
    EXPECT_EQ(one.size(), PVX::kMaxWarningsEntry + 1);
    EXPECT_EQ(one.back(), '\n');
    // Each entry its own text: the log takes no repeat within a minute.
    for (size_t size = one.size(); size + one.size() <= static_cast<size_t>(PVX::kMaxWarningsLogBytes);
         size += one.size())
        CQelDebug::Warning(1, "f", (std::to_string(size) + longText).c_str());
    ASSERT_GT(ReadWarningsLog().size() + one.size(), static_cast<size_t>(PVX::kMaxWarningsLogBytes));
    CQelDebug::Warning(1, "f", ("last" + longText).c_str());
    CQelDebug::Warning(2, "g", "the latest");
    const std::string log = ReadWarningsLog();
    EXPECT_LE(log.size(), static_cast<size_t>(PVX::kMaxWarningsLogBytes));
    EXPECT_EQ(log.rfind("Earlier warnings were removed: the log had reached 1024 KiB.\n", 0), 0u)
        << log.substr(0, 80);
    EXPECT_NE(log.find("Warning: the latest (g, line 2)\n"), std::string::npos);
}

// Threads that warn at the moment the log is full (the module loader's
// thread beside the game's) start it again once: the first line says so
// and every line written after it is there, whole.
TEST(CQelDebug, ThreadsWarningAtTheFullLogStartItAgainOnceAndLoseNothing) {
    qeltest::IsolatedEnvironment env;
    const int kThreads = 8, kLines = 20, kRounds = 10;
    const std::string header = "Earlier warnings were removed: the log had reached 1024 KiB.";
    for (int round = 0; round < kRounds; ++round) {
        std::FILE* full = PVX_fopen(PVX::kWarningsLogPath, "wb");
        ASSERT_NE(full, nullptr);
        const std::string filler(PVX::kMaxWarningsLogBytes - 1, 'f');
        std::fputs(filler.c_str(), full);
        std::fputc('\n', full);
        std::fclose(full);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < kLines; ++i)
                    PVX::AppendWarningsLog("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                           std::string(40, '.') + std::to_string(round));
            });
        }
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        std::istringstream log(ReadWarningsLog());
        std::string first;
        std::getline(log, first);
        EXPECT_EQ(first, header) << "round " << round;
        std::set<std::string> lines;
        int count = 0;
        for (std::string line; std::getline(log, line); ++count)
            lines.insert(line);
        EXPECT_EQ(count, kThreads * kLines) << "round " << round;
        EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines)) << "round " << round;
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kLines; ++i)
                EXPECT_EQ(lines.count("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                      std::string(40, '.') + std::to_string(round)),
                          1u)
                    << "round " << round << " thread " << t << " line " << i;
        if (HasFailure())
            break;
    }
}

// The cut of a long entry leaves no part of a UTF-8 sequence behind.
TEST(CQelDebug, TheCutOfALongEntryKeepsUtf8SequencesWhole) {
    qeltest::IsolatedEnvironment env;
    const size_t max = PVX::kMaxWarningsEntry;
    const struct {
        size_t before;  // ASCII bytes before the sequence
        const char* sequence;
        bool kept;
    } cases[] = {
        {max - 2, "\xC3\xA9", true},            // ends the entry exactly
        {max - 1, "\xC3\xA9", false},           // one byte of two fits
        {max - 2, "\xE2\x82\xAC", false},       // two of three
        {max - 1, "\xE2\x82\xAC", false},       // one of three
        {max - 3, "\xF0\x9F\x99\x82", false},   // three of four
        {max - 4, "\xF0\x9F\x99\x82", true},
    };
    size_t logged = 0;
    for (const auto& c : cases) {
        const std::string text = std::string(c.before, 'a') + c.sequence + std::string(10, 'z');
        ASSERT_TRUE(PVX::AppendWarningsLog(text));
        const std::string log = ReadWarningsLog();
        ASSERT_GE(log.size(), logged + c.before);
        const std::string entry = log.substr(logged);
        logged = log.size();
        // The entry's end: the last two ASCII bytes, the sequence when it
        // fits whole, the line's end.
        EXPECT_EQ(entry.substr(c.before - 2), std::string("aa") + (c.kept ? c.sequence : "") + "\n")
            << c.before << " ASCII bytes, then " << std::strlen(c.sequence);
    }
}

TEST(CQelDebug, UnwritableLogLosesTheWarningQuietly) {
    qeltest::IsolatedEnvironment env;
    // A file where the Logs folder should be keeps the log from opening.
    std::FILE* blocker = PVX_fopen("{kApplicationSupportFolderType}\\Logs", "wb");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    CQelDebug::Warning(1, "f", "m");
    EXPECT_EQ(ReadWarningsLog(), "<missing>");
}

// A warning the game gives again and again (each frame, each row of a
// table) is in the log once a minute; a data file is named once however
// many faults it has, each file on a line of its own, in a modder's words
// with the source after them.
TEST(CQelDebug, NoEntryIsRepeatedWithinAMinute) {
    qeltest::IsolatedEnvironment env;
    for (int i = 0; i < 3; ++i) {
        CQelDebug::Warning(5, "f", "the same thing happened");
        CQelDebug::DataWarning(6, "g", "appearance.2da", "row 3, column \"race\"", "the cell holds no number");
        CQelDebug::DataWarning(7, "g", "Appearance.2DA", "row 4, column \"race\"", "the cell holds no number");
        CQelDebug::DataWarning(8, "g", "genericdoors.2da", "", "the file ends before its column labels");
    }
    CQelDebug::Warning(5, "f", "another thing happened");
    EXPECT_EQ(ReadWarningsLog(),
              "Warning: the same thing happened (f, line 5)\n"
              "Warning: In the game data file \"appearance.2da\" at row 3, column \"race\": the cell holds no "
              "number (g, line 6)\n"
              "Warning: In the game data file \"genericdoors.2da\": the file ends before its column labels (g, "
              "line 8)\n"
              "Warning: another thing happened (f, line 5)\n");
}

// The rule itself, on a clock of its own: a minute after its last entry a
// key is written again; another log starts with no memory; the memory of
// keys stays bounded and forgets the oldest first.
TEST(CQelDebug, TheRepeatRuleCountsAMinutePerLogAndKey) {
    PVX::WarningRepeats repeats;
    const struct {
        const char* log;
        const char* key;
        int64_t at;
        bool admitted;
    } cases[] = {
        {"a", "k", 0, true},         {"a", "k", 1, false},     {"a", "k", 59999, false},
        {"a", "other", 59999, true}, {"a", "k", 60000, true},  {"a", "k", 119999, false},
        {"b", "k", 119999, true},    {"b", "k", 120000, false}, {"a", "k", 120000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repeats.Admit(c.log, c.key, c.at), c.admitted) << c.log << " " << c.key << " at " << c.at;
    PVX::WarningRepeats full;
    for (size_t i = 0; i < PVX::WarningRepeats::kMaxKeys; ++i)
        ASSERT_TRUE(full.Admit("a", std::to_string(i), static_cast<int64_t>(i)));
    EXPECT_FALSE(full.Admit("a", "0", 100));
    // Full, with the first keys' minute over: they go, the fresh ones stay.
    EXPECT_TRUE(full.Admit("a", "new", 60000 + 10));
    EXPECT_TRUE(full.Admit("a", "0", 60000 + 11));
    EXPECT_FALSE(full.Admit("a", "500", 60000 + 12));
}

TEST(CQelDebug, TimestampHasWeekdayMonthDayAndTimeOnly) {
    CQelString stamp;
    CQelDebug::GetCurrentTimestamp(stamp);
    std::string text = stamp.CStr();
    ASSERT_EQ(text.size(), 19u) << text;
    EXPECT_EQ(text[3], ' ');
    EXPECT_EQ(text[7], ' ');
    EXPECT_EQ(text[13], ':');
    EXPECT_EQ(text[16], ':');
}

}  // namespace
