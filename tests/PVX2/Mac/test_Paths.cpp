/*
 * Checks the functions that let Windows-style file calls work on a case-sensitive POSIX file
 * system: translating separators and folder tokens, finding names in another case, creating,
 * deleting and searching with Windows error codes, reading lines, and telling time. Tests built on
 * PathsTest run inside a temporary working directory, so their relative paths resolve there. The
 * path-case cache and the resources folder outlive a single test, which is why the fixture resets
 * them. The free-standing tests work from tables or, for the clocks, from replaced time sources.
 */
#include "PVXClock.h"
#include "PVXFiles.h"
#include "PVXFind.h"
#include "PVXLastError.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXPerformanceCounter.h"
#include "PVXRuntime.h"
#include "TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Calls stat directly, with no translation or case matching, so the path must be spelled exactly
// as it is on disk.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A temporary working directory for the test; the previous one comes back.
class PathsTest : public ::testing::Test {
protected:
    // The old directory is saved before the move. The cache is cleared after it, since relative
    // paths looked up earlier referred to another folder.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        m_oldCwd = cwd;
        ASSERT_EQ(chdir(m_env.Root().Path().c_str()), 0);
        PVXPathCase::Clear();
        m_app = PVX::GetAppNameForFiles();
        // A text prefix ending in a slash, to which the tests append a variable's name, as in
        // m_env_ + "XDG_DATA_HOME/".
        m_env_ = m_env.Root().Path() + "/env/";
    }
    // Runs before m_env is destroyed, so the process has already left the temporary folder when
    // that goes away.
    void TearDown() override {
        ASSERT_EQ(chdir(m_oldCwd.c_str()), 0);
        PVXPathCase::Clear();
        PVX::SetResourcesFolder("");
    }
    std::string Translate(const char* in) {
        // The starting text makes a call that writes nothing distinguishable from one that yields
        // an empty path.
        char out[kPathBufferSize] = "unchanged";
        DOS2MacPath(in, out);
        return out;
    }
    std::string Read(const char* path) {
        FILE* f = PVX_fopen(path, "rb");
        if (!f)
            return "<none>";
        char buf[64] = {};
        size_t n = fread(buf, 1, sizeof(buf) - 1, f);
        fclose(f);
        return std::string(buf, n);
    }

    qeltest::IsolatedEnvironment m_env;
    std::string m_oldCwd;
    std::string m_app;
    std::string m_env_;
};

TEST_F(PathsTest, TranslationTable) {
    PVX::SetResourcesFolder("/opt/game/Resources");
    const std::string data = m_env_ + "XDG_DATA_HOME/" + m_app;
    struct Case {
        std::string in;
        std::string out;
    };
    // Tokens match in any case here, and an unknown token stays while its backslashes still turn
    // into slashes. A drive letter or the MODULES: prefix is dropped. A path of 1023 characters
    // comes through and one of 1024 gives an empty result, as does the last row, whose folder plus
    // 1011 characters passes that limit.
    const Case cases[] = {
        {"{kApplicationSupportFolderType}\\Logs\\x.txt", data + "/Logs/x.txt"},
        {"{KAPPLICATIONSUPPORTFOLDERTYPE}\\x", data + "/x"},
        {"{kDocumentsFolderType}\\a", data + "/a"},
        {"{kPreferencesFolderType}\\a", m_env_ + "XDG_CONFIG_HOME/" + m_app + "/a"},
        {"{kCachedDataFolderType}", m_env_ + "XDG_CACHE_HOME/" + m_app},
        {"{kLogsFolderType}\\a", m_env_ + "XDG_STATE_HOME/" + m_app + "/logs/a"},
        {"{kTemporaryFolderType}\\a", m_env_ + "XDG_RUNTIME_DIR/" + m_app + "/a"},
        {"{kSharedUserDataFolderType}\\a", data + "/shared/a"},
        {"{kMacAppResources}\\Cursors\\a.cur", "/opt/game/Resources/Cursors/a.cur"},
        {"{kMacVolumeName}NoSuchVolume\\x", "//x"},
        {"{kUnknownToken}\\a", "{kUnknownToken}/a"},
        {".\\override\\a.tga", "./override/a.tga"},
        {"d:\\music", "/music"},
        {"MODULES:x.mod", "x.mod"},
        {"a/b\\c", "a/b/c"},
        {"", ""},
        {std::string(1023, 'p'), std::string(1023, 'p')},
        {std::string(1024, 'p'), ""},
        {"{kApplicationSupportFolderType}\\" + std::string(1010, 'p'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.in.c_str()), c.out) << c.in.substr(0, 60);

    char buf[kPathBufferSize] = "keep";
    // A null input, or the same buffer for input and output, is refused with 0 and leaves the
    // buffer as it was.
    EXPECT_EQ(DOS2MacPath(nullptr, buf), 0);
    EXPECT_EQ(DOS2MacPath(buf, buf), 0);
    EXPECT_STREQ(buf, "keep");

    // The wide form compares tokens with their case.
    wchar_t wout[kPathBufferSize];
    ASSERT_EQ(DOS2MacPathW(L"{KAPPLICATIONSUPPORTFOLDERTYPE}\\x", wout), 1);
    EXPECT_EQ(std::wstring(wout), L"{KAPPLICATIONSUPPORTFOLDERTYPE}/x");
    ASSERT_EQ(DOS2MacPathW(L"{kApplicationSupportFolderType}\\x\u00e9", wout), 1);
    std::string narrow(data + "/x\xC3\xA9");
    // The last two bytes of narrow are the UTF-8 form of one letter, which must arrive as a single
    // wide character. The rest is widened byte by byte, which is right for ASCII.
    EXPECT_EQ(std::wstring(wout), std::wstring(narrow.begin(), narrow.end() - 2) + L"\u00e9");
}

TEST_F(PathsTest, WriteModesCreateFoldersReadModesDoNot) {
    const std::string saves = m_env_ + "XDG_DATA_HOME/" + m_app + "/saves";
    // The read comes first, while the folder is still missing; after the write it could no longer
    // show that reading creates nothing.
    EXPECT_EQ(PVX_fopen("{kApplicationSupportFolderType}\\saves\\a\\b.sav", "rb"), nullptr);
    EXPECT_FALSE(Exists(saves));
    FILE* f = PVX_fopen("{kApplicationSupportFolderType}\\saves\\a\\b.sav", "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(Exists(saves + "/a/b.sav"));
}

TEST_F(PathsTest, CaseFallbackTable) {
    const qeltest::TempDir& root = m_env.Root();
    root.WriteFile("override/a.tga", "a.tga");
    root.WriteFile("Data/Mixed.TXT", "Mixed");
    root.WriteFile("dup/abc", "abc");
    root.WriteFile("dup/Abc", "Abc");
    root.WriteFile("dup/ABC", "ABC");
    root.WriteFile("Logs/keep", "");
    struct Case {
        const char* path;
        const char* content;  // what a read gives
    };
    // For aBc no exact name exists and three candidates differ only in case. ABC wins because its
    // second byte, 0x42, is lower than the 0x62 in Abc, and both come before abc.
    const Case reads[] = {
        {".\\OVERRIDE\\A.TGA", "a.tga"},
        {"override\\a.tga", "a.tga"},
        {"DATA\\mixed.txt", "Mixed"},
        {"dup\\aBc", "ABC"},  // first in byte order
        {"dup\\abc", "abc"},  // exact spelling first
        {"dup\\Abc", "Abc"},
        {"override\\missing.tga", "<none>"},
        {"nothere\\a.tga", "<none>"},
    };
    for (const Case& c : reads)
        EXPECT_EQ(Read(c.path), c.content) << c.path;

    // New items keep their case; existing folders are found in any case.
    struct Write {
        const char* path;
        const char* created;
    };
    const Write writes[] = {
        {"logs\\new.txt", "Logs/new.txt"},
        {"NewDir\\Sub\\New.TXT", "NewDir/Sub/New.TXT"},
        {"DUP\\ABC", "dup/ABC"},
    };
    for (const Write& w : writes) {
        FILE* f = PVX_fopen(w.path, "w");
        ASSERT_NE(f, nullptr) << w.path;
        // The file holds the path it was opened with, so reading it back under the expected name
        // proves where the write went.
        fputs(w.path, f);
        fclose(f);
        EXPECT_EQ(root.ReadFile(w.created), w.path);
    }

    // A file added behind the cache's back is still found.
    root.WriteFile("override/B.TGA", "B");
    // The reads above already looked into this folder, so an answer based only on names remembered
    // from then would miss B.TGA.
    EXPECT_EQ(Read("override\\b.tga"), "B");
    EXPECT_EQ(Translate("OVERRIDE\\B.tga"), "override/B.TGA");
    // For a name that does not exist yet, the folder takes its spelling on disk and the last part
    // keeps the caller's.
    EXPECT_EQ(Translate("Override\\New.tga"), "override/New.tga");
}

TEST_F(PathsTest, FileFunctionsTranslate) {
    m_env.Root().WriteFile("Dir/File.txt", "x");
    struct stat st;
    EXPECT_EQ(PVX_stat("dir\\file.TXT", &st), 0);
    EXPECT_EQ(PVX_chmod("DIR\\FILE.txt", 0600), 0);
    // The target goes through translation too: dir becomes the existing Dir, while Moved.txt is
    // new and keeps its case.
    EXPECT_EQ(PVX_rename("dir\\file.txt", "dir\\Moved.txt"), 0);
    EXPECT_EQ(m_env.Root().ReadFile("Dir/Moved.txt"), "x");
    EXPECT_EQ(PVX_mkdir("dir\\Made", 0700), 0);
    EXPECT_TRUE(Exists(m_env.Root().Join("Dir/Made")));
    EXPECT_EQ(PVX_remove("DIR\\made"), 0);
    EXPECT_EQ(PVX_unlink("DIR\\moved.TXT"), 0);
    EXPECT_FALSE(Exists(m_env.Root().Join("Dir/Moved.txt")));
    // Cleared first, so that ENAMETOOLONG can only come from the call below.
    errno = 0;
    EXPECT_EQ(PVX_fopen(std::string(1100, 'x').c_str(), "w"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // Comes last because it changes what relative paths mean; TearDown returns through the saved
    // directory.
    EXPECT_EQ(PVX_chdir("DIR"), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(std::string(cwd), m_env.Root().Join("Dir"));
}

TEST_F(PathsTest, FolderCreationAndDeletion) {
    // With nothing to create, as here and for the root, the call counts as a success.
    EXPECT_EQ(MacCreateDirectories(""), 1);
    EXPECT_EQ(MacCreateDirectories("/"), 1);
    EXPECT_EQ(MacCreateDirectories("a/b/c/"), 1);
    EXPECT_TRUE(Exists("a/b/c"));
    m_env.Root().WriteFile("file", "");
    EXPECT_EQ(MacCreateDirectories("file"), 0);  // a file is not a folder
    EXPECT_EQ(MacCreateDirectories("file/sub"), 0);

    SetLastError(0);
    EXPECT_EQ(CreateDirectoryA(nullptr), FALSE);
    // Neither x nor y exists yet, so the call has to create the parent as well. The next call
    // finds the same folder in another case and must report it as existing.
    EXPECT_EQ(CreateDirectoryA("x\\y"), TRUE);
    EXPECT_EQ(CreateDirectoryA("X\\Y"), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    struct Case {
        const char* path;
        BOOL result;
        DWORD error;
    };
    // A folder is reported as a missing file, not deleted. The last row finds "file" in another
    // case and leaves the error at 0.
    const Case deletes[] = {
        {"nothere", FALSE, ERROR_FILE_NOT_FOUND},
        {"x", FALSE, ERROR_FILE_NOT_FOUND},
        {"FILE", TRUE, 0},
    };
    for (const Case& c : deletes) {
        SetLastError(0);
        EXPECT_EQ(DeleteFileA(c.path), c.result) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // Root is not bound by permission bits, so the refusal can be provoked only as another user.
    if (geteuid() != 0) {
        m_env.Root().WriteFile("locked/f", "");
        // Removing a file needs write permission on its folder, not on the file. The permission
        // comes back below so that the temporary folder can be emptied.
        chmod(m_env.Root().Join("locked").c_str(), 0500);
        SetLastError(0);
        EXPECT_EQ(DeleteFileA("locked\\f"), FALSE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        chmod(m_env.Root().Join("locked").c_str(), 0700);
    }
}

TEST(PathsFgets, LineEndings) {
    struct Case {
        std::string bytes;
        int size;
        std::vector<std::string> lines;
    };
    // CR LF, a lone CR and a lone LF each end a line and come back as one LF, so "\r\r\n" is two
    // empty lines. A size of 4 leaves room for three characters and the terminator, which splits
    // abcdef in two.
    const Case cases[] = {
        {"a\r\nb\rc", 16, {"a\n", "b\n", "c"}},
        {"a\n\nb\n", 16, {"a\n", "\n", "b\n"}},
        {"\r\r\n", 16, {"\n", "\n"}},
        {"abcdef", 4, {"abc", "def"}},
        {"", 16, {}},
    };
    for (const Case& c : cases) {
        FILE* f = fmemopen(const_cast<char*>(c.bytes.data()), c.bytes.size(), "rb");
        // A memory stream of size zero is not accepted everywhere, so the empty case reads from an
        // empty temporary file.
        if (c.bytes.empty())
            f = tmpfile();
        ASSERT_NE(f, nullptr);
        char buf[16];
        std::vector<std::string> got;
        while (PVX_fgets(buf, c.size, f))
            got.push_back(buf);
        fclose(f);
        EXPECT_EQ(got, c.lines) << c.bytes;
    }
    char buf[4] = "xyz";
    // A size of 0 has no room even for the terminator and gives null; a size of 1 gives an empty
    // string.
    EXPECT_EQ(PVX_fgets(buf, 0, stdin), nullptr);
    EXPECT_EQ(PVX_fgets(buf, 1, stdin), buf);
    EXPECT_STREQ(buf, "");
}

TEST(PathsMatch, MatchNameTable) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // Case is ignored, a final ? may match nothing, and *.* also takes names without a dot. In
    // "ab" against "ab*x" the name is used up when the star is reached, and that counts as a
    // match. The last row cannot match but offers a huge number of ways to share the letters among
    // the stars, so a matcher that tried them all would hardly finish.
    const Case cases[] = {
        {"Readme.TXT", "*.txt", true},
        {"ab", "ab?", true},
        {"ab", "abc", false},
        {"abc", "a?c", true},
        {"ab", "ab*x", true},
        {"readme", "readme.*", true},
        {"x.sav.bak", "*.sav", false},
        {"abcdef", "abc", false},
        {"anything", "*.*", true},
        {"noext", "*.*", true},
        {"m2_00001.tga", "m2_*.tga", true},
        {"m2_00001.tgb", "m2_*.tga", false},
        {"", "*", true},
        {"", "a", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchName(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// Gathers the names in the order the search gives them. endError is the error that stopped it,
// whether the first call failed or a later one ran out.
std::vector<std::string> FindAll(const char* search, DWORD& endError) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(search, &data);
    if (h == INVALID_HANDLE_VALUE) {
        endError = GetLastError();
        return names;
    }
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    // Read before FindClose, which might change the last error.
    endError = GetLastError();
    EXPECT_EQ(FindClose(h), TRUE);
    return names;
}

TEST_F(PathsTest, FindFirstFileRulesAndErrors) {
    const qeltest::TempDir& root = m_env.Root();
    root.WriteFile("f/a.txt", "12345");
    root.WriteFile("f/B.TXT", "");
    root.WriteFile("f/.hidden", "");
    root.WriteFile("f/sub/x", "");
    using V = std::vector<std::string>;
    struct Case {
        const char* search;
        V names;  // sorted, dots first
        DWORD error;
    };
    // A wildcard without matches, or a hidden file named outright, ends with "no more files"; a
    // plain name that is absent gives "file not found", and an absent folder "path not found". The
    // dot entries appear for * and ? but not for *.*, and .hidden does not appear even for *.
    const Case cases[] = {
        {"f\\*", {".", "..", "B.TXT", "a.txt", "sub"}, ERROR_NO_MORE_FILES},
        {"F\\?", {".", ".."}, ERROR_NO_MORE_FILES},
        {"f\\*.*", {"B.TXT", "a.txt", "sub"}, ERROR_NO_MORE_FILES},
        {"f\\*.txt", {"B.TXT", "a.txt"}, ERROR_NO_MORE_FILES},
        {"f\\A.TXT", {"a.txt"}, ERROR_NO_MORE_FILES},
        {"f\\.hidden", {}, ERROR_NO_MORE_FILES},
        {"f\\*.none", {}, ERROR_NO_MORE_FILES},
        {"f\\missing.txt", {}, ERROR_FILE_NOT_FOUND},
        {"nofolder\\missing.txt", {}, ERROR_PATH_NOT_FOUND},
        {"nofolder\\*", {}, ERROR_PATH_NOT_FOUND},
        {"f\\", {}, ERROR_INVALID_PARAMETER},
        {"", {}, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        DWORD error = 0;
        V names = FindAll(c.search, error);
        // A directory has no fixed order, so the names are sorted, but "." and ".." must already
        // come first and stay out of it. With them the sort starts at index 2, otherwise at 0.
        // Capitals sort first, which puts B.TXT before a.txt.
        std::stable_sort(
            names.begin() + std::min<size_t>(names.size(), names.size() > 1 && names[0] == "." ? 2 : 0),
            names.end());
        EXPECT_EQ(names, c.names) << c.search;
        EXPECT_EQ(error, c.error) << c.search;
    }

    // Entry fields: attributes, size, Windows file times.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "f/a.txt", times, 0), 0);
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("f\\a.txt", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // Windows file times count 100 ns steps from 1601, so the seconds are multiplied by ten
    // million and the distance to 1970 is added: 126444736000000000, compared below as two 32-bit
    // halves.
    const uint64_t expected = 1000000000ull * 10000000ull + 116444736000000000ull;
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, static_cast<DWORD>(expected));
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, static_cast<DWORD>(expected >> 32));
    EXPECT_EQ(FindClose(h), TRUE);
    h = FindFirstFileA("f\\sub", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);

    // Handles that are not live searches.
    SetLastError(0);
    EXPECT_EQ(FindFirstFileA("f\\*", nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindNextFileA(INVALID_HANDLE_VALUE, &data), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(FindClose(nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // An address that did not come from a search must be refused, not treated as one.
    int bogus = 0;
    EXPECT_EQ(FindClose(&bogus), FALSE);
    _finddata_t fd;
    // The C-style call reports a bad handle as "file not found", unlike FindNextFileA above.
    EXPECT_EQ(_findnext(-1, &fd), -1);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(_findclose(-1), -1);
    intptr_t fh = _findfirst("f\\a.txt", &fd);
    ASSERT_NE(fh, -1);
    EXPECT_EQ(_findnext(fh, &fd), -1);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_EQ(_findclose(fh), 0);
}

TEST(PathsMisc, TestExtension) {
    struct Case {
        const char* name;
        const char* ext;
        int result;
    };
    // The extension must follow the last dot directly, in any case: atga and tga have no dot and
    // fail, while .tga passes with nothing before it.
    const Case cases[] = {
        {"a.TGA", "tga", 1}, {"a.tga", "TGA", 1}, {".tga", "tga", 1},    {"tga", "tga", 0},
        {"atga", "tga", 0},  {"a.tpc", "tga", 0}, {"a.b.tga", "tga", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestExtension(c.name, c.ext), c.result) << c.name;
    EXPECT_TRUE(IsSafePathComponent("save 01"));
    EXPECT_FALSE(IsSafePathComponent("..\\x"));
    EXPECT_FALSE(IsSafePathComponent(nullptr));
}

uint64_t g_counter = 0;
uint64_t TestCounter() {
    return g_counter;
}
void Sunday(struct timespec* now) {
    now->tv_sec = 1700352000 + 3600 + 61;  // 2023-11-19 01:01:01 UTC, a Sunday
    // One nanosecond short of the next second: the expected 999 ms shows that the fraction is cut,
    // not rounded up.
    now->tv_nsec = 999999999;
}

TEST(PathsClock, TicksFollowCounterAndLocalTimeFollowsWallClock) {
    PVX::SetPerformanceCounterSource(&TestCounter, 1000);
    g_counter = 5000;
    EXPECT_EQ(GetTickCount(), 5000u);
    // Just past 32 bits: 0x100000007 keeps its low half, so the tick count starts again and reads
    // 7.
    g_counter = 0x100000000ull + 7;  // 32-bit wrap
    EXPECT_EQ(timeGetTime(), 7u);
    PVX::SetPerformanceCounterSource(nullptr, 0);
    // Without a test counter the ticks are SDL's milliseconds since start-up.
    const Uint32 before = SDL_GetTicks();
    // Time may move on between the calls, so the readings are only required to lie in order
    // between two SDL readings.
    const DWORD ticks = GetTickCount();
    const DWORD time = timeGetTime();
    const Uint32 after = SDL_GetTicks();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, time);
    EXPECT_LE(time, after);

    const char* oldTz = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed TZ, so local time equals UTC and the expected hour does
    // not depend on the machine.
    tzset();
    PVX::SetWallClockSource(&Sunday);
    SYSTEMTIME st;
    GetLocalTime(&st);
    PVX::SetWallClockSource(nullptr);
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 11);
    EXPECT_EQ(st.wDay, 19);
    EXPECT_EQ(st.wDayOfWeek, 0);
    EXPECT_EQ(st.wHour, 1);
    EXPECT_EQ(st.wMinute, 1);
    EXPECT_EQ(st.wSecond, 1);
    EXPECT_EQ(st.wMilliseconds, 999);
}

}  // namespace
