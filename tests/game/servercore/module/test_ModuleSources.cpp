/*
 * Checks where the server looks for a module by name and what it does before moving to it.
 * LoadModule picks a source and fills the statistics with its path, type and kind. StartNewModule
 * first stores the characters and the module being left, may autosave, and then loads. The table
 * "modulesave" steers this for each module, and tests that need it write it first. The loading
 * flag links the calls: it stays set while a load is under way and must be clear again after a
 * refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVSModule.h"
#include "CQelAliasList.h"
#include "CQelModuleLoader.h"
#include "CServerQelAppModuleLoad.h"
#include "ModuleWorld.h"
#include "TwoDAWriter.h"

namespace moduletest {
namespace {

using Loader = CServerQelAppModuleLoad;

// Offers a single override folder, at index 0, and null for the other indexes.
const char* OverridePath(int index, bool) {
    return index == 0 ? "HD0:o1" : nullptr;
}

class ModuleSourceTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        g_pfnQelGetOverridePath = &OverridePath;
    }
    // "modulesave" with the given columns and rows, as a directory source.
    void ModuleSave(const std::vector<std::string>& columns, const std::vector<std::string>& labels,
                    const std::vector<std::vector<std::string>>& cells) {
        qeltest::TwoDATable table;
        table.columns = columns;
        table.rowLabels = labels;
        table.cells = cells;
        // The directory is taken out before the file is written and added again afterwards, so
        // that the resource manager takes in the table as it now stands on disk.
        m_pMan->RemoveResourceDirectory("HD0:tables");
        Write("tables/modulesave.2da", qeltest::WriteTwoDAText(table));
        m_pMan->AddResourceDirectory("HD0:tables");
    }
    // A module of the current game, so that a move has one to leave.
    void LoadCurrentModule() {
        auto* module = new CQVSModule(CQelString("current"), 0);
        uint64_t id = 0x7F000000;
        // A failed ASSERT returns from this helper and not from the test that called it.
        ASSERT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
        App()->m_oidModule = id;
    }
};

// Each module has a file in the place expected to win and in places that should lose to it. In the
// game in progress "rsv" beats "sav", and both beat "vqm" and "rim". Row "m3" has IncludeInSave 0,
// so its "sav" is passed over for the "vqm". For "m4" the live folder beats the override folder,
// which for "m5" beats the module folder; "m6" has nothing but its "rim". The path carries no
// extension, so the type tells which file was chosen.
TEST_F(ModuleSourceTest, SearchOrder) {
    m_base.m_pcAliasList->Add(CQelString("LIVE1"), CQelString(".\\live1"));
    ModuleSave({"IncludeInSave"}, {"m3"}, {{"0"}});
    WriteInAlias("GAMEINPROGRESS", "m1.rsv", "r");
    WriteInAlias("GAMEINPROGRESS", "m1.sav", "s");
    WriteInAlias("GAMEINPROGRESS", "m2.sav", "s");
    WriteInAlias("GAMEINPROGRESS", "m3.sav", "s");
    for (const char* name : {"m1", "m2", "m3"}) {
        Write(std::string("vqm/") + name + ".vqm", "v");
    }
    for (const char* name : {"m1", "m2", "m3", "m4", "m5", "m6"}) {
        Write(std::string("modules/") + name + ".rim", "r");
    }
    for (const char* name : {"m4", "m5"}) {
        Write(std::string("modules/") + name + ".mod", "m");
        Write(std::string("o1/modules/") + name + ".mod", "m");
    }
    Write("live1/modules/m4.mod", "m");
    struct Case {
        const char* name;
        const char* path;
        uint16_t type;
        int kind;
    } cases[] = {
        {"m1", "GAMEINPROGRESS:m1", 3009, 3},   {"m2", "GAMEINPROGRESS:m2", 2057, 3},
        {"m3", "VQMFILES:m3", 2062, 1},         {"m4", "LIVE1:MODULES\\m4", 2011, 1},
        {"m5", "HD0:o1\\modules\\m5", 2011, 1}, {"m6", "MODULES:m6", 3002, 1},
    };
    for (const Case& c : cases) {
        // Starts from fresh statistics, so that the values checked come from this load and not
        // from the case before.
        m_stats = CQVReentrantServerStats{};
        ASSERT_EQ(Loader::LoadModule(*App(), CQelString(c.name), nullptr), 1) << c.name;
        EXPECT_STREQ(m_stats.m_sSourcePath.CStr(), c.path);
        EXPECT_EQ(m_stats.m_nResourceType, c.type) << c.name;
        EXPECT_EQ(m_stats.m_nKind, c.kind) << c.name;
        EXPECT_STREQ(m_stats.m_sDestinationPath.CStr(), (std::string("CURRENTGAME:") + c.name).c_str());
    }
    // The "sav" of "m2" counts as a visit, but that of "m3" does not because its row keeps it out
    // of the save. An empty name is reported as visited.
    EXPECT_EQ(Loader::GetModulePreviouslyVisited(CQelString("m2")), 1);
    EXPECT_EQ(Loader::GetModulePreviouslyVisited(CQelString("m3")), 0);
    EXPECT_EQ(Loader::GetModulePreviouslyVisited(CQelString("")), 1);
}

// A missing module, an empty name, an 18-character name and names holding a path or an alias give
// status 3, even where "big" exists. Status 1 comes from the 64-byte file against 10 bytes of free
// space. A refusal reports one status and leaves neither the loading flag nor the statistics
// active.
TEST_F(ModuleSourceTest, RefusalsClearTheLoadingFlag) {
    Write("modules/big.mod", std::string(64, 'x'));
    struct Case {
        const char* name;
        unsigned long long freeSpace;
        int status;
    } cases[] = {
        {"missing", 0, 3},     {"big", 10, 1},  {"../big", 0, 3}, {"mod\\big", 0, 3},
        {"MODULES:big", 0, 3}, {"big/x", 0, 3}, {"", 0, 3},       {"a_very_long_name_x", 0, 3},
    };
    for (const Case& c : cases) {
        gRecord.statuses.clear();
        gRecord.freeSpace = c.freeSpace;
        EXPECT_EQ(Loader::LoadModule(*App(), CQelString(c.name), nullptr), 0) << c.name;
        EXPECT_EQ(gRecord.statuses, (std::vector<std::pair<int, int>>{{1, c.status}})) << c.name;
        EXPECT_EQ(App()->m_bLoadingModule, 0) << c.name;
        EXPECT_EQ(m_stats.m_bActive, 0) << c.name;
    }
    // With 0 recorded as free space the 64-byte module is still accepted, so 0 does not act as a
    // full disk here.
    gRecord.freeSpace = 0;
    EXPECT_EQ(Loader::StartNewModule(*App(), CQelString("BIG")), 1);
    EXPECT_EQ(App()->m_bLoadingModule, 1);
    EXPECT_EQ(App()->m_bDoingStartNewModule, 1);
    // The first start is still loading, so a second one is turned down, even for the same module.
    EXPECT_EQ(Loader::StartNewModule(*App(), CQelString("big")), 0);
}

TEST_F(ModuleSourceTest, FailedStoreClearsBothFlags) {
    Write("modules/next.mod", "m");
    // Characters, the module left and the autosave: any that is not written
    // stops the move.
    struct Case {
        int characters, module, autosave;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    LoadCurrentModule();
    for (const Case& c : cases) {
        gRecord.storeResult = c.characters;
        gRecord.moduleStoreResult = c.module;
        gRecord.autosaveResult = c.autosave;
        gRecord.autosaves = 0;
        EXPECT_EQ(Loader::StartNewModule(*App(), CQelString("next")), 0) << c.characters << c.module;
        EXPECT_EQ(App()->m_bLoadingModule, 0);
        EXPECT_EQ(App()->m_bDoingStartNewModule, 0);
        // The autosave comes last and is tried once both stores have succeeded. In the third case
        // it is counted although it fails.
        EXPECT_EQ(gRecord.autosaves, c.characters && c.module ? 1 : 0);
    }
    // A module that cannot be found must also leave the loading flag clear.
    EXPECT_EQ(Loader::StartNewModule(*App(), CQelString("nowhere")), 0);
    EXPECT_EQ(App()->m_bLoadingModule, 0);
}

// "no" prevents the autosave even when time has elapsed and the option is on, and "force" makes
// one with neither. "Yes" needs both. Another word, such as "sure", follows the elapsed flag and
// ignores the option. A module without a row is autosaved in any case.
TEST_F(ModuleSourceTest, AutoSaveOnEnter) {
    ModuleSave({"AutoSaveOnEnter"}, {"a_no", "a_force", "a_yes", "a_other"},
               {{"no"}, {"force"}, {"Yes"}, {"sure"}});
    struct Case {
        const char* name;
        int elapsed, option, autosaves;
    } cases[] = {
        {"a_no", 1, 1, 0},  {"a_force", 0, 0, 1}, {"a_yes", 1, 1, 1},   {"a_yes", 1, 0, 0},
        {"a_yes", 0, 1, 0}, {"a_other", 1, 0, 1}, {"a_other", 0, 0, 0}, {"a_none", 0, 0, 1},
    };
    for (const Case& c : cases) {
        Write(std::string("modules/") + c.name + ".mod", "m");
        LoadCurrentModule();
        // The case before left its load under way, and StartNewModule would refuse while this flag
        // is set.
        App()->m_bLoadingModule = 0;
        App()->m_bAutoSaveElapsed = c.elapsed;
        gRecord.autoSaveOption = c.option;
        gRecord.autosaves = 0;
        ASSERT_EQ(Loader::StartNewModule(*App(), CQelString(c.name)), 1) << c.name;
        EXPECT_EQ(gRecord.autosaves, c.autosaves) << c.name << " " << c.elapsed << " " << c.option;
        if (c.autosaves) {
            // Making an autosave uses up the elapsed flag, so the next one has to wait for it to
            // be set again.
            EXPECT_EQ(App()->m_bAutoSaveElapsed, 0) << c.name;
        }
    }
}

// Entering "dest" clears save group 2, so "m_old" loses its file while "m_keep" in group 3 keeps
// it. The name "../evil" is in group 2 as well but leads out of the folder, and a file there must
// be left alone.
TEST_F(ModuleSourceTest, SaveGroupCleanupStaysInGameInProgress) {
    ModuleSave({"DeleteSaveGroupOnEnter", "SaveGroup", "ModuleName"}, {"dest", "r1", "r2", "r3"},
               {{"2", "", ""}, {"", "2", "m_old"}, {"", "2", "../evil"}, {"", "3", "m_keep"}});
    WriteInAlias("GAMEINPROGRESS", "m_old.sav", "s");
    WriteInAlias("GAMEINPROGRESS", "m_keep.sav", "s");
    const std::string folder = RealFolder("GAMEINPROGRESS");
    // Lies exactly where "../evil" would lead from the folder of the game in progress, so a
    // deletion that followed the name would hit it.
    const std::string evil = std::filesystem::path(folder).parent_path().string() + "/evil.sav";
    { std::ofstream(evil) << "e"; }
    C2DA table(CResRef("modulesave"));
    ASSERT_EQ(table.Load2DArray(), 1);
    Loader::DoModuleEnterSaveCleanup(CQelString("dest"), table);
    EXPECT_FALSE(std::filesystem::exists(folder + "/m_old.sav"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/m_keep.sav"));
    EXPECT_TRUE(std::filesystem::exists(evil));
}

}  // namespace
}  // namespace moduletest
