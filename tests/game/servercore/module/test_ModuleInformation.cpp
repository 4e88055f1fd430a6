/*
 * Checks how a module reads its information file and how a load proceeds from there. Read builds
 * the file in memory and hands it straight to ReadModuleInformation, while Install puts it in an
 * archive so that LoadModuleStart and then LoadModuleInProgress can find it. The start step reads
 * the module information, and the area is loaded in the later step, which is why a bad area passes
 * the first call and fails the second. The last test runs the same path through the server
 * application, one frame at a time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CScriptEvent.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppModuleLoad.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"
#include "ModuleWorld.h"

namespace moduletest {
namespace {

using Fill = std::function<void(CResGFF&, CResStruct&)>;

// Stands in for an area whose loading fails. It inherits the base constructors so that the area
// factory can build it from an id alone.
class FailingArea : public CQVSArea {
public:
    using CQVSArea::CQVSArea;
    int LoadArea(int) override { return 0; }
};

// Writes a start date that differs from the move-to date set by the tests in each part they
// compare, so the result shows which of the two was used.
void Calendar(CResGFF& gff, CResStruct& top) {
    gff.WriteFieldBYTE(&top, 2, "Mod_MinPerHour");
    gff.WriteFieldBYTE(&top, 6, "Mod_DawnHour");
    gff.WriteFieldBYTE(&top, 18, "Mod_DuskHour");
    gff.WriteFieldDWORD(&top, 1400, "Mod_StartYear");
    gff.WriteFieldBYTE(&top, 9, "Mod_StartMonth");
    gff.WriteFieldBYTE(&top, 12, "Mod_StartDay");
    gff.WriteFieldBYTE(&top, 20, "Mod_StartHour");
}

// Writes two token numbers below 10 and two from 10 up, so that a reader's lower limit shows in
// what it restores.
void AddTokens(CResGFF& gff, CResStruct& top) {
    CResList list;
    gff.AddList(&list, &top, "Mod_Tokens");
    for (uint32_t number : {5u, 9u, 10u, 12u}) {
        CResStruct element;
        gff.AddListElement(&element, &list, 7);
        gff.WriteFieldDWORD(&element, number, "Mod_TokensNumber");
        gff.WriteFieldCQelString(&element, CQelString("token"), "Mod_TokensValue");
    }
}

class ModuleInformationTest : public ModuleTest {
protected:
    void TearDown() override {
        // Goes before the base TearDown so that the module is destroyed while the world set up by
        // the base still stands. A test that has deleted the module itself must leave the pointer
        // null, which makes this delete do nothing.
        delete m_pModule;
        ModuleTest::TearDown();
    }
    // Reads a module information file written by fill into a new module.
    int Read(const Fill& fill, int fromSave) {
        // The bytes are kept in a member so that they live as long as m_cGff, which was loaded
        // from them.
        m_sBytes = WriteIfo(fill);
        // An EXPECT is used because gtest's fatal assertions need a function that returns void,
        // and this one returns a result.
        EXPECT_TRUE(
            m_cGff.LoadGFFFromMemory("IFO ", m_sBytes.data(), static_cast<uint32_t>(m_sBytes.size())));
        CResStruct top;
        m_cGff.GetTopLevelStruct(&top);
        m_pModule = new CQVSModule(CQelString("ifotest"), 0);
        return m_pModule->ReadModuleInformation(&m_cGff, &top, fromSave);
    }
    // Puts a module archive "ifotest" holding the file into "MODULES:".
    // The archive also holds an empty description of the listed area "area01".
    void Install(const Fill& fill) {
        Write("modules/ifotest.mod",
              WriteErf({{"module", 2014, WriteIfo(fill)}, {"area01", 2012, EmptyAre()}}));
    }
    static std::string EmptyAre() {
        CResGFF gff;
        CResStruct top;
        EXPECT_TRUE(gff.CreateGFFFile(&top, "ARE ", "V3.2"));
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        EXPECT_TRUE(gff.WriteGFFData(bytes, size));
        return std::string(bytes.begin(), bytes.end());
    }
    // Tells whether the resource manager can find the module information at the moment, which
    // shows if the archive's resources are registered.
    int ModuleInformationKnown() { return m_pMan->Exists(CResRef("module"), 2014, nullptr); }

    std::string m_sBytes;
    CResGFF m_cGff;
    CQVSModule* m_pModule = nullptr;
};

// The direction is taken from the file when both parts are present. With X = 0.5 and no Y, the X
// is ignored too and the facing becomes (1, 0), not (0.5, 0). The values are exact in binary, so
// comparing them with EXPECT_EQ is sound.
TEST_F(ModuleInformationTest, EntryFacing) {
    struct Case {
        bool withY;
        float x, y;
    } cases[] = {{false, 1.0f, 0.0f}, {true, 0.5f, 0.25f}};
    for (const Case& c : cases) {
        ASSERT_EQ(Read(
                      [&](CResGFF& gff, CResStruct& top) {
                          gff.WriteFieldFLOAT(&top, 0.5f, "Mod_Entry_Dir_X");
                          if (c.withY) {
                              gff.WriteFieldFLOAT(&top, 0.25f, "Mod_Entry_Dir_Y");
                          }
                          AddAreaList(gff, top, 1);
                      },
                      0),
                  1);
        EXPECT_EQ(m_pModule->m_fEntryDirX, c.x);
        EXPECT_EQ(m_pModule->m_fEntryDirY, c.y);
        delete m_pModule;
        m_pModule = nullptr;
    }
}

// A fresh start takes the date from the application's move-to fields, here 1350/3/4 at hour 5, and
// a saved game takes the one in the file, 1400/9/12 at hour 20. Both hours lie outside dawn 6 to
// dusk 18, so both are night. The minutes per hour come from the file in both cases, and the world
// timer must agree with the module on the hour.
TEST_F(ModuleInformationTest, StartTimeFreshOrSaved) {
    App()->m_nMoveToYear = 1350;
    App()->m_nMoveToMonth = 3;
    App()->m_nMoveToDay = 4;
    App()->m_nMoveToHour = 5;
    struct Case {
        int fromSave;
        uint32_t year, month, day, hour;
        uint8_t state;
    } cases[] = {{0, 1350, 3, 4, 5, CQVSModule::DAY_STATE_NIGHT},
                 {1, 1400, 9, 12, 20, CQVSModule::DAY_STATE_NIGHT}};
    for (const Case& c : cases) {
        ASSERT_EQ(Read(
                      [](CResGFF& gff, CResStruct& top) {
                          Calendar(gff, top);
                          AddAreaList(gff, top, 1);
                      },
                      c.fromSave),
                  1);
        EXPECT_EQ(m_pModule->m_nCurrentYear, c.year);
        EXPECT_EQ(m_pModule->m_nCurrentMonth, c.month);
        EXPECT_EQ(m_pModule->m_nCurrentDay, c.day);
        EXPECT_EQ(m_pModule->m_nCurrentHour, c.hour);
        EXPECT_EQ(m_pModule->m_nDayState, c.state);
        CWorldTimer* timer = App()->m_pWorldTimer;
        EXPECT_EQ(timer->m_nMinutesPerHour, 2);
        EXPECT_EQ(timer->GetWorldTimeHour(), c.hour);
        delete m_pModule;
        m_pModule = nullptr;
    }
}

// Of the numbers 5, 9, 10 and 12 in the saved file, 10 and 12 come back, so the numbers below 10
// are left out and 10 is the first one restored.
TEST_F(ModuleInformationTest, ReservedTokensAreNotRestored) {
    // The token table is global, so tokens left from elsewhere would show up in the list compared
    // below.
    g_pTlkTable->ClearCustomTokens();
    ASSERT_EQ(Read(
                  [](CResGFF& gff, CResStruct& top) {
                      gff.WriteFieldBYTE(&top, 1, "Mod_IsSaveGame");
                      AddAreaList(gff, top, 1);
                      AddTokens(gff, top);
                  },
                  1),
              1);
    std::string ids;
    for (const auto& token : g_pTlkTable->m_lstCustomTokens) {
        ids += std::to_string(token.m_nId) + " ";
    }
    EXPECT_EQ(ids, "10 12 ");
}

// Both names are exactly 16 characters long, and neither the script name nor the area name may
// lose its last character on the way from the file to the module.
TEST_F(ModuleInformationTest, FullLengthResourceNames) {
    ASSERT_EQ(Read(
                  [](CResGFF& gff, CResStruct& top) {
                      gff.WriteFieldCResRef(&top, CResRef("abcdefghijklmnop"), "Mod_OnModLoad");
                      AddAreaList(gff, top, 1, "area_name_sixtee");
                  },
                  0),
              1);
    EXPECT_STREQ(m_pModule->m_sScripts[CQVSModule::SCRIPT_MODULE_LOAD].CStr(), "abcdefghijklmnop");
    EXPECT_TRUE(m_pModule->m_cAreaName == "area_name_sixtee");
}

// An empty list is refused just as a list of several areas is; a count of 1 is the one tried here
// that makes the read return 1.
TEST_F(ModuleInformationTest, OnlyOneAreaIsAccepted) {
    for (int count : {0, 1, 2, 5}) {
        EXPECT_EQ(Read([&](CResGFF& gff, CResStruct& top) { AddAreaList(gff, top, count); }, 0), count == 1)
            << count;
        delete m_pModule;
        m_pModule = nullptr;
    }
}

// A refused information file surfaces as an error of the start step itself, and the module is
// already marked released when that call returns.
TEST_F(ModuleInformationTest, StartFailsWithoutOneArea) {
    Install([](CResGFF& gff, CResStruct& top) { AddAreaList(gff, top, 0); });
    m_pModule = new CQVSModule(CQelString("ifotest"), 0);
    EXPECT_EQ(m_pModule->LoadModuleStart(CQelString("ifotest"), 0),
              CQVSModule::LOAD_ERROR_NO_MODULE_INFORMATION);
    EXPECT_EQ(m_pModule->m_bReleased, 1);
}

TEST_F(ModuleInformationTest, FailedAreaRemovesTheResources) {
    Install([](CResGFF& gff, CResStruct& top) { AddAreaList(gff, top, 1); });
    // The factory must be replaced before the area step runs. The lambda captures nothing, so it
    // can serve as a plain function, and it passes on the id it is given.
    CQVSModule::s_pfnNewArea = [](const CResRef&, uint64_t id) -> CQVSArea* { return new FailingArea(id); };
    m_pModule = new CQVSModule(CQelString("ifotest"), 0);
    ASSERT_EQ(m_pModule->LoadModuleStart(CQelString("ifotest"), 0), 0);
    // Checked between the two steps to prove that the resources were there, as otherwise their
    // absence after the failure would show nothing.
    EXPECT_EQ(ModuleInformationKnown(), 1);
    EXPECT_EQ(m_pModule->LoadModuleInProgress(0), CQVSModule::LOAD_ERROR_AREA);
    EXPECT_EQ(ModuleInformationKnown(), 0);
    EXPECT_EQ(m_pModule->m_bReleased, 1);
    // The failed area must not stay behind as the module's area, so the field holds 0x7F000000,
    // the id that stands for no object.
    EXPECT_EQ(m_pModule->m_oidArea, 0x7F000000u);
}

// An area element without "Area_Name" names no area description to read.
TEST_F(ModuleInformationTest, AreaWithoutNameFailsItsStep) {
    Install([](CResGFF& gff, CResStruct& top) {
        CResList list;
        CResStruct element;
        gff.AddList(&list, &top, "Mod_Area_list");
        gff.AddListElement(&element, &list, 6);
        gff.WriteFieldDWORD(&element, 0x7F000000, "ObjectId");
    });
    m_pModule = new CQVSModule(CQelString("ifotest"), 0);
    ASSERT_EQ(m_pModule->LoadModuleStart(CQelString("ifotest"), 0), 0);
    EXPECT_EQ(m_pModule->LoadModuleInProgress(0), CQVSModule::LOAD_ERROR_AREA);
    EXPECT_EQ(m_pModule->m_oidArea, 0x7F000000u);
}

// Id 77 is held by a waypoint before the load, and the file claims it for both the area and a
// creature. The creature is passed over while the start still succeeds, and the one with the free
// id 500 reaches limbo. The area has no substitute, so its clash ends the load. The waypoint must
// still hold the id at the end.
TEST_F(ModuleInformationTest, SavedIdsAlreadyTakenAreRefused) {
    const uint32_t kTaken = 77;
    ASSERT_EQ(
        App()->m_pGameObjectArray->AddObjectAtPos(kTaken, new CGameObject(CGameObject::OBJECT_TYPE_WAYPOINT)),
        CGameObjectArray::SUCCESS);
    // Accepts any creature without reading it, so a creature missing from limbo was refused for
    // its id and not for its contents.
    g_cQVSModuleServices.LoadCreature = [](CQVSCreature*, CResGFF*, CResStruct*, int) { return 1; };
    Install([&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldBYTE(&top, 1, "Mod_IsSaveGame");
        AddAreaList(gff, top, 1, "area01", kTaken);
        CResList list;
        gff.AddList(&list, &top, "Creature List");
        for (uint32_t id : {kTaken, 500u}) {
            CResStruct element;
            gff.AddListElement(&element, &list, 4);
            gff.WriteFieldDWORD(&element, id, "ObjectId");
        }
    });
    m_pModule = new CQVSModule(CQelString("ifotest"), 0);
    ASSERT_EQ(m_pModule->LoadModuleStart(CQelString("ifotest"), 1), 0);
    EXPECT_EQ(m_pModule->IsObjectInLimbo(kTaken), 0);
    EXPECT_EQ(m_pModule->IsObjectInLimbo(500), 1);
    EXPECT_EQ(m_pModule->LoadModuleInProgress(0), CQVSModule::LOAD_ERROR_AREA);
    CGameObject* holder = nullptr;
    ASSERT_EQ(App()->m_pGameObjectArray->GetGameObject(kTaken, holder), CGameObjectArray::SUCCESS);
    // The unary plus yields a temporary value, so EXPECT_EQ binds its reference to that and not to
    // the constant itself.
    EXPECT_EQ(holder->m_nObjectType, +CGameObject::OBJECT_TYPE_WAYPOINT);
}

// Follows one load from the request to the running server. LoadModule begins it, the frames carry
// it out, and the mode becomes loaded; RunModule then switches it to running. The requested name
// differs in case from the archive on disk and must still be found.
TEST_F(ModuleInformationTest, LoadsOverFrames) {
    Install([](CResGFF& gff, CResStruct& top) {
        Calendar(gff, top);
        AddAreaList(gff, top, 1);
    });
    App()->m_nMoveToHour = 7;
    ASSERT_EQ(CServerQelAppModuleLoad::LoadModule(*App(), CQelString("IfoTest"), nullptr), 1);
    EXPECT_EQ(gRecord.stallStarts, std::vector<int>{1});
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    EXPECT_EQ(m_stats.m_nErrorCode, 0);
    EXPECT_EQ(m_stats.m_bFinished, 1);
    EXPECT_EQ(App()->m_bLoadingModule, 0);
    EXPECT_EQ(App()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_LOADED);
    using Update = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(gRecord.stallUpdates, (std::vector<Update>{{0, 1}, {1, 0xFFFFFFFF}, {1, 0xFFFFFFFF}}));
    // Stops the test before front and back, which are undefined on an empty vector.
    ASSERT_GE(gRecord.loadBar.size(), 2u);
    // The division is between integers, so the first value is 10 + 4 = 14.
    EXPECT_EQ(gRecord.loadBar.front(), 10 + 60 / 15);
    EXPECT_EQ(gRecord.loadBar.back(), 70);
    CQVSModule* module = App()->GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->m_nCurrentHour, 7u);
    EXPECT_EQ(App()->m_pWorldTimer->m_nMinutesPerHour, 2);
    EXPECT_NE(module->GetArea(), nullptr);
    int moduleLoadEvents = 0;
    CQelLinkedList<CServerAIEventNode>& queue = App()->m_pServerAIMaster->m_lEventQueue;
    for (CQelLinkedListNode* pos = queue.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CServerAIEventNode* node = queue.GetAtPos(pos);
        // The event id is tested first because the data may be read as a script event just for
        // that kind of event; && stops before the cast otherwise. The whole condition adds 1 or 0
        // to the count.
        moduleLoadEvents += node->m_nEventId == CServerAIMaster::EVENT_SIGNAL_EVENT &&
                            node->m_oidObject == module->m_idSelf &&
                            static_cast<CScriptEvent*>(node->m_pEventData)->m_nType == 17;
    }
    // Exactly one event of type 17 must wait for the module, so both a missing signal and a
    // repeated one fail.
    EXPECT_EQ(moduleLoadEvents, 1);
    EXPECT_EQ(CServerQelAppModuleLoad::RunModule(*App()), 1);
    EXPECT_EQ(App()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_RUNNING);
}

}  // namespace
}  // namespace moduletest
