/*
 * Checks the ordered list of override folders that resources are read from, from the list's
 * indexing up to the bytes a lookup returns. Table rows first drive CWorkshop, the language folder
 * names and the mods folder scan separately; the last test joins them by passing the paths from
 * g_pfnQelGetOverridePath to a CQelResMan. That path depends on process-wide state: g_cWorkshop,
 * g_useModFolder, g_pQelBase, g_pQelResMan, the working directory and what PVXPathCase holds.
 * Tests that change this state therefore set it up first and put it back at their end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelModuleLoader.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "CResRef.h"
#include "CWorkshop.h"
#include "OverrideDirectories.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXRuntime.h"
#include "test_WorkshopFixtures.h"

namespace {

using qeltest::FakeWorkshop;
namespace fs = std::filesystem;

// The list runs localized folder, store items in order, then the mods folder if asked for; fromEnd
// counts the same list backwards. With 2 items and mods there are four entries, so index 1 from
// the end is entry 2, "/w/2", and index 4 is past either end. Negative indexes give null rather
// than wrapping round.
TEST(OverridePath, ByIndexFromEitherEnd) {
    const char* kLocal = "HD0:localized\\english";
    const char* kMods = "DOCMODS:english";
    struct Case {
        int items;
        bool mods;
        int index;
        bool fromEnd;
        const char* expected;
    } cases[] = {
        {0, false, 0, false, kLocal},
        {0, false, 1, false, nullptr},
        {0, false, 0, true, kLocal},
        {0, false, 1, true, nullptr},
        {0, true, 1, false, kMods},
        {0, true, 0, true, kMods},
        {2, true, 0, false, kLocal},
        {2, true, 1, false, "FULLPATH:/w/1"},
        {2, true, 2, false, "FULLPATH:/w/2"},
        {2, true, 3, false, kMods},
        {2, true, 4, false, nullptr},
        {2, true, 0, true, kMods},
        {2, true, 1, true, "FULLPATH:/w/2"},
        {2, true, 2, true, "FULLPATH:/w/1"},
        {2, true, 3, true, kLocal},
        {2, true, 4, true, nullptr},
        {2, false, 2, false, "FULLPATH:/w/2"},
        {2, false, 3, false, nullptr},
        {2, false, 0, true, "FULLPATH:/w/2"},
        {2, true, -1, false, nullptr},
        {2, true, -1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, mods " << c.mods << ", index " << c.index
                                        << (c.fromEnd ? " from the end" : ""));
        FakeWorkshop store;
        store.subscribed = c.items;
        CWorkshop w;
        w.LoadItems(&store);
        const char* got = w.GetOverridePath(c.index, c.fromEnd, c.mods, "english");
        if (c.expected) {
            EXPECT_STREQ(got, c.expected);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
}

// Numbers without a folder of their own in this table, such as 6 to 8, 10 and -1, fall back to
// English.
TEST(OverridePath, LanguageFolderNames) {
    struct Case {
        int language;
        const char* name;
    } cases[] = {{0, "English"}, {3, "French"},  {4, "German"},  {5, "Italian"},  {6, "English"},
                 {7, "English"}, {8, "English"}, {9, "Spanish"}, {10, "English"}, {-1, "English"}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetLocalizationFolderNameForLanguage(c.language), c.name) << c.language;
}

using OverrideStore = qeltest::LocalStoreTest;

TEST_F(OverrideStore, StoreLanguageNamesTheFolder) {
    EXPECT_STREQ(GetLocalizationFolderName(), GetLocalizationFolderNameForLanguage(PVX::GetLanguage()));
    WriteStoreFile("store.ini", "[Store]\nLanguage=German\n");
    Start();
    EXPECT_STREQ(GetLocalizationFolderName(), "german");
}

// The user mods folder of the current language, as a real path.
std::string ModsFolder() {
    // The path depends on the language in force at the call, so a test that starts the store has
    // to call this after Start().
    std::string path;
    EXPECT_TRUE(PVX::TranslatePathText(
        (std::string("{kApplicationSupportFolderType}\\mods\\") + GetLocalizationFolderName()).c_str(),
        path));
    return path;
}

// Names that begin with a dot don't count, and one other file or folder is enough: ".DS_Store"
// beside "a.tga" gives 1.
TEST(OverridePath, ModsFolderInUseWhenAnEntryIsNotHidden) {
    struct Case {
        const char* what;
        std::vector<std::string> files, folders;
        bool folderExists;
        int inUse;
    } cases[] = {
        {"no folder", {}, {}, false, 0},
        {"empty folder", {}, {}, true, 0},
        {"only dot files", {".DS_Store", ".hidden"}, {".git"}, true, 0},
        {"a file", {".DS_Store", "a.tga"}, {}, true, 1},
        {"a folder", {}, {"override"}, true, 1},
    };
    int saved = g_useModFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qeltest::IsolatedEnvironment env;
        std::string mods = ModsFolder();
        if (c.folderExists)
            fs::create_directories(mods);
        for (const std::string& f : c.files)
            std::ofstream(mods + "/" + f) << "x";
        for (const std::string& d : c.folders)
            fs::create_directories(mods + "/" + d);
        // The files were made through std::filesystem, so what PVXPathCase held from before is
        // dropped ahead of the scan.
        PVXPathCase::Clear();
        // Without this reset, the "a folder" row could pass on the 1 left by "a file".
        g_useModFolder = 0;
        EXPECT_EQ(LookForUserMods(), c.inUse);
        EXPECT_EQ(g_useModFolder, c.inUse);
    }
    g_useModFolder = saved;
    PVXPathCase::Clear();
}

class BytesRes : public CRes {
public:
    std::string Bytes() {
        return Demand() ? std::string(static_cast<const char*>(GetData()), GetSize()) : "<none>";
    }
};

// The override list, through the hook the resource manager's users call,
// becomes directory sources: the mods folder wins over the items, a later
// item over an earlier one, any of them over the localised folder.
TEST_F(OverrideStore, OverrideFoldersServeResources) {
    const unsigned short kTga = 3;
    WriteWorkshop(2);
    Start();
    const std::string local = m_env.Root().Path() + "/localized/english/override/";
    const std::string mods = ModsFolder() + "/override/";
    const std::string item1 = StoreDir() + "/workshop/1/override/";
    const std::string item2 = StoreDir() + "/workshop/2/override/";
    // "a" is in all four folders, "b" in the localized folder and item 1, "c" only in the
    // localized folder and "d" only in item 2, so every lookup below has a different winner.
    struct File {
        std::string path;
        const char* bytes;
    } files[] = {
        {local + "a.tga", "local a"}, {local + "b.tga", "local b"}, {local + "c.tga", "local c"},
        {item1 + "a.tga", "item1 a"}, {item1 + "b.tga", "item1 b"}, {item2 + "a.tga", "item2 a"},
        {item2 + "d.tga", "item2 d"}, {mods + "a.tga", "mods a"},
    };
    for (const File& f : files) {
        fs::create_directories(fs::path(f.path).parent_path());
        std::ofstream(f.path) << f.bytes;
    }
    PVXPathCase::Clear();

    CWorkshop savedList = g_cWorkshop;
    int savedMods = g_useModFolder;
    g_cWorkshop = CWorkshop();
    g_useModFolder = 0;
    ASSERT_EQ(LookForUserMods(), 1);
    LoadStoreMods();
    ASSERT_EQ(g_cWorkshop.GetCount(), 2);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(m_env.Root().Path().c_str()), 0);
    {
        // The aliases are loaded before any directory is added, because the override paths start
        // with alias names such as HD0:.
        CQelBase base;
        g_pQelBase = &base;
        base.LoadAliases(CQelString("qvMirel2.ini"));
        CQelResMan* man = new CQelResMan();
        g_pQelResMan = man;
        ASSERT_NE(g_pfnQelGetOverridePath, nullptr);
        int added = 0;
        // Directories are added from the front of the list, lowest priority first, until the hook
        // returns null. The total of 4 is the localized folder, two items and the mods folder.
        for (const char* p; (p = g_pfnQelGetOverridePath(added, false)) != nullptr; ++added)
            EXPECT_EQ(man->AddResourceDirectory(CQelString(p) + CQelString("\\override")), 1) << p;
        EXPECT_EQ(added, 4);
        struct Lookup {
            const char* name;
            const char* bytes;
        } lookups[] = {{"a", "mods a"}, {"b", "item1 b"}, {"c", "local c"}, {"d", "item2 d"}};
        for (const Lookup& l : lookups) {
            // Declared inside the loop so that it is destroyed before the manager it was
            // registered with is deleted.
            BytesRes res;
            man->SetResObject(CResRef(l.name), kTga, &res);
            EXPECT_EQ(res.Bytes(), l.bytes) << l.name;
        }
        delete man;
        g_pQelResMan = nullptr;
        // base is a local of this block, so the global pointer has to be cleared before the block
        // ends.
        g_pQelBase = nullptr;
    }
    EXPECT_EQ(chdir(cwd), 0);
    PVXPathCase::Clear();
    g_cWorkshop = savedList;
    g_useModFolder = savedMods;
}

}  // namespace
