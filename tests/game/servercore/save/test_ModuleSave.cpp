/*
 * Tests storing the current module, player characters and autosaves, and loading them again, on
 * the server that SaveTest starts. A store writes a capsule into GAMEINPROGRESS; ReadCapsule lists
 * its keys and exports its files to TEMP, so that the tests can look at the module information as
 * plain GFF. Autosave tests read the finished folder below SAVES instead. Failures are produced
 * through the service hooks, through gRecord or through an area class whose load fails, and the
 * tests check both the result and what is left afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CResIFO.h"
#include "CSaveGameServices.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppSave.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"
#include "SaveWorld.h"

namespace savetest {
namespace {

using Save = CServerQelAppSave;
namespace fs = std::filesystem;

class ModuleSaveTest : public SaveTest {
protected:
    void SetUp() override {
        // The base comes first because it resets the services; hooks set before it would be lost.
        SaveTest::SetUp();
        // Writes an empty GIT under the name it is given, which is enough to give the capsule its
        // entry of type 2023 without a real area's contents.
        g_cSaveGameServices.SaveGIT = [](CQVSArea*, CERFFile* capsule, const CQelString& name,
                                         CQelArrayList<uint64_t>*) -> int {
            CResGFF git;
            CResStruct top;
            return git.CreateGFFFile(&top, "GIT ", "V2.0") &&
                   capsule->WriteResource(name.CStr(), 2023, &git, 1, nullptr);
        };
        g_cSaveGameServices.SaveCreature = [](CQVSCreature* creature, CResGFF* gff, CResStruct* s) -> int {
            // The probe is derived from the creature's id, so a list element that belongs to
            // another creature would be noticed.
            return gff->WriteFieldDWORD(s, static_cast<uint32_t>(creature->m_idSelf) ^ 0xABCD, "Probe");
        };
    }
    // The capsule's keys (name, type) and the module information it holds.
    void ReadCapsule(const char* module, std::vector<std::pair<std::string, uint16_t>>* keys,
                     std::string* ifo) {
        CQelString path = CQelString("GAMEINPROGRESS:") + CQelString(module);
        CERFFile capsule;
        ASSERT_TRUE(capsule.Read(path));
        ASSERT_TRUE(capsule.ReadHeaderVariance(path));
        for (const CERFKey& key : capsule.m_lKeys) {
            // A key name fills up to 16 bytes and may lack a terminating zero at full length,
            // hence the bounded length.
            keys->emplace_back(std::string(reinterpret_cast<const char*>(key.m_aName),
                                           strnlen(reinterpret_cast<const char*>(key.m_aName), 16)),
                               key.m_nType);
        }
        fs::create_directories(RealFolder("TEMP") + "/out");
        capsule.ExportFilesFromERF(path, CQelString("TEMP:out\\"), nullptr, nullptr, 0, 0);
        *ifo = ReadInAlias("TEMP", "out/module.ifo");
        // The exported name may come with either capital, which matters on a file system that
        // tells them apart.
        if (ifo->empty()) {
            *ifo = ReadInAlias("TEMP", "out/Module.ifo");
        }
    }
};

TEST_F(ModuleSaveTest, CapsuleAndModuleInformationRoundTrip) {
    CQVSModule* module = AddModule("mod1");
    module->m_nCurrentYear = 3956;
    module->m_nCurrentMonth = 3;
    module->m_nCurrentDay = 7;
    module->m_nCurrentHour = 13;
    module->m_nDawnHour = 6;
    module->m_nDuskHour = 18;
    module->m_nMinutesPerHour = 2;
    module->m_cAreaName = CResRef("area01");
    module->m_cStartMovie = CResRef("intro");
    module->m_sScripts[CQVSModule::SCRIPT_EQUIP_ITEM] = CQelString("k_equip");
    module->m_sScripts[CQVSModule::SCRIPT_HEARTBEAT] = CQelString("k_hb");
    module->m_sTag = CQelString("tagged");
    // The module refers to its area by id only, so the area must be a registered object by the
    // time of the store.
    module->m_oidArea = (new CQVSArea(CResRef("area01"), 0, 0x7F000000))->m_idSelf;
    CQVSCreature* limbo = AddCreature();
    module->m_aLimboCreatures.Add(limbo->m_idSelf);
    module->m_aLimboCreatures.Add(0x7EEEEEEE);  // no object: left out
    // Comes back as Mod_NextObjId0 below; a loaded game needs it to go on numbering where the
    // saved one stopped.
    App()->m_pGameObjectArray->m_nNextObjectArrayID[0] = 1234;
    CTlkTable tlk;
    // The global table is swapped for a local one and put back after the store, before the local
    // one goes out of scope.
    CTlkTable* savedTlk = g_pTlkTable;
    g_pTlkTable = &tlk;
    // Token 9 is reserved and must be left out of the save; 10 is the first custom token that is
    // written, so the list below has one element.
    tlk.SetCustomToken(9, CQelString("reserved"));
    tlk.SetCustomToken(10, CQelString("kept"));

    CServerAIMaster* ai = App()->m_pServerAIMaster;
    // Added out of order on purpose: the event at 500 comes first, then two at 100. The saved
    // queue must be sorted by time and keep the two equal ones as they were added, 16 before 23.
    ai->AddEventAbsoluteTime(1, 500, 0x7F000000, 42, 25, nullptr);
    ai->AddEventAbsoluteTime(1, 100, 0x7F000000, 43, 16, nullptr);
    ai->AddEventAbsoluteTime(1, 100, 0x7F000000, 44, 23, nullptr);
    ASSERT_EQ(Save::StoreCurrentModule(*App()), 1);
    g_pTlkTable = savedTlk;
    // Emptied so that the events compared at the end can only have come from the saved file.
    ai->ClearEventQueue();
    EXPECT_FALSE(ReadInAlias("GAMEINPROGRESS", "REPUTE.fac").empty());

    std::vector<std::pair<std::string, uint16_t>> keys;
    std::string ifo;
    ReadCapsule("mod1", &keys, &ifo);
    // Three keys are expected: the GIT, the module information and a reserved place for the area
    // description, which has no source in this test.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], (std::pair<std::string, uint16_t>{"tmpgit", 2023}));
    EXPECT_EQ(keys[1], (std::pair<std::string, uint16_t>{"module", 2014}));
    EXPECT_EQ(keys[2].second, 0xFFFF) << "the area description slot stays unused without one";

    CResGFF gff;
    ASSERT_TRUE(gff.LoadGFFFromMemory("IFO ", ifo.data(), static_cast<uint32_t>(ifo.size())));
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    int found = 0;
    struct Field {
        const char* label;
        const char* value;
    } refs[] = {{"Mod_StartMovie", "intro"}, {"Mod_OnEquipItem", "k_equip"}, {"Mod_OnHeartbeat", "k_hb"}};
    // A wrong label would return the default, so the found flag is checked along with the value.
    for (const Field& f : refs) {
        EXPECT_EQ(gff.ReadFieldCResRef(&top, f.label, found, CResRef()), CResRef(f.value)) << f.label;
        EXPECT_TRUE(found) << f.label;
    }
    EXPECT_EQ(gff.ReadFieldBYTE(&top, "Mod_IsSaveGame", found), 1);
    EXPECT_EQ(gff.ReadFieldBYTE(&top, "Mod_StartHour", found), 13);
    EXPECT_EQ(gff.ReadFieldDWORD(&top, "Mod_NextObjId0", found), 1234u);
    CResList list;
    CResStruct element;
    ASSERT_TRUE(gff.GetList(&list, &top, "Creature List"));
    // Two ids were in limbo, but only one names an object.
    ASSERT_EQ(gff.GetListCount(&list), 1u);
    ASSERT_TRUE(gff.GetListElement(&element, &list, 0));
    EXPECT_EQ(gff.ReadFieldDWORD(&element, "ObjectId", found), static_cast<uint32_t>(limbo->m_idSelf));
    EXPECT_EQ(gff.ReadFieldDWORD(&element, "Probe", found), static_cast<uint32_t>(limbo->m_idSelf) ^ 0xABCD);
    ASSERT_TRUE(gff.GetList(&list, &top, "Mod_Tokens"));
    ASSERT_EQ(gff.GetListCount(&list), 1u);
    ASSERT_TRUE(gff.GetListElement(&element, &list, 0));
    EXPECT_EQ(gff.ReadFieldDWORD(&element, "Mod_TokensNumber", found), 10u);
    ASSERT_TRUE(gff.GetList(&list, &top, "EventQueue"));
    ASSERT_TRUE(gff.GetList(&list, &top, "Mod_PlayerList"));

    // The module reads back what was saved.
    CQVSModule reread(CQelString("mod1"), 1);
    // Reading also refills the event queue of the running server, not of the module object, so the
    // order is checked on ai.
    ASSERT_EQ(reread.ReadModuleInformation(&gff, &top, 1), 1);
    EXPECT_EQ(reread.m_nCurrentHour, 13u);
    EXPECT_EQ(reread.m_nCurrentDay, 7u);
    EXPECT_EQ(reread.m_cStartMovie, CResRef("intro"));
    EXPECT_STREQ(reread.m_sScripts[CQVSModule::SCRIPT_EQUIP_ITEM].CStr(), "k_equip");
    EXPECT_EQ(reread.m_cAreaName, CResRef("area01"));
    std::vector<std::pair<uint32_t, uint32_t>> events;  // (time, kind) in queue order
    for (CQelLinkedListNode* pos = ai->m_lEventQueue.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        events.emplace_back(ai->m_lEventQueue.GetAtPos(pos)->m_nTime,
                            ai->m_lEventQueue.GetAtPos(pos)->m_nEventId);
    }
    EXPECT_EQ(events, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 16}, {100, 23}, {500, 25}}));
}

TEST_F(ModuleSaveTest, FailedWritesFailTheStore) {
    // One writer fails at a time, and the last row lets both succeed, which shows that the earlier
    // failures came from the hooks and not from the setup.
    struct Case {
        const char* what;
        int factions;
        int creature;
    } cases[] = {{"factions", 0, 1}, {"limbo creature", 1, 0}, {"none", 1, 1}};
    AddModule("mod2")->m_aLimboCreatures.Add(AddCreature()->m_idSelf);
    // Static because the hooks are lambdas without captures and can only reach data that outlives
    // the call.
    static Case s_case;
    for (const Case& c : cases) {
        s_case = c;
        g_cSaveGameServices.SaveFactions = [](CFactionManager*, CResGFF*, CResList*) {
            return s_case.factions;
        };
        g_cSaveGameServices.SaveCreature = [](CQVSCreature*, CResGFF*, CResStruct*) {
            return s_case.creature;
        };
        EXPECT_EQ(Save::StoreCurrentModule(*App()), c.factions && c.creature) << c.what;
    }
}

class AutosaveTest : public SaveTest {
protected:
    CQVSPlayer* AddPlayer(CQVSCreature* creature) {
        auto* player = new CQVSPlayer(1);
        // Without a creature the player gets the id 0x7F000000, which the tests use for no object.
        player->m_oidPCObject = creature != nullptr ? creature->m_idSelf : 0x7F000000;
        App()->m_lPlayerList.AddTail(player);
        return player;
    }
};

TEST_F(AutosaveTest, PlayerCharactersAndAutosaveFolder) {
    CQVSModule* module = AddModule("here");
    module->m_nCurrentHour = 9;
    CQVSPlayer* none = AddPlayer(nullptr);
    CQVSPlayer* player = AddPlayer(AddCreature());
    ASSERT_EQ(Save::StorePlayerCharacters(*App()), 1);
    // The index counts saved characters, not players: the first player has none and gets -1, so
    // the second one gets 0.
    EXPECT_EQ(none->m_nSavedCharacterIndex, -1);
    EXPECT_EQ(player->m_nSavedCharacterIndex, 0);
    ASSERT_FALSE(ReadInAlias("TEMP", "pifo.ifo").empty());

    App()->m_sMoveToModuleStartWaypoint = CQelString("wp_start");
    // Cleared so that the first and last values checked below belong to the autosave alone.
    gRecord.loadBar.clear();
    ASSERT_EQ(Save::DoPCAutosave(*App(), CQelString("next"), nullptr), 1);
    const std::string folder = RealFolder("SAVES") + "/000001 - AUTOSAVE";
    // The list covers the player characters, the save description, both marker files and the
    // archive of the game in progress.
    for (const char* file : {"pifo.ifo", "savenfo.res", "PARTYTABLE.res", "GLOBALVARS.res", "SAVEGAME.sav"}) {
        EXPECT_TRUE(fs::exists(folder + "/" + file)) << file;
    }
    std::string bytes = ReadInAlias("SAVES", "000001 - AUTOSAVE/savenfo.res");
    CResGFF gff;
    ASSERT_TRUE(gff.LoadGFFFromMemory("NFO ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    CResStruct top, params;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    int found = 0;
    EXPECT_EQ(gff.ReadFieldBYTE(&top, "PCAUTOSAVE", found), 1);
    EXPECT_STREQ(gff.ReadFieldCQelString(&top, "LASTMODULE", found).CStr(), "next");
    ASSERT_TRUE(gff.GetStructFromStruct(&params, &top, "AUTOSAVEPARAMS"));
    EXPECT_STREQ(gff.ReadFieldCQelString(&params, "STARTWAYPOINT", found).CStr(), "wp_start");
    // The hour comes from the current module, set to 9 above.
    EXPECT_EQ(gff.ReadFieldBYTE(&params, "TIME_HOUR", found), 9);
    CResStruct summary;
    EXPECT_TRUE(gff.GetStructFromStruct(&summary, &params, "STATUSSUMMARY"));
    // Load bar in shares of the first load step (200).
    EXPECT_EQ(gRecord.loadBar.front(), 0);
    EXPECT_EQ(gRecord.loadBar.back(), 200);

    // A failed write keeps the previous autosave.
    gRecord.writeResult = 0;
    EXPECT_EQ(Save::DoPCAutosave(*App(), CQelString("later"), nullptr), 0);
    bytes = ReadInAlias("SAVES", "000001 - AUTOSAVE/savenfo.res");
    CResGFF kept;
    ASSERT_TRUE(kept.LoadGFFFromMemory("NFO ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(kept.GetTopLevelStruct(&top));
    // Still "next" and not "later": the failed attempt must not have touched the finished folder.
    EXPECT_STREQ(kept.ReadFieldCQelString(&top, "LASTMODULE", found).CStr(), "next");
}

TEST_F(AutosaveTest, LoadGameRefusesForeignFolderNames) {
    // With the number 0xFFFFFFFF the name is the whole folder name, as the "000003 - " in the
    // second row shows; otherwise the folder is built from number and name. Both kinds of slash
    // and the step to a parent folder must be refused, or a load could leave the save folder.
    struct Case {
        uint32_t number;
        const char* name;
        const char* module;
        int result;
    } cases[] = {
        {0xFFFFFFFF, "../elsewhere", "mod1", 0},
        {0xFFFFFFFF, "000003 - a\\..\\b", "mod1", 0},
        {3, "fine", "bad/module", 0},  // the module name is refused by the module load
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Save::LoadGame(*App(), c.number, CQelString(c.name), CQelString(c.module), nullptr),
                  c.result)
            << c.name;
    }
}

TEST_F(ModuleSaveTest, AreaDescriptionsAreCopiedUnlessCompiled) {
    // Builds a small GFF that carries its own type as text, so the bytes of the area description
    // and of the module information differ.
    auto gffBytes = [](const char* type) {
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, type, "V3.2");
        gff.WriteFieldCQelString(&top, CQelString(type), "Kind");
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        gff.WriteGFFData(bytes, size);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string are = gffBytes("ARE ");
    WriteInAlias("SAVES", "mod/module.ifo", gffBytes("IFO "));
    WriteInAlias("SAVES", "mod/area01.are", are);
    ASSERT_TRUE(m_pMan->AddResourceDirectory(CQelString("SAVES:mod")));
    // The module's own binding of its information, as a staged load leaves it.
    CResIFO bound;
    m_pMan->SetResObject(CResRef("Module"), CResIFO::RESOURCE_TYPE, &bound);
    // The same files are stored twice, first for a plain module and then for a compiled one, so
    // the flag is the only relevant difference.
    for (int compiled : {0, 1}) {
        CQVSModule* module = AddModule(compiled ? "comp" : "plain");
        module->m_bIsVQMFile = compiled;
        ASSERT_EQ(Save::StoreCurrentModule(*App()), 1) << compiled;
        std::vector<std::pair<std::string, uint16_t>> keys;
        std::string unused;
        ReadCapsule(compiled ? "comp" : "plain", &keys, &unused);
        bool copied = std::find(keys.begin(), keys.end(), std::pair<std::string, uint16_t>{"area01", 2012}) !=
                      keys.end();
        EXPECT_EQ(copied, !compiled) << compiled;
        if (!compiled) {
            // Compared byte for byte, as the description is to be copied and not rewritten. Only
            // the plain case is checked, because its exported file would still lie in TEMP during
            // the compiled one.
            EXPECT_EQ(ReadInAlias("TEMP", "out/area01.are"), are);
        }
        // The module holds the binding; it goes before the binding does.
        App()->m_pGameObjectArray->Delete(module->m_idSelf);
        delete module;
        // Back to the id for no object, so that the server does not go on naming the deleted
        // module.
        App()->m_oidModule = 0x7F000000;
    }
}

// Reports failure from LoadArea without reading anything, which drives the module load into its
// error path.
class FailingArea : public CQVSArea {
public:
    using CQVSArea::CQVSArea;
    int LoadArea(int) override { return 0; }
};

TEST_F(ModuleSaveTest, LoadingASavedModuleWhoseAreaFails) {
    CQVSModule* module = AddModule("mod1");
    module->m_cAreaName = CResRef("area01");
    // The store needs an area object, so a normal one is used here; the failing class comes in
    // only for the load.
    module->m_oidArea = (new CQVSArea(CResRef("area01"), 0, 0x7F000000))->m_idSelf;
    ASSERT_EQ(Save::StoreCurrentModule(*App()), 1);
    uint64_t id = App()->m_oidModule;
    // Taken out of the table before it is deleted, so the load cannot find the old module under
    // its id.
    App()->m_pGameObjectArray->Delete(id);
    delete module;
    App()->m_oidModule = 0x7F000000;
    // The folder name is the number padded to six digits, a dash and the name, matching the
    // arguments 3 and "fine" below.
    fs::create_directories(RealFolder("SAVES") + "/000003 - fine");

    CQVSArea* (*saved)(const CResRef&, uint64_t) = CQVSModule::s_pfnNewArea;
    // Replaces the way the module creates its area and hands on the id it was given. The old
    // function is put back before the checks, since the pointer is shared by all modules.
    CQVSModule::s_pfnNewArea = [](const CResRef&, uint64_t areaId) -> CQVSArea* {
        return new FailingArea(areaId);
    };
    // A result of 1 only means that the load has begun. The area fails later, while frames run.
    ASSERT_EQ(Save::LoadGame(*App(), 3, CQelString("fine"), CQelString("mod1"), nullptr), 1);
    // At most ten frames, so a load that does not report its end fails the checks instead of
    // hanging the test.
    for (int i = 0; i < 10 && !m_stats.m_bFinished; ++i) {
        Frame();
    }
    CQVSModule::s_pfnNewArea = saved;
    // After the failure the error code is reported, the half-loaded module is gone and the server
    // mode is back at 0.
    EXPECT_EQ(m_stats.m_nErrorCode, 4);
    EXPECT_EQ(App()->GetModule(), nullptr);
    EXPECT_EQ(App()->m_nServerMode, 0);
}

}  // namespace
}  // namespace savetest
