#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CQelDebug.h"
#include "CQelString.h"
#include "PVXFiles.h"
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

TEST(CQelDebug, WarningsAreAppendedVerbatimToTheLog) {
    qeltest::IsolatedEnvironment env;
    ASSERT_EQ(ReadWarningsLog(), "<missing>");

    CQelDebug::Warning(12, "qellinkedlistinternal", "100% odd %s");
    CQelDebug::Warning(7, "src/file", nullptr);

    EXPECT_EQ(ReadWarningsLog(),
              "A warning has occured:\n\n File: qellinkedlistinternal\n\nLine #: 12 \n\n"
              "Programmer says: 100% odd %s\n\n"
              "Press Abort to quit, Retry to debug, or Ignore to continue"
              "A warning has occured:\n\n File: src/file\n\nLine #: 7\n\n"
              "Press Abort to quit, Retry to debug, or Ignore to continue");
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
