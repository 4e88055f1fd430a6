/*
 * Checks how a game data folder is judged, how a failure is put into words, and how the final
 * report ends the program. The first two tests walk tables of cases under SCOPED_TRACE, so a
 * failing row names itself. The last one needs a child process, because the reporting call exits
 * instead of returning.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PVXGameData.h"
#include "TempDir.h"

namespace {

using PVX::GameDataFailure;

TEST(GameData, FolderCheck) {
    qeltest::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("data/chitin.key", "KEY V1  "));
    ASSERT_TRUE(dir.WriteFile("file", "not a folder"));
    std::filesystem::create_directory(dir.Join("empty"));
    // A symbolic link to a folder has to pass as a folder, so the check must follow links.
    std::filesystem::create_directory_symlink(dir.Join("data"), dir.Join("link"));
    struct Case {
        std::string path;
        GameDataFailure expected;
    };
    // The path "file/below" runs through a regular file, which the system reports as ENOTDIR and
    // not ENOENT; it still counts as a missing folder, as the empty path does.
    const Case cases[] = {
        {dir.Join("data"), GameDataFailure::kNone},
        {dir.Join("empty"), GameDataFailure::kNone},
        {dir.Join("link"), GameDataFailure::kNone},
        {dir.Join("missing"), GameDataFailure::kFolderMissing},
        {dir.Join("file/below"), GameDataFailure::kFolderMissing},
        {"", GameDataFailure::kFolderMissing},
        {dir.Join("file"), GameDataFailure::kNotAFolder},
        {"/dev/null", GameDataFailure::kNotAFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PVX::CheckGameDataFolder(c.path), c.expected);
    }
}

// Every failure names its folder or file and says what is wrong with it.
TEST(GameData, MessagesNameThePath) {
    struct Case {
        GameDataFailure failure;
        // An errno value, or 0 for no system error. With kKeyFileUnreadable, 0 gives the "damaged"
        // wording and EIO gives the system's own text.
        int error;
        const char* says;
    };
    const Case cases[] = {
        {GameDataFailure::kFolderMissing, 0, "does not exist"},
        {GameDataFailure::kNotAFolder, 0, "is not a folder"},
        {GameDataFailure::kFolderUnusable, EACCES, "cannot be opened: Permission denied"},
        {GameDataFailure::kKeyFileMissing, 0, "is missing"},
        {GameDataFailure::kKeyFileUnreadable, 0, "cannot be loaded: it is damaged or not a key file"},
        {GameDataFailure::kKeyFileUnreadable, EIO, "cannot be loaded: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::string title;
        std::string text;
        PVX::GameDataFailureTexts(c.failure, "/x/y z", c.error, title, text);
        EXPECT_EQ(title, "Cannot start the game");
        EXPECT_NE(text.find("\"/x/y z\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
    std::string title;
    // Starts non-empty so that the check below proves kNone clears the text.
    std::string text = "x";
    PVX::GameDataFailureTexts(GameDataFailure::kNone, "/x", 0, title, text);
    EXPECT_EQ(text, "");
}

// Without a display the report goes to standard error and the warnings log,
// and the program ends with code 1.
TEST(GameDataDeathTest, ReportEndsTheProgram) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    qeltest::IsolatedEnvironment env;
    setenv("PVX_MSGBOX", "auto", 1);
    // The threadsafe style runs the test again in the child: no temporary name.
    const std::string key = "/no/such/folder/chitin.key";
    // The expected output is a regular expression searched for in the child's standard error, so
    // text around it does not matter.
    EXPECT_EXIT(PVX::ReportGameDataFailure(GameDataFailure::kKeyFileMissing, key), testing::ExitedWithCode(1),
                "Cannot start the game: The key file \"" + key + "\" is missing");
    unsetenv("PVX_MSGBOX");
}

}  // namespace
