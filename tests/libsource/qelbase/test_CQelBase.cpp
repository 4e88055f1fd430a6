/*
 * Runs CQelBase and its alias list against a temporary game folder: resource type numbers to
 * extensions and back, "ALIAS:name" strings to paths, and folder listings, folder sizes and wide
 * text conversion. The fixture makes that folder the working folder, so an ini given by its bare
 * name is found there and the relative alias paths start from it. Most alias tests first write an
 * ini, then call LoadAliases, then resolve names through m_pcAliasList. The cloud flag, the store
 * and its environment variable are shared by the whole process, so TearDown resets them.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CStore.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace {

// An expected pair of type number and extension, in lower case and without a dot.
struct ResType {
    unsigned short id;
    const char* ext;
};

// Written out independently of the engine's own table.
const ResType kResTypes[] = {
    {0, "res"},    {1, "bmp"},    {2, "mve"},    {3, "tga"},    {4, "wav"},    {6, "plt"},    {7, "ini"},
    {8, "mp3"},    {9, "mpg"},    {10, "txt"},   {11, "wma"},   {12, "wmv"},   {13, "xmv"},   {2000, "plh"},
    {2001, "tex"}, {2002, "mdl"}, {2003, "thg"}, {2005, "fnt"}, {2007, "lua"}, {2008, "slt"}, {2009, "jss"},
    {2010, "jcs"}, {2011, "mod"}, {2012, "are"}, {2013, "set"}, {2014, "ifo"}, {2015, "qic"}, {2016, "wok"},
    {2017, "2da"}, {2018, "tlk"}, {2022, "txi"}, {2023, "git"}, {2024, "qti"}, {2025, "uti"}, {2026, "qtc"},
    {2027, "utc"}, {2029, "dlg"}, {2030, "itp"}, {2031, "qtt"}, {2032, "utt"}, {2033, "dds"}, {2034, "qts"},
    {2035, "uts"}, {2036, "ltr"}, {2037, "gff"}, {2038, "fac"}, {2039, "qte"}, {2040, "ute"}, {2041, "qtd"},
    {2042, "utd"}, {2043, "qtp"}, {2044, "utp"}, {2045, "dft"}, {2046, "gic"}, {2047, "gui"}, {2048, "css"},
    {2049, "ccs"}, {2050, "qtm"}, {2051, "utm"}, {2052, "dwk"}, {2053, "pwk"}, {2054, "qtg"}, {2055, "utg"},
    {2056, "jrl"}, {2057, "sav"}, {2058, "utw"}, {2059, "4pc"}, {2060, "ssf"}, {2061, "hak"}, {2062, "vqm"},
    {2063, "bik"}, {3000, "lyt"}, {3001, "vis"}, {3002, "rim"}, {3003, "pth"}, {3004, "lip"}, {3005, "qwm"},
    {3006, "txb"}, {3007, "tpc"}, {3008, "mdx"}, {3009, "rsv"}, {3010, "sig"}, {3011, "xbx"}, {9997, "erf"},
    {9998, "qif"}, {9999, "key"},
};

// Works on its own copy of the text. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A base object in an isolated environment whose working folder (the game
// data) holds the alias ini.
class BaseTest : public testing::Test {
protected:
    void SetUp() override {
        // PVXPathCase is cleared after the folder change here and again after leaving, so nothing
        // it holds from one working folder carries over to another.
        ASSERT_TRUE(m_cwd.Enter(Root().Path()));
        PVXPathCase::Clear();
    }
    // The reset lives here and not at the end of a test because a failed ASSERT leaves the test
    // body early. Shutdown also runs after tests that never called Init, and a second time after
    // the store test.
    void TearDown() override {
        g_useSteamCloud = 0;
        CStore::Shutdown();
        unsetenv("PVX_STORE");
        EXPECT_TRUE(m_cwd.Leave());
        PVXPathCase::Clear();
    }
    const qeltest::TempDir& Root() const { return m_env.Root(); }

    // Members are destroyed in reverse order, so the temporary folder outlives both the working
    // folder guard and the base object.
    qeltest::IsolatedEnvironment m_env;
    qeltest::WorkingFolder m_cwd;
    CQelBase m_base;
};

TEST_F(BaseTest, EveryResourceTypeRoundTrips) {
    // Without this count, a row dropped from the table would go unnoticed, as the loop only checks
    // the rows that are there.
    ASSERT_EQ(sizeof(kResTypes) / sizeof(kResTypes[0]), 86u);
    for (const ResType& t : kResTypes) {
        SCOPED_TRACE(t.ext);
        EXPECT_STREQ(m_base.GetResourceExtension(t.id).CStr(), t.ext);
        EXPECT_EQ(m_base.GetResTypeFromExtension(CQelString(t.ext)), t.id);
        EXPECT_EQ(m_base.GetResTypeFromExtension(CQelString(Upper(t.ext).c_str())), t.id);
    }
}

TEST_F(BaseTest, UnknownResourceTypes) {
    // These numbers lie in or beside the table's gaps: 5 between 4 and 6, 2064 just after 2063,
    // 9996 just before 9997. 0xFFFF is also what an unknown extension returns, so it must have no
    // extension itself.
    const unsigned short unknownIds[] = {5, 14, 2004, 2006, 2019, 2028, 2064, 3012, 9996, 0xFFFF};
    for (unsigned short id : unknownIds) {
        EXPECT_STREQ(m_base.GetResourceExtension(id).CStr(), "") << id;
    }
    // The match is on the whole extension: "md" is too short for "mdl", "mdlx" too long, and a
    // leading dot is not skipped.
    const char* unknownExts[] = {"", "xyz", "md", "mdlx", ".mdl"};
    for (const char* ext : unknownExts) {
        EXPECT_EQ(m_base.GetResTypeFromExtension(CQelString(ext)), 0xFFFF) << ext;
    }
}

// Names from the game data never leave its folder: an alias of the ini
// that would (an absolute path, a drive, a ".." step) keeps its default and
// is named for the start-up to refuse.
TEST_F(BaseTest, AnAliasLeavingTheGameDataFolderIsRefused) {
    // Both slash styles separate steps. ".." counts only as a whole step, so ".\a..b" stays
    // inside, while "a/../../b" climbs one level above its start. A folder token in braces may
    // lead the path, but a ".." step after it is still refused.
    const struct {
        const char* path;
        int inside;
    } paths[] = {
        {".\\override", 1}, {"mods\\over", 1}, {"", 1},           {".\\a..b", 1},        {"..", 0},
        {".\\..\\..\\etc", 0}, {"a/../../b", 0}, {"\\etc", 0},       {"/etc", 0},            {"c:\\x", 0},
        {"{kApplicationSupportFolderType}\\..\\x", 0}, {"{kTemporaryFolderType}\\temp", 1},
    };
    for (const auto& c : paths)
        EXPECT_EQ(CQelBase::AliasPathStaysInside(c.path), c.inside) << c.path;
    ASSERT_TRUE(Root().WriteFile("qvMirel2.ini", "[Alias]\nMODULES=.\\mine\nOVERRIDE=.\\..\\..\\..\\..\\etc\n"
                                                 "MOVIES=/tmp\n"));
    m_base.LoadAliases(CQelString("qvMirel2.ini"));
    // Two aliases are refused here, OVERRIDE and MOVIES; the one reported is OVERRIDE, the earlier
    // in the ini, as its full "name=path" text.
    EXPECT_STREQ(m_base.GetRefusedAlias().CStr(), "OVERRIDE=.\\..\\..\\..\\..\\etc");
    EXPECT_STREQ(m_base.m_pcAliasList->ResolveFileName(CQelString("OVERRIDE:a"), 0xFFFF).CStr(), ".\\override\\a");
    EXPECT_STREQ(m_base.m_pcAliasList->ResolveFileName(CQelString("MOVIES:a"), 0xFFFF).CStr(), ".\\movies\\a");
    // Refusal works per alias: MODULES from the same ini still takes its new path.
    EXPECT_STREQ(m_base.m_pcAliasList->ResolveFileName(CQelString("MODULES:a"), 0xFFFF).CStr(), ".\\mine\\a");
    ASSERT_TRUE(Root().WriteFile("clean.ini", "[Alias]\nOVERRIDE=.\\override\n"));
    m_base.LoadAliases(CQelString("clean.ini"));
    // A later load without a refused alias clears the earlier report.
    EXPECT_STREQ(m_base.GetRefusedAlias().CStr(), "");
}

TEST_F(BaseTest, AliasTable) {
    // OVERRIDE replaces a default path; LIPS has an empty one, so "LIPS:a" with type 3004 becomes
    // just "a.lip".
    ASSERT_TRUE(Root().WriteFile("qvMirel2.ini",
                                 "; aliases of the game data\n[Alias]\nOVERRIDE=mods\\over\nLIPS=\n"));
    m_base.LoadAliases(CQelString("qvMirel2.ini"));
    struct Case {
        const char* name;
        unsigned short type;
        const char* expected;
    };
    // An unknown alias leaves the part after the colon, while a name with no colon or nothing
    // before it gives an empty string. A backslash after the colon is not doubled. Type 0xFFFF
    // adds no extension, and neither does 5, which has none: "CD0:a" gives "d:\a" without a
    // trailing dot. MOD and MODULES reach the same folder, but RIMS and RIMSX stay apart although
    // one name begins with the other.
    const Case cases[] = {
        {"MODULES:foo", 2011, ".\\modules\\foo.mod"},
        {"OVERRIDE:a", 0xFFFF, "mods\\over\\a"},
        {"override:\\a", 0xFFFF, "mods\\over\\a"},
        {"HD0:x", 0xFFFF, ".\\x"},
        {"NOALIAS:x", 0xFFFF, "x"},
        {"x", 0xFFFF, ""},
        {":x", 0xFFFF, ""},
        {"LIPS:a", 3004, "a.lip"},
        {"FULLPATH:/abs/p.txt", 0xFFFF, "/abs/p.txt"},
        {"MOD:foo", 2011, ".\\modules\\foo.mod"},
        {"RIMS:a", 3002, ".\\rims\\a.rim"},
        {"RIMSX:a", 3002, ".\\rimsxbox\\a.rim"},
        {"TEMP:x", 10, "{kTemporaryFolderType}\\temp\\x.txt"},
        {"SAVES:\\000001 - Game", 0xFFFF, "{kApplicationSupportFolderType}\\saves\\000001 - Game"},
        {"CD0:a", 5, "d:\\a"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(m_base.m_pcAliasList->ResolveFileName(CQelString(c.name), c.type).CStr(), c.expected)
            << c.name;
    }
}

TEST_F(BaseTest, AliasesWithoutIniUseDefaults) {
    // A missing ini is no failure: the default paths apply.
    m_base.LoadAliases(CQelString("missing.ini"));
    EXPECT_STREQ(m_base.m_pcAliasList->ResolveFileName(CQelString("OVERRIDE:a"), 3).CStr(),
                 ".\\override\\a.tga");
    EXPECT_STREQ(m_base.m_pcAliasList->ResolveFileName(CQelString("FULLPATH:b"), 0xFFFF).CStr(), "b");
}

TEST(CQelAliasList, AddKeepsNameOrderAndFirstOfEqualNames) {
    CQelAliasList list;
    // "B" equals "b" apart from case, so the later path "three" is ignored. A path lacking its
    // final backslash gets one, "two\" is not given a second, and an empty path stays empty.
    list.Add(CQelString("b"), CQelString("one"));
    list.Add(CQelString("a"), CQelString("two\\"));
    list.Add(CQelString("B"), CQelString("three"));
    list.Add(CQelString("c"), CQelString(""));
    EXPECT_STREQ(list.GetAliasPath(CQelString("B"), 0).CStr(), "one\\");
    EXPECT_STREQ(list.GetAliasPath(CQelString("a"), 0).CStr(), "two\\");
    EXPECT_STREQ(list.GetAliasPath(CQelString("C"), 0).CStr(), "");
    EXPECT_STREQ(list.GetAliasPath(CQelString(""), 0).CStr(), "");
    // With 1 as the second argument the absent name "bz" takes the path of "b"; the lookups above
    // pass 0.
    EXPECT_STREQ(list.GetAliasPath(CQelString("bz"), 1).CStr(), "one\\");
}

TEST_F(BaseTest, SavesGoToTheStoreCloudFolder) {
    m_base.LoadAliases(CQelString("qvMirel2.ini"));
    const char* store = std::getenv("PVX_STORE_DIR");
    ASSERT_NE(store, nullptr);
    std::string storeIni = std::string(store) + "/store.ini";
    FILE* f = std::fopen(storeIni.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[Store]\nAccountId=42\n", f);
    std::fclose(f);
    // The store's ini and this variable are in place before Init; the account number 42 comes back
    // as a folder name in the cloud path below.
    setenv("PVX_STORE", "local", 1);
    ASSERT_EQ(CStore::Init("qvtest"), 1);

    const CQelString save("SAVES:\\000001 - Game");
    const std::string local = "{kApplicationSupportFolderType}\\saves\\000001 - Game";
    // A running store alone does not move the saves: g_useSteamCloud is still 0 here.
    EXPECT_EQ(m_base.m_pcAliasList->ResolveFileName(save, 0xFFFF).CStr(), local);

    g_useSteamCloud = 1;
    std::string cloud = std::string(std::getenv("XDG_DATA_HOME")) + "/qvtest/cloudsaves/42/";
    EXPECT_EQ(m_base.m_pcAliasList->ResolveFileName(save, 0xFFFF).CStr(), cloud + "000001 - Game");
    struct stat st;
    // The test does not create this folder itself, yet it must exist once a save name has been
    // resolved, so that a save can be written there.
    EXPECT_EQ(stat(cloud.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    CStore::Shutdown();
    // The flag is still 1, but with the store shut down the saves fall back to the local folder.
    EXPECT_EQ(m_base.m_pcAliasList->ResolveFileName(save, 0xFFFF).CStr(), local);
}

std::vector<std::string> Names(const CQelArrayList<CQelString>& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.m_nCount; ++i) {
        names.push_back(list[i].CStr());
    }
    return names;
}

// Sets access and write time to a whole second, so sorting by time does not depend on how quickly
// the files were created. A failed ASSERT here ends only this helper, not the calling test.
void SetWriteTime(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(BaseTest, DirectoryListSortModes) {
    const qeltest::TempDir& root = Root();
    // dir.mod is a folder, so it must stay out of the listing of .mod files, and other.txt must
    // stay out of the .sav listing. Upper case names check that results come back in lower case.
    for (const char* file :
         {"list/b.mod", "list/A.MOD", "list/c.txt", "list/B/x", "list/a/x", "list/dir.mod/x", "times/old.sav",
          "times/new.sav", "times/mid.sav", "times/other.txt"}) {
        ASSERT_TRUE(root.WriteFile(file, "x"));
    }
    SetWriteTime(root.Join("times/old.sav"), 1000000);
    SetWriteTime(root.Join("times/mid.sav"), 2000000);
    SetWriteTime(root.Join("times/new.sav"), 3000000);
    const std::string list = "FULLPATH:" + root.Join("list");
    // This path ends in a backslash and the one above does not; both forms must list.
    const std::string times = "FULLPATH:" + root.Join("times") + "\\";
    struct Case {
        std::string dir;
        unsigned short type;
        int directories;
        int sortMode;
        std::vector<std::string> before;
        std::vector<std::string> expected;
    };
    // The directories flag switches between folders and files. Sort mode 1 merges names in order
    // into what the list already holds, so "b.mod" present beforehand is not added twice. Mode 2
    // appends the newest first: "keep" stays in front of new, mid and old.
    const Case cases[] = {
        {list, 2011, 0, 1, {}, {"a.mod", "b.mod"}},
        {list, 2011, 0, 1, {"b.mod"}, {"a.mod", "b.mod"}},
        {list, 0xFFFF, 1, 1, {}, {"a", "b", "dir.mod"}},
        {list, 0xFFFF, 0, 1, {}, {"a.mod", "b.mod", "c.txt"}},
        {times, 2057, 0, 2, {}, {"new.sav", "mid.sav", "old.sav"}},
        {times, 2057, 0, 2, {"keep"}, {"keep", "new.sav", "mid.sav", "old.sav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + " sort " + std::to_string(c.sortMode));
        CQelArrayList<CQelString> out;
        for (const std::string& name : c.before) {
            out.Add(CQelString(name.c_str()));
        }
        EXPECT_EQ(m_base.GetDirectoryList(&out, CQelString(c.dir.c_str()), c.type, c.directories, c.sortMode),
                  1);
        EXPECT_EQ(Names(out), c.expected);
    }

    CQelArrayList<CQelString> out;
    // This entry shows that a failed listing returns 0 and leaves the caller's list as it was.
    out.Add(CQelString("kept"));
    std::string missing = "FULLPATH:" + root.Join("nothing");
    EXPECT_EQ(m_base.GetDirectoryList(&out, CQelString(missing.c_str()), 2011, 0, 1), 0);
    EXPECT_EQ(m_base.GetDirectoryList(&out, CQelString("NOSUCHALIAS:"), 0xFFFF, 1, 1), 0);
    EXPECT_EQ(Names(out), std::vector<std::string>{"kept"});
}

TEST_F(BaseTest, DirectorySize) {
    ASSERT_TRUE(Root().WriteFile("sizes/a.bin", "abc"));
    ASSERT_TRUE(Root().WriteFile("sizes/b.bin", "defgh"));
    std::string dir = "FULLPATH:" + Root().Join("sizes");
    // 3 bytes and 5 bytes make 8; a folder that does not exist counts as 0.
    EXPECT_EQ(m_base.GetDirectorySize(CQelString(dir.c_str())), 8u);
    dir = "FULLPATH:" + Root().Join("none");
    EXPECT_EQ(m_base.GetDirectorySize(CQelString(dir.c_str())), 0u);
}

TEST_F(BaseTest, WcsToMbs) {
    struct Case {
        const wchar_t* in;
        unsigned long n;
        const char* expected;
    };
    // Control characters and characters too large for one byte become 0x7f, and n limits the
    // characters converted, so "abcdef" with 3 gives "abc". The literals are split because a hex
    // escape swallows following hex digits: "\x01b" would be one character.
    const Case cases[] = {
        {L"abc", 10, "abc"},
        {L"a\x01"
         L"b\x1f",
         10,
         "a\x7f"
         "b\x7f"},
        {L"abcdef", 3, "abc"},
        {L"\x4e2d"
         L"z",
         10,
         "\x7f"
         "z"},
    };
    for (const Case& c : cases) {
        char out[16] = {};
        EXPECT_EQ(m_base.WcsToMbs(out, c.in, c.n), 1);
        EXPECT_STREQ(out, c.expected);
    }
}

}  // namespace
