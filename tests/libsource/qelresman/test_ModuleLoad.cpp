/*
 * Checks which files a module load picks up, in what order, and how the loader reports the result.
 * The helpers build tiny module and image files in memory, write them under the game and
 * current-game folders, then post a load and wait until its state is no longer "loading". Results
 * are read from the loader's state, its found bits and the manager's source lists. The override
 * paths are a shared list handed out through a callback, so a test changes them between loads and
 * not during one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CQelAliasList.h"
#include "CQelKeyTable.h"
#include "CQelModuleLoader.h"
#include "PVXPaths.h"
#include "PVXRuntime.h"
#include "RimWriter.h"
#include "test_CQelResManFixture.h"

namespace {

using Loader = CQelModuleLoader;

const unsigned short kTxt = 10;

std::vector<std::string> s_overridePaths;

// Entries are numbered from 0 and null marks the end of the list. The pointer refers to the string
// inside s_overridePaths, so that vector must stay unchanged while a load is running.
const char* OverridePath(int index, bool /*fromEnd*/) {
    return index < static_cast<int>(s_overridePaths.size()) ? s_overridePaths[index].c_str() : nullptr;
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// An encapsulated file holding one text resource.
std::string ModFile(const std::string& name, const std::string& bytes, const char* type = "MOD V1.0") {
    std::string out = type;
    // The third word is the entry count; the fifth and sixth put the key list at 160 and the
    // resource list after its single 24-byte key, at 184. These nine words and the 8-byte type
    // make 44 bytes, and the rest up to 160 is zero.
    const uint32_t header[] = {0, 0, 1, 160, 160, 160 + 24, 0, 0, 0};
    for (uint32_t v : header) {
        Put32(out, v);
    }
    out.resize(160, '\0');
    std::string key = name;
    key.resize(16, '\0');
    out += key;
    Put32(out, 0);
    // Spelled as a list of chars because a string literal would be cut at its first zero byte. It
    // completes the key: 16 name bytes, a 4-byte zero and these 4 make 24.
    out += std::string{static_cast<char>(kTxt), 0, 0, 0};
    Put32(out, 160 + 24 + 8);
    Put32(out, static_cast<uint32_t>(bytes.size()));
    return out + bytes;
}

std::string Rim(const std::string& resource) {
    return qeltest::WriteRimFile({{resource, kTxt, "x"}});
}

// The names of the tables in one source list, newest first.
std::vector<std::string> Names(CQelLinkedList<CQelKeyTable>& list) {
    std::vector<std::string> names;
    for (CQelLinkedListNode* pos = list.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        names.emplace_back(list.GetAtPos(pos)->m_sName.CStr());
    }
    return names;
}

class ModuleLoadTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        // Set before the loader is built, because without it the constructor starts no thread, as
        // the last test shows.
        PVX::Internal::SetInitialized(true);
        s_overridePaths.clear();
        g_pfnQelGetOverridePath = &OverridePath;
        m_loader = new Loader(m_man);
        ASSERT_NE(m_loader->m_hThread, nullptr);
        std::string folder;
        ASSERT_TRUE(PVX::TranslatePathText(
            m_base.m_pcAliasList->GetAliasPath(CQelString("CURRENTGAME"), 0).CStr(), folder));
        m_currentGame = folder;
    }
    void TearDown() override {
        // Deleted first, while the manager, the runtime flag and the override callback are still
        // in place.
        delete m_loader;
        g_pfnQelGetOverridePath = nullptr;
        PVX::Internal::SetInitialized(false);
        qeltest::ResManTest::TearDown();
    }
    void WriteSaved(const std::string& file, const std::string& bytes) {
        std::filesystem::create_directories(m_currentGame);
        std::ofstream out(m_currentGame + "/" + file, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good());
    }
    // Posts a load and polls until it has ended, as the module loader does.
    uint8_t Load(const char* name, int moduleMode, int savedState) {
        m_loader->AddResourceImageFilesAsync(CQelString(name), moduleMode, savedState);
        // The state must already read as loading when the post returns, or this loop would end
        // early with an older result.
        while (m_loader->m_nAsyncLoadState.load() == Loader::kStateLoading) {
            std::this_thread::yield();
        }
        return m_loader->m_nAsyncLoadState.load();
    }

    Loader* m_loader = nullptr;
    std::string m_currentGame;
};

TEST_F(ModuleLoadTest, SourcesAreChosenInOrder) {
    // The expected lists show that MODULES:m01 is added before the copy from an override path.
    // Images named _s stop at the first match, while .mod files are taken from both places. In the
    // last row the 8-byte _a image cannot be loaded; the load goes on to the saved module, so
    // kFoundModule is missing although m01.mod exists.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // game data files
        std::vector<std::pair<std::string, std::string>> saved;  // current game files
        std::vector<std::string> overrides;
        int savedState;
        uint8_t state, found;
        std::vector<std::string> images, encapsulated;  // added, newest first
    } cases[] = {
        {"mod beats _s",
         {{"modules/m01.mod", ModFile("a", "mod")}, {"modules/m01_s.rim", Rim("s")}},
         {},
         {},
         0,
         Loader::kStateDone,
         Loader::kFoundModule,
         {},
         {"MODULES:m01"}},
        {"_s and _dlg without mod",
         {{"modules/m01_s.rim", Rim("s")}, {"modules/m01_dlg.erf", ModFile("d", "dlg", "ERF V1.0")}},
         {},
         {},
         0,
         Loader::kStateDoneWithStaticImage,
         Loader::kFoundStatic,
         {"MODULES:m01_s"},
         {"MODULES:m01_dlg"}},
        {"first override path wins",
         {{"modules/m01_s.rim", Rim("s")},
          {"o1/modules/m01_s.rim", Rim("s")},
          {"o2/modules/m01_s.rim", Rim("s")}},
         {},
         {"HD0:o1", "HD0:o2"},
         0,
         Loader::kStateDoneWithStaticImage,
         Loader::kFoundStatic,
         {"HD0:o1\\modules\\m01_s"},
         {}},
        {"override path beats MODULES:",
         {{"modules/m01_s.rim", Rim("s")}, {"o2/modules/m01_s.rim", Rim("s")}},
         {},
         {"HD0:o1", "HD0:o2"},
         0,
         Loader::kStateDoneWithStaticImage,
         Loader::kFoundStatic,
         {"HD0:o2\\modules\\m01_s"},
         {}},
        {"mod from MODULES: and an override path",
         {{"modules/m01.mod", ModFile("a", "1")}, {"o1/modules/m01.mod", ModFile("a", "2")}},
         {},
         {"HD0:o1"},
         0,
         Loader::kStateDone,
         Loader::kFoundModule,
         {},
         {"HD0:o1\\modules\\m01", "MODULES:m01"}},
        {"area images",
         {{"rims/m01_a.rim", Rim("a")}, {"rims/m01_adx.rim", Rim("adx")}},
         {},
         {},
         0,
         Loader::kStateDone,
         Loader::kFoundArea | Loader::kFoundAreaDx,
         {"RIMS:m01_adx", "RIMS:m01_a"},
         {}},
        {"saved image",
         {{"modules/m01.mod", ModFile("a", "mod")}},
         {{"m01.rim", Rim("saved")}},
         {},
         0,
         Loader::kStateDone,
         Loader::kFoundModule | Loader::kFoundSavedImage,
         {"CURRENTGAME:m01"},
         {"MODULES:m01"}},
        {"savedState sets 0x04 and ignores the saved image",
         {{"modules/m01.mod", ModFile("a", "mod")}},
         {{"m01.sav", ModFile("b", "s")}, {"m01.rim", Rim("x")}},
         {},
         1,
         Loader::kStateDone,
         Loader::kFoundModule | Loader::kFoundSavedModule,
         {},
         {"CURRENTGAME:m01", "MODULES:m01"}},
        {"nothing known", {}, {}, {}, 0, Loader::kStateDone, 0, {}, {}},
        {"nothing known, no saved state to add", {}, {}, {}, 1, Loader::kStateFailed, 0, {}, {}},
        {"a broken _a image skips to the saved state",
         {{"rims/m01_a.rim", "RIM V1.0"}, {"modules/m01.mod", ModFile("a", "mod")}},
         {{"m01.sav", ModFile("b", "s")}},
         {},
         0,
         Loader::kStateDone,
         Loader::kFoundSavedModule,
         {},
         {"CURRENTGAME:m01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"modules", "rims", "o1", "o2"}) {
            std::filesystem::remove_all(Root().Join(folder));
        }
        std::filesystem::remove_all(m_currentGame);
        for (const auto& [path, bytes] : c.files) {
            Write(path, bytes);
        }
        for (const auto& [file, bytes] : c.saved) {
            WriteSaved(file, bytes);
        }
        // Dropped and added again once the case's files are written, so that the RIMS: source
        // reflects them and not the files of the previous case.
        m_man->RemoveResourceDirectory(CQelString("RIMS:"));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("RIMS:")), 1);
        s_overridePaths = c.overrides;
        EXPECT_EQ(Load("m01", 1, c.savedState), c.state);
        EXPECT_EQ(m_loader->m_nAsyncLoadFound.load(), c.found);
        EXPECT_EQ(Names(m_man->m_lResourceImages), c.images);
        EXPECT_EQ(Names(m_man->m_lEncapsulated), c.encapsulated);
        // The folders searched during the load are gone again.
        EXPECT_EQ(Names(m_man->m_lDirectories), std::vector<std::string>{"RIMS:"});
        // Names() returns a copy, so removing tables does not disturb the loop. Both lists must be
        // empty again before the next case compares them.
        for (const std::string& name : Names(m_man->m_lResourceImages)) {
            m_man->RemoveResourceImageFile(CQelString(name.c_str()));
        }
        for (const std::string& name : Names(m_man->m_lEncapsulated)) {
            m_man->RemoveEncapsulatedResourceFile(CQelString(name.c_str()));
        }
    }
}

TEST_F(ModuleLoadTest, ModuleModeZeroAddsOneImage) {
    Write("rims/mainmenu.rim", Rim("gui"));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("RIMS:")), 1);
    EXPECT_EQ(Load("mainmenu", 0, 0), Loader::kStateDone);
    EXPECT_EQ(Names(m_man->m_lResourceImages), std::vector<std::string>{"RIMS:mainmenu"});
    // A name without a file ends as failed with no found bits. In module mode the same lack of
    // files ends as done when savedState is 0.
    EXPECT_EQ(Load("missing", 0, 0), Loader::kStateFailed);
    EXPECT_EQ(m_loader->m_nAsyncLoadFound.load(), 0);
}

// The first load cannot start while this thread holds the manager's lock; a
// second post from another thread must wait for it instead of replacing it.
TEST_F(ModuleLoadTest, SecondPostWaitsForTheFirst) {
    Write("rims/first.rim", Rim("one"));
    Write("rims/second.rim", Rim("two"));
    m_man->m_cCriticalSection.EnterCriticalSection();
    m_loader->AddResourceImageFilesAsync(CQelString("first"), 0, 0);
    // The second post may block until the first load ends, and that load needs the lock held here,
    // so posting from this thread could deadlock.
    std::thread poster([this] { m_loader->AddResourceImageFilesAsync(CQelString("second"), 0, 0); });
    m_man->m_cCriticalSection.LeaveCriticalSection();
    poster.join();
    while (m_loader->m_nAsyncLoadState.load() == Loader::kStateLoading) {
        std::this_thread::yield();
    }
    EXPECT_EQ(m_loader->m_nAsyncLoadState.load(), Loader::kStateDone);
    // Had the second post replaced the first, RIMS:first would be missing. The later load is the
    // newer one and so heads the list.
    EXPECT_EQ(Names(m_man->m_lResourceImages), (std::vector<std::string>{"RIMS:second", "RIMS:first"}));
}

TEST_F(ModuleLoadTest, WithoutALoaderThreadThePostLoadsAtOnce) {
    Write("rims/first.rim", Rim("one"));
    // The fixture's loader already has its thread; clearing the flag affects the one built next,
    // which runs its load inside the post. The state is therefore final when the call returns, and
    // no polling is needed.
    PVX::Internal::SetInitialized(false);
    Loader inline_(m_man);
    EXPECT_EQ(inline_.m_hThread, nullptr);
    inline_.AddResourceImageFilesAsync(CQelString("first"), 0, 0);
    EXPECT_EQ(inline_.m_nAsyncLoadState.load(), Loader::kStateDone);
}

}  // namespace
