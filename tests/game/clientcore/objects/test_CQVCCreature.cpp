/*
 * Drives client creatures against real server creatures and checks what they do through fakes that
 * record calls. The fixture starts a server on top of a client world, fills the rule tables with
 * small rows and saves the global service tables, so a test may replace single services and leave
 * the restoring to TearDown. A creature gets a recording animation wrapper and is entered in the
 * client's object table; giving it a server creature's id makes the two twins. The tests then set
 * members directly, call one update or handler and read back positions, queues, loads and texture
 * swaps. The areas answer line tests from prepared data, so paths and steps need no real geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CClientAIMaster.h"
#include "COzmCamera.h"
#include "CGuiInGame.h"
#include "CQelAliasList.h"
#include "CWorldTimer.h"
#include "CQVCCreature.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreatureModelEvents.h"
#include "CQVCCreatureServices.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVSCreature.h"
#include "CTwoDimArrays.h"
#include "CWalkHitInfo.h"
#include "ClientObjectServerLink.h"
#include "FolderServerTest.h"
#include "TempDir.h"
#include "TwinWorld.h"
#include "TwoDAWriter.h"
#include "WinRuntimeExtras.h"

namespace twintest {
namespace {

// Serves both as the margin for expected floats and as the margin by which LineArea recognises a
// prepared line.
const float kTolerance = 1e-4f;
// The id that stands for no object. NewCreature also takes it as the request to hand out a fresh
// id.
const uint64_t kNone = 0x7F000000;

// Builds the table as 2DA text and has it parsed, so the tests read cells as they would from a
// file. Labels are the row numbers, and each row needs one cell per column, in column order. The
// caller owns the result.
C2DA* Load(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows) {
    qeltest::TwoDATable table;
    table.columns = std::move(columns);
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    table.cells = std::move(rows);
    const std::string bytes = qeltest::WriteTwoDAText(table);
    C2DA* loaded = new C2DA();
    loaded->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return loaded;
}

// Appearance rows of the fixture.
enum { kRat = 0, kSimpleB = 1, kDroid = 2, kHuman = 3, kBeast = 4 };

// A wrapper that also records texture swaps, environment maps and the wield
// limit by part.
class BodyWrapper : public RecordingWrapper {
public:
    int ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, int remember) override {
        (void)oldName;
        (void)remember;
        // The old name and the remember flag are dropped; the tests ask which part got which
        // texture and in what order.
        m_vTextures.push_back({part, newName.GetResRefStr()});
        return 1;
    }
    int RestoreTexture(unsigned char part) override {
        // A marker that can't be mistaken for one of the fixture's textures, so a restore shows up
        // in the same ordered list as the swaps.
        m_vTextures.push_back({part, "<restored>"});
        return 1;
    }
    void SetWieldLimited(int on) override { m_nWieldLimited = on; }
    std::vector<std::pair<int, std::string>> m_vTextures;
    // Stays at -1 until the limit is set, which keeps "never told" apart from "told 0".
    int m_nWieldLimited = -1;
};

// A creature whose models are recorded instead of loaded.
class ModelCreature : public CQVCCreature {
public:
    struct Load {
        std::string name;
        int part;
        int kind;
    };
    using CQVCCreature::UnloadModel;
    int LoadModel(const CResRef& name, uint8_t part, uint8_t kind) override {
        // Recorded before the failure switch is looked at, so the list counts attempts, not
        // successes.
        m_vLoads.push_back({name.GetResRefStr(), part, kind});
        if (m_bFailLoads) {
            return 0;
        }
        // Loading a part again frees its earlier model, so a pointer from GetModel is good only
        // until that part is loaded or unloaded again.
        m_mModels[part] = std::make_unique<FakeModel>();
        return 1;
    }
    void UnloadModel(uint8_t part) override {
        m_vUnloads.push_back(part);
        m_mModels.erase(part);
    }
    COzmObject* GetModel(uint8_t part, int) override {
        auto found = m_mModels.find(part);
        return found != m_mModels.end() ? found->second.get() : nullptr;
    }
    // Stands as a marker for the later steps of AIUpdate: the count rises only if the update got
    // that far.
    void UpdateRollingFootstepSound() override { ++*m_pLateSteps; }
    // Counts through a pointer so that a test can watch a destruction from outside. With the
    // default target this writes the creature's own spare counter, which is still alive while the
    // destructor's body runs.
    ~ModelCreature() override { ++*m_pDestroyed; }

    std::vector<Load> m_vLoads;
    std::vector<int> m_vUnloads;
    std::map<int, std::unique_ptr<FakeModel>> m_mModels;
    int m_bFailLoads = 0;
    int m_nSpareCounter = 0;
    // Both pointers aim at the spare counter until a test redirects them, so the overrides above
    // never need a null check.
    int* m_pLateSteps = &m_nSpareCounter;
    int* m_pDestroyed = &m_nSpareCounter;
};

// A client area whose line tests answer from a script, or from a list of
// clear lines when the script is empty.
class LineArea : public RecordingArea {
public:
    // The result is 1 for a clear line and negative for a stop: the steps below use -1 for a wall,
    // -2 for the plane case and -3 for a creature in the way.
    struct Answer {
        int result;
        CWalkHitInfo hit;
    };
    int TestDirectLine(uint64_t, const Vector& from, const Vector& to, float, float, int, CWalkHitInfo* hit) override {
        m_vTested.push_back({from, to});
        // Answers are handed out in order, whatever line is asked for. Once they are used up the
        // test falls through to the list, and with an empty list the line counts as blocked.
        if (!m_dScript.empty()) {
            Answer answer = m_dScript.front();
            m_dScript.pop_front();
            *hit = answer.hit;
            return answer.result;
        }
        for (const auto& line : m_vClear) {
            // Compares x alone, so tests that use the list must lay their points along the x axis.
            // The hit record is left as the caller passed it.
            if (std::fabs(line.first.x - from.x) < kTolerance && std::fabs(line.second.x - to.x) < kTolerance) {
                return 1;
            }
        }
        return -1;
    }
    std::deque<Answer> m_dScript;
    std::vector<std::pair<Vector, Vector>> m_vClear;
    std::vector<std::pair<Vector, Vector>> m_vTested;
};

// The client's object services and a server started after them, with
// fixture "Appearance", "GENDER" and "Heads" rows and two head textures
// that exist.
class CreatureTest : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        // The client world has to exist before the server starts, and TearDown takes them down in
        // the reverse order.
        m_world = std::make_unique<TwinWorld>();
        ASSERT_NO_FATAL_FAILURE(StartServer(&InstallClientObjectServerLink));
        // The files hold a single byte because only their presence under the name matters. Names
        // left out on purpose, such as a second texture for body B, give the tests a missing file
        // to fall back from.
        for (const char* texture : {"pmbtexb03.tga", "headvvve.tga", "headvve.tga", "heade.tga"}) {
            m_cData.WriteFile(texture, "x");
        }
        g_pQelBase->m_pcAliasList->Add("CREATURETEST", m_cData.Path().c_str());
        g_pQelResMan->AddResourceDirectory("CREATURETEST:");
        CTwoDimArrays* arrays = m_world->m_pRules->m_p2DArrays;
        // The rules hold raw table pointers, so the old table is freed before the new one takes
        // its place. The rows that follow must keep the order of the enum above, since tests use
        // its values as row numbers.
        delete arrays->m_pAppearanceTable;
        arrays->m_pAppearanceTable =
            Load({"RACE", "MODELTYPE", "ModelA", "ModelB", "ModelN", "TEXA", "TEXB", "NORMALHEAD", "BACKUPHEAD",
                  "HEIGHT", "GROUNDTILT", "WALKDIST", "RUNDIST", "HEADTRACK", "DriveMaxSpeed"},
                 {{"c_rat", "S", "****", "****", "****", "****", "****", "****", "****", "0.5", "0", "1.0", "2.0",
                   "0", "****"},
                  {"c_sb", "SB", "****", "****", "****", "****", "****", "****", "****", "1", "0", "1", "2", "0",
                   "****"},
                  {"c_droid", "FL", "****", "****", "****", "****", "****", "****", "****", "1", "0", "1", "2", "0",
                   "3.5"},
                  {"pmb", "B", "pmba", "pmbb", "pmbn", "pmbtexa", "pmbtexb", "0", "1", "1.8", "1", "1.5", "3.0",
                   "1", "****"},
                  {"c_beast", "F", "****", "****", "****", "****", "****", "****", "****", "1", "0", "1", "2", "0",
                   "****"}});
        delete arrays->m_pGenderTable;
        arrays->m_pGenderTable = Load({"GENDER"}, {{"M"}, {"F"}});
        delete arrays->m_pHeadsTable;
        arrays->m_pHeadsTable = Load({"HEAD", "ALTTEXTURE", "HEADTEXVVVE", "HEADTEXVVE", "HEADTEXVE", "HEADTEXE"},
                                     {{"pmhh01", "****", "headvvve", "headvve", "headve", "heade"},
                                      {"pmhh02", "althead", "****", "****", "****", "****"}});
        // The fixture's animation rows, and which walk or run.
        delete arrays->m_pAnimationsTable;
        arrays->m_pAnimationsTable =
            Load({"Name", "Looping", "FireForget", "Stationary", "HideEquippedItems", "Walking", "Running"},
                 {{"pause1", "1", "0", "****", "0", "0", "0"},
                  {"fire", "0", "1", "1", "0", "0", "0"},
                  {"walk", "1", "0", "0", "0", "1", "0"},
                  {"hide", "0", "1", "1", "1", "0", "0"},
                  {"plain", "0", "0", "1", "0", "0", "0"}});
        m_nSavedWalking = CTwoDimArrays::COL2DA_ANIMATIONS_WALKING;
        m_nSavedRunning = CTwoDimArrays::COL2DA_ANIMATIONS_RUNNING;
        // These static column numbers must match the table just built: counting from 0, Walking is
        // column 5 and Running column 6. They outlive the test, hence the saved values.
        CTwoDimArrays::COL2DA_ANIMATIONS_WALKING = 5;
        CTwoDimArrays::COL2DA_ANIMATIONS_RUNNING = 6;
        // Saved after the server has started, so the copies hold the calls that the start
        // installed.
        m_saved = g_cQVCCreatureServices;
        m_savedObjects = g_cQVCObjectServices;
    }
    // The globals go back first, while everything they may point to still exists; the server stops
    // next and the world goes last.
    void TearDown() override {
        CTwoDimArrays::COL2DA_ANIMATIONS_WALKING = m_nSavedWalking;
        CTwoDimArrays::COL2DA_ANIMATIONS_RUNNING = m_nSavedRunning;
        g_cQVCCreatureServices = m_saved;
        g_cQVCObjectServices = m_savedObjects;
        StopServer();
        m_world.reset();
    }

    // A creature entered into the client table with a recording wrapper.
    template <class T = ModelCreature>
    T* NewCreature(uint64_t serverId = kNone) {
        T* creature = new T();
        BodyWrapper* wrapper = new BodyWrapper();
        // Fresh ids start at 501, because the counter is raised before use. An id passed in is
        // used as it is and must not already be in the client table.
        uint64_t id = serverId != kNone ? serverId : ++m_nextId;
        m_world->m_cApp.m_pGameObjectArray->AddExternalObject(id, creature, 0);
        creature->SetId(id);
        // The creature holds a plain pointer to the wrapper; a test that swaps it deletes this one
        // first.
        creature->m_pAnimBase = wrapper;
        return creature;
    }
    // An unchecked cast: it holds for creatures made here and for wrappers derived from
    // BodyWrapper, but not after a test has set the pointer to null.
    BodyWrapper* Wrapper(CQVCCreature* creature) { return static_cast<BodyWrapper*>(creature->m_pAnimBase); }
    // A server creature and its twin; the server object table owns the
    // server creature.
    ModelCreature* TwinOfServerCreature(CQVSCreature** server) {
        *server = new CQVSCreature();
        // Sharing the id is the whole link between the two creatures, and the check below proves
        // that the client finds the server side through it.
        ModelCreature* twin = NewCreature((*server)->m_idSelf);
        EXPECT_EQ(twin->GetServerObject(), *server);
        return twin;
    }
    // The client module shows the area.
    LineArea* ShowArea() {
        LineArea* area = new LineArea();
        // The module is put in by plain pointer. A test that calls this repeatedly must delete the
        // module and clear the pointer between calls, as the player step test does.
        m_world->m_cApp.m_pModule = new CQVCModule();
        m_world->m_cApp.m_pModule->m_pArea = area;
        return area;
    }

    std::unique_ptr<TwinWorld> m_world;
    qeltest::TempDir m_cData;
    CQVCCreatureServices m_saved;
    CQVCObjectServices m_savedObjects;
    int32_t m_nSavedWalking = -1;
    int32_t m_nSavedRunning = -1;
    uint64_t m_nextId = 500;
};

// ---- Core -----------------------------------------------------------------------

TEST_F(CreatureTest, ProductionStartInstallsTheCreatureCalls) {
    // Nothing is replaced here, so these are the calls as the start in SetUp left them.
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    const bool installed[] = {
        s.GetActiveTimer != nullptr,        s.GetPausedByCombat != nullptr,      s.GetCaptureEvents != nullptr,
        s.WriteCaptureLine != nullptr,      s.GetCreatureWindMode != nullptr,    s.GetLowResolutionTimer != nullptr,
        s.ClearCachedCreatures != nullptr,  s.AsServerCreature != nullptr,       s.IsDebilitated != nullptr,
        s.GetEffect != nullptr,             s.IsInjured != nullptr,              s.GetAIState != nullptr,
        s.IsFollowingLeader != nullptr,     s.GetCombatFacing != nullptr,        s.SetServerOrientation != nullptr,
        s.BeginPlayerStep != nullptr,       s.BumpFriends != nullptr,            s.TestSafeLocationPoint != nullptr,
        s.ComputeSafeLocation != nullptr,   s.ComputeHeight != nullptr,          s.GetNormalOfPoint != nullptr,
        s.UpdateSubareasOnMoveTo != nullptr, s.UpDatePlayerPosition != nullptr,  s.GetMovementRateFactor != nullptr,
        s.GetTag != nullptr,                s.GetAppearanceRow != nullptr,       s.Disguise != nullptr,
        s.PowerWieldedItems != nullptr,     s.CheckRooms != nullptr,         s.SendUseSkill != nullptr,
        s.SendUseItem != nullptr,           s.SendGiveItem != nullptr,       s.SendAttack != nullptr,
        s.SendCastSpell != nullptr,         s.PartyAddCharacter != nullptr,  s.PartyRemoveCharacter != nullptr,
        s.PartySetLeader != nullptr,        s.PartyProcessPoint != nullptr,  s.GetFollowRecord != nullptr,
        s.GetPlayerMovementInput != nullptr, s.SetInputClass != nullptr, s.IsInDialogWith != nullptr,
    };
    for (size_t i = 0; i < sizeof(installed) / sizeof(installed[0]); ++i) {
        // The number printed counts from 0 through the list above, row by row; call 4, for
        // example, is GetCreatureWindMode.
        EXPECT_TRUE(installed[i]) << "call " << i;
    }
    EXPECT_NE(s.GetSoundSetResRef, nullptr);
    // The shot query comes with the in-game GUI's conversation services.
    EXPECT_NE(s.IsShotCameraActive, nullptr);
}

// The bits are not continuous: 0x1 to 0x400 give indices 0 to 10, three bits are skipped, and
// 0x4000 to 0x80000 give 11 to 16. An index is therefore not simply the bit's position: 0x4000 is
// bit 14 but slot 11.
TEST_F(CreatureTest, SlotBitsMapToTheirIndicesAndOthersAreIgnored) {
    ModelCreature* creature = NewCreature();
    const uint32_t valid[] = {0x1,    0x2,    0x4,     0x8,     0x10,    0x20,   0x40,   0x80,  0x100,
                              0x200,  0x400,  0x4000,  0x8000,  0x10000, 0x20000, 0x40000, 0x80000};
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(CQVCCreature::SlotIndex(valid[i]), i) << std::hex << valid[i];
        creature->SetEquippedItemID(valid[i], 1000 + i);
    }
    // Covers no bit, two bits at once, the three skipped bits, the first bit past the end and the
    // top bit. Each must give -1, and the two setters must then write nothing.
    for (uint32_t bad : {0x0u, 0x3u, 0x800u, 0x1000u, 0x2000u, 0x100000u, 0x80000000u}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CQVCCreature::SlotIndex(bad), -1);
        creature->SetEquippedItemID(bad, 1);
        creature->SetLastInstant(bad, 1);
        EXPECT_EQ(creature->GetEquippedItemID(bad), kNone);
    }
    // Read back after the bad writes, to show that none of them landed in a real slot.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(creature->GetEquippedItemID(valid[i]), static_cast<uint64_t>(1000 + i));
    }
    // The array may be longer than the seventeen slots that a bit can reach; the rest has to keep
    // its starting values.
    for (int i = 17; i < CQVCCreature::kSlotCount; ++i) {
        EXPECT_EQ(creature->m_oidEquippedItems[i], kNone);
        EXPECT_EQ(creature->m_bLastInstant[i], 0);
    }
}

TEST_F(CreatureTest, PsiShieldReadsTheFirstShieldAndStopsPastItsType) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> effects;  // type, integer 0; sorted by type
        int shield;
    };
    // 107 is the type looked for. Lower types are passed over, the first 107 gives the value (9,
    // not the later 4), and a higher type ends the walk, so in the third case the 107 behind the
    // 108 isn't found. The walk relies on the effects being sorted by type.
    const Case cases[] = {
        {"none", {}, 0},
        {"shield after lower types", {{100, 1}, {107, 9}, {107, 4}, {110, 2}}, 9},
        {"a higher type first ends the walk", {{108, 3}, {107, 6}}, 0},
        {"only lower types", {{12, 5}, {106, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, so effects don't pile up from one case to the next.
        CQVSCreature* server = nullptr;
        ModelCreature* twin = TwinOfServerCreature(&server);
        for (const auto& effect : c.effects) {
            CGameEffect* e = new CGameEffect();
            e->m_nType = static_cast<uint16_t>(effect.first);
            e->SetInteger(0, effect.second);
            server->m_appliedEffects.Add(e);
        }
        EXPECT_EQ(twin->GetPsiShield(), c.shield);
    }
    EXPECT_EQ(NewCreature()->GetPsiShield(), 0) << "no server creature";
}

TEST_F(CreatureTest, TypeAndInjuryWaitForNoWrapperOrServerCreature) {
    ModelCreature* creature = NewCreature();
    // Freed before the pointer is cleared, so the creature is left with no wrapper and nothing
    // leaks. The type set afterwards must then be held by the creature itself, since there is
    // nowhere to pass it on.
    delete creature->m_pAnimBase;
    creature->m_pAnimBase = nullptr;
    creature->SetCreatureType(1);
    EXPECT_EQ(creature->GetCreatureType(), 1);
    EXPECT_EQ(creature->IsInjured(), 0);
}

// ---- Per-frame update ---------------------------------------------------------------

// The generator's values after srand(seed), in order.
std::vector<int> Draws(unsigned seed, int count) {
    srand_wincompatible(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(rand_wincompatible());
    }
    return values;
}

TEST_F(CreatureTest, IdleCreaturesFidgetOnTheSeededSchedule) {
    struct Case {
        const char* name;
        uint8_t creatureType;
        int dialog;
    };
    const Case cases[] = {{"type 2", 2, 0}, {"type 1", 1, 0}, {"during a dialog", 2, 1}};
    unsigned seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned s = seed; s < seed + 6; ++s) {
            // The creature's draws in order: the first threshold when it is made, then the choice
            // of fidget, then the next threshold. One more draw anywhere between them would shift
            // the later values.
            const std::vector<int> r = Draws(s, 3);
            // The clock is set before the creature is made, because its idle time is measured from
            // then on.
            m_world->SetTime(10, 1000);
            srand_wincompatible(s);
            ModelCreature* creature = NewCreature();
            // Gives 60, 90, 120 or 150 seconds; a draw with remainder 2, for example, gives 60000
            // + 2 * 30000 = 120000 ms.
            const uint32_t first = 60000 + static_cast<uint32_t>(r[0] % 4) * 30000;
            ASSERT_EQ(creature->m_nIdleThreshold, first);
            Wrapper(creature)->m_nCreatureType = c.creatureType;
            creature->m_nCurrentAnimation = 10000;
            m_world->m_cApp.m_pInGameGui->m_nGlobalDialogState = c.dialog;
            // One millisecond short of the threshold nothing may be queued; the next update lands
            // exactly on it and fires.
            m_world->SetTime(10, 1000 + first - 1);
            creature->AIUpdate();
            EXPECT_EQ(creature->GetFireForgetQueueCount(), 0);
            m_world->SetTime(10, 1000 + first);
            creature->AIUpdate();
            if (c.dialog) {
                EXPECT_EQ(creature->GetFireForgetQueueCount(), 0);
                // A dialog holds the fidget back but not the clock: the idle time goes on counting
                // and isn't reset.
                EXPECT_EQ(creature->m_nIdleTime, first);
                continue;
            }
            ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
            const uint16_t fidget = creature->GetFireForgetEntry(0).m_nAnimation;
            if (c.creatureType == 1) {
                // Indexed by the draw modulo the table's length. The repeated 10147 is deliberate
                // weighting: it comes up in three of seven draws here and in three of five for the
                // other type.
                const uint16_t map[7] = {10053, 10054, 10055, 10056, 10147, 10147, 10147};
                EXPECT_EQ(fidget, map[r[1] % 7]);
            } else {
                const uint16_t map[5] = {10053, 10054, 10147, 10147, 10147};
                EXPECT_EQ(fidget, map[r[1] % 5]);
            }
            EXPECT_EQ(creature->GetFireForgetEntry(0).m_bOwnsData, 0) << "the shared record is lent";
            EXPECT_EQ(creature->m_nIdleTime, 0u);
            // Later waits are shorter than the first: 15, 20, 25 or 30 seconds.
            EXPECT_EQ(creature->m_nIdleThreshold, 15000 + static_cast<uint32_t>(r[2] % 4) * 5000);
        }
        // The dialog state belongs to the shared GUI object, not to the creature, so it has to be
        // cleared by hand.
        m_world->m_cApp.m_pInGameGui->m_nGlobalDialogState = 0;
    }
}

TEST_F(CreatureTest, DeadCreaturesTiltOnSteepGroundOnlyAndTheLivingOnlyWithGroundTilt) {
    // Slope angles give ground normals of pitch 90 - slope.
    struct Case {
        const char* name;
        float slope;
        bool corpse;
        int groundTilt;
        bool tilted;
    };
    // Together the cases bracket the limits. A corpse follows a slope of 20 degrees but not 5 or
    // 40, whatever its ground tilt value; a living creature needs that value set and still tilts
    // at 40 but not at 55.
    const Case cases[] = {
        {"dead on 20 degrees", 20.0f, true, 0, true},
        {"dead on 40 degrees lies flat", 40.0f, true, 0, false},
        {"dead on 5 degrees", 5.0f, true, 0, false},
        {"living with ground tilt on 40 degrees", 40.0f, false, 1, true},
        {"living with ground tilt on 55 degrees", 55.0f, false, 1, false},
        {"living without ground tilt", 20.0f, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float radians = c.slope / 57.29578f;
        // Static because the service is a plain function pointer, so the lambda can't capture a
        // local.
        static Vector s_normal;
        s_normal = Vector(std::sin(radians), 0.0f, std::cos(radians));
        g_cQVCCreatureServices.GetNormalOfPoint = [](const Vector&) { return s_normal; };
        LineArea area;
        ModelCreature* creature = NewCreature();
        creature->m_pArea = &area;
        if (c.corpse) {
            // What makes the creature dead for this purpose is its id in the area's corpse list,
            // not its hit points.
            area.m_oidCorpses[0] = creature->m_idSelf;
        }
        creature->GetAppearance()->m_cAppearance.m_nGroundTilt = c.groundTilt;
        creature->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        creature->AIUpdate();
        // The wanted rotation comes from the same SetGroundTilt, fed with either the slope's
        // normal or straight up. The test thus checks which normal the update picked, not the
        // rotation arithmetic itself.
        BodyWrapper expected;
        expected.SetGroundTilt(c.tilted ? s_normal : Vector(0.0f, 0.0f, 1.0f), creature->m_vOrientation);
        const Quaternion& got = Wrapper(creature)->m_qGroundTilt;
        const Quaternion& want = expected.m_qGroundTilt;
        EXPECT_NEAR(got.x, want.x, kTolerance);
        EXPECT_NEAR(got.y, want.y, kTolerance);
        EXPECT_NEAR(got.z, want.z, kTolerance);
        EXPECT_NEAR(got.w, want.w, kTolerance);
        area.m_oidCorpses[0] = CQVCArea::kNoObject;
        // The area is on the stack and the creature outlives it, so the pointer must be cleared
        // before the loop turns.
        creature->m_pArea = nullptr;
    }
}

TEST_F(CreatureTest, AFinishedFadeOutDestroysTheCreatureBeforeTheLaterSteps) {
    int lateSteps = 0;
    int destroyed = 0;
    ModelCreature* creature = NewCreature();
    creature->m_pLateSteps = &lateSteps;
    creature->m_pDestroyed = &destroyed;
    m_world->m_cApp.m_pClientAIMaster->AddObject(creature);
    // An ordinary update first, to show that the later step is normally reached; without it the
    // unchanged count at the end would prove nothing.
    creature->AIUpdate();
    EXPECT_EQ(lateSteps, 1);
    const uint64_t id = creature->m_idSelf;
    unsigned day = 0;
    unsigned time = 0;
    m_world->m_cApp.m_pWorldTimer->GetWorldTime(&day, &time);
    // Current and desired fade are both 0 and the fade started at this very moment, so the next
    // update finds it complete.
    creature->m_nFadeState = 0;
    creature->m_nDesiredFadeState = 0;
    creature->m_bFadeTimed = 1;
    creature->m_nFadeStartDay = day;
    creature->m_nFadeStartTime = time;
    // The creature is freed inside this call. From here on only the local counters and the saved
    // id may be used.
    creature->AIUpdate();
    EXPECT_EQ(destroyed, 1);
    // Still 1: the update went no further after the destruction, and going on would have meant
    // working on freed memory.
    EXPECT_EQ(lateSteps, 1);
    CGameObject* found = nullptr;
    EXPECT_NE(m_world->m_cApp.m_pGameObjectArray->GetGameObject(id, found), CGameObjectArray::SUCCESS);
}

// ---- Way points --------------------------------------------------------------------

std::vector<float> Xs(CQVCCreature* creature) {
    uint16_t count = 0;
    const Vector* points = nullptr;
    uint16_t index = 0;
    creature->GetWayPoints(count, points, index);
    std::vector<float> xs;
    for (uint16_t i = 0; i < count; ++i) {
        xs.push_back(points[i].x);
    }
    return xs;
}

TEST_F(CreatureTest, NewWayPointsAreRepairedToAReachableStart) {
    // The creature stands at x 0; the server at x 1; the new points lie at
    // x 10, 20, 30; the old path ran over x 5, 6, 7 from its point at 6.
    const Vector points[3] = {Vector(10, 0, 0), Vector(20, 0, 0), Vector(30, 0, 0)};
    const Vector server(1, 0, 0);
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> clear;  // from x, to x
        std::vector<float> list;
        bool jumped;
    };
    // The repairs are tried in this order. A reachable server position is put in front of the new
    // points; otherwise the list starts at the earliest point that can be reached, 20 here
    // although 30 is clear too; otherwise the rest of the old path leads to the new last point. If
    // all fail, the creature jumps to the server's x 1 and keeps the whole list.
    const Case cases[] = {
        {"first point reachable", {{0, 10}}, {10, 20, 30}, false},
        {"server position reachable", {{0, 1}}, {1, 10, 20, 30}, false},
        {"a later point reachable", {{0, 20}, {0, 30}}, {20, 30}, false},
        {"old last to new last", {{7, 30}}, {6, 7, 30}, false},
        {"nothing reachable", {}, {10, 20, 30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineArea area;
        for (const auto& line : c.clear) {
            area.m_vClear.push_back({Vector(line.first, 0, 0), Vector(line.second, 0, 0)});
        }
        ModelCreature* creature = NewCreature();
        creature->m_pArea = &area;
        const Vector old[3] = {Vector(5, 0, 0), Vector(6, 0, 0), Vector(7, 0, 0)};
        creature->SetWayPoints(3, old);
        // Moves on from x 5 to x 6, so the repair through the old path must begin at 6 and not at
        // the point already passed.
        creature->MoveToNextWayPoint();
        // Set to straight up so that a reset shows. The z falls to 0 only when the creature was
        // jumped, and stays at 1 when just the path changed.
        creature->m_vGroundNormal = Vector(0, 0, 1);
        creature->m_nSpeedRampStep = 0;
        creature->EvaluateNewWayPoints(3, points, 0, server);
        EXPECT_EQ(Xs(creature), c.list);
        // A new path starts from its first point, even though the old path had already moved on.
        EXPECT_EQ(creature->GetCurrentWayPoint(), creature->GetStartWayPoint());
        EXPECT_EQ(creature->m_nSpeedRampStep, 1);
        EXPECT_FLOAT_EQ(creature->m_vPosition.x, c.jumped ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(creature->m_vGroundNormal.z, c.jumped ? 0.0f : 1.0f);
        creature->m_pArea = nullptr;
    }
}

TEST_F(CreatureTest, StalePathsAreDroppedAndAcceptedIdsBecomeTheCreatures) {
    ModelCreature* creature = NewCreature();
    const Vector a[1] = {Vector(3, 0, 0)};
    const Vector b[2] = {Vector(4, 0, 0), Vector(5, 0, 0)};
    // With the check on, a path is compared with the id in slot 2. An id of 4 is dropped while the
    // server has named 5, a repeated 5 replaces the points, and 6 is taken once slot 2 says 6. The
    // accepted id is stored in slot 1.
    creature->m_bPathIdCheck = 1;
    creature->m_nPathIds[2] = 5;  // the id the server named last
    creature->EvaluateNewWayPoints(1, a, 5, Vector());
    EXPECT_EQ(Xs(creature), std::vector<float>({3}));
    EXPECT_EQ(creature->m_nPathIds[1], 5);
    creature->EvaluateNewWayPoints(2, b, 4, Vector());
    EXPECT_EQ(Xs(creature), std::vector<float>({3})) << "an older path";
    creature->EvaluateNewWayPoints(2, b, 5, Vector());
    EXPECT_EQ(Xs(creature), std::vector<float>({4, 5})) << "a later update of the same path";
    creature->m_nPathIds[2] = 6;
    creature->EvaluateNewWayPoints(1, a, 6, Vector());
    EXPECT_EQ(Xs(creature), std::vector<float>({3})) << "the next path";
}

TEST_F(CreatureTest, CapturedWayPointsWriteOneLine) {
    static std::vector<std::string> s_lines;
    // The list is static so that the lambda can reach it, and it would keep its lines if the test
    // ran again in the same process.
    s_lines.clear();
    g_cQVCCreatureServices.GetCaptureEvents = [] { return 1; };
    g_cQVCCreatureServices.WriteCaptureLine = [](const char* line) { s_lines.push_back(line); };
    ModelCreature* creature = NewCreature();
    creature->m_vPosition = Vector(1.5f, -2.0f, 0.25f);
    // The line shows this time divided by 1000, so 4321000 is written as 4321.
    m_world->m_cApp.m_pWorldTimer->m_nSnapshotTime = 4321000;
    const Vector a[1] = {Vector(3, 0, 0)};
    creature->EvaluateNewWayPoints(1, a, 0, Vector());
    ASSERT_EQ(s_lines.size(), 1u);
    char expected[128];
    // The line holds the time, a letter, the id in hexadecimal and the position at the moment the
    // points arrive. The id is narrowed to unsigned on the way, as %x requires.
    std::snprintf(expected, sizeof(expected), "%d %c %x %f %f %f\n", 4321, 'Y',
                  static_cast<unsigned>(creature->m_idSelf), 1.5, -2.0, 0.25);
    EXPECT_EQ(s_lines[0], expected);
}

// ---- Motion -------------------------------------------------------------------------

TEST_F(CreatureTest, SmoothingClosesInOverFiveHundredTwelveMillisecondsAndSnapsFromAfar) {
    ModelCreature* creature = NewCreature();
    creature->m_vPosition = Vector(0, 0, 0);
    creature->ResetDesiredPositionTimer();
    // A reset timer stands at 512 ms. In each step the gap shrinks to time left over time left
    // before: 384/512 of a gap of 4 leaves 3, so x is 1; then 256/384 of 3 leaves 2, so x is 2.
    creature->m_nFrameTime = 128;
    const Vector target(4, 0, 2);
    creature->MoveCreatureToPosition(target);
    EXPECT_EQ(creature->m_nSmoothingTimeLeft, 384u);
    EXPECT_NEAR(creature->m_vPosition.x, 4.0f - 4.0f * 384.0f / 512.0f, kTolerance);
    EXPECT_NEAR(creature->m_vPosition.z, 2.0f - 2.0f * 384.0f / 512.0f, kTolerance);
    const float x1 = creature->m_vPosition.x;
    creature->MoveCreatureToPosition(target);
    EXPECT_EQ(creature->m_nSmoothingTimeLeft, 256u);
    EXPECT_NEAR(creature->m_vPosition.x, 4.0f + (x1 - 4.0f) * 256.0f / 384.0f, kTolerance);
    // Longer than the 256 ms that remain, so the timer must stop at 0 instead of wrapping below
    // it, and the creature lands on the target.
    creature->m_nFrameTime = 300;
    creature->MoveCreatureToPosition(target);
    EXPECT_EQ(creature->m_nSmoothingTimeLeft, 0u);
    EXPECT_FLOAT_EQ(creature->m_vPosition.x, 4.0f);
    // Six units away in the plane (height ignored) is taken at once.
    creature->ResetDesiredPositionTimer();
    creature->m_nFrameTime = 16;
    creature->MoveCreatureToPosition(Vector(4, 6, 50));
    EXPECT_EQ(creature->m_nSmoothingTimeLeft, 0u);
    EXPECT_FLOAT_EQ(creature->m_vPosition.y, 6.0f);
    creature->ResetDesiredPositionTimer();
    // From y 6 to 11.99 is 5.99 in the plane, just under the limit, so this move is smoothed again
    // although the height differs by 44.
    creature->MoveCreatureToPosition(Vector(4, 11.99f, 6));
    EXPECT_EQ(creature->m_nSmoothingTimeLeft, 512u - 16u);
}

TEST_F(CreatureTest, SpeedFactorSlowsOnShortPathsAndRamps) {
    ModelCreature* creature = NewCreature();
    EXPECT_EQ(creature->ComputeSpeedFactor(2000.0f), 0.0f) << "no way point";
    const Vector path[2] = {Vector(0.3f, 0, 0), Vector(0.3f, 0.4f, 0)};
    creature->SetWayPoints(2, path);
    // The remaining path runs from the desired position through the way points: 0.3 to the first
    // and 0.4 to the second, 0.7 in all.
    creature->m_vDesiredPosition = Vector(0, 0, 0);  // remaining S = 0.3 + 0.4
    creature->m_nFrameTime = 50;
    // Starts above the results expected below, so the limit on speeding up doesn't hide the
    // braking curve.
    creature->m_fSpeedFactor = 2.0f;  // no ramp
    // x = d / 2000.
    EXPECT_FLOAT_EQ(creature->ComputeSpeedFactor(1000.0f), 1.0f) << "x below S";
    // x is 1.4, twice the 0.7 that remains, so the factor is the root of 0.5 less 0.05, about
    // 0.657. In the next check 0.7 / 100 = 0.007 falls under 0.01 and the floor of 0.1 applies.
    EXPECT_NEAR(creature->ComputeSpeedFactor(2800.0f), std::sqrt(0.7f / 1.4f) - 0.05f, kTolerance);
    EXPECT_FLOAT_EQ(creature->ComputeSpeedFactor(200000.0f), 0.1f) << "q below 0.01 and the floor";
    EXPECT_FLOAT_EQ(creature->ComputeSpeedFactor(0.0f), 1.0f) << "a cycle of no length";
    creature->SetWayPoints(1, path);
    // Standing on the last point leaves no path at all. Both sides of the quotient are then 0, and
    // the result must be 1 and not a NaN.
    creature->m_vDesiredPosition = path[0];  // S = 0
    EXPECT_FLOAT_EQ(creature->ComputeSpeedFactor(0.0f), 1.0f) << "0 over 0";
    creature->SetWayPoints(2, path);
    creature->m_vDesiredPosition = Vector(0, 0, 0);
    // Now below the target of 1, so the ramp limits the rise. 50 ms add 50/500 = 0.1 with the step
    // set and 50/1000 = 0.05 without it.
    creature->m_fSpeedFactor = 0.5f;
    creature->m_nSpeedRampStep = 1;
    EXPECT_NEAR(creature->ComputeSpeedFactor(1000.0f), 0.5f + 50.0f / 500.0f, kTolerance);
    creature->m_nSpeedRampStep = 0;
    EXPECT_NEAR(creature->ComputeSpeedFactor(1000.0f), 0.5f + 50.0f / 1000.0f, kTolerance);
    creature->m_fSpeedFactor = 0.0f;
    // From 0 the ramp would reach just 0.05, which the floor lifts to 0.1, so a creature at rest
    // can start moving.
    EXPECT_FLOAT_EQ(creature->ComputeSpeedFactor(1000.0f), 0.1f);
}

// Heading of a direction in degrees.
float Heading(const Vector& v) {
    return std::atan2(-v.x, v.y) * 57.29578f;
}

Vector FromHeading(float degrees) {
    const float r = degrees / 57.29578f;
    return Vector(-std::sin(r), std::cos(r), 0.0f);
}

TEST_F(CreatureTest, TurningPlaysTurnAnimationsAndTurnsAtTheClampedRate) {
    g_cQVCObjectServices.IsCreatureDown = [](CQVSObject*) { return 0; };
    struct Case {
        const char* name;
        float from;
        float to;
        uint16_t animation;
        uint8_t creatureType;
        int turnAnimation;  // 0 none
        float step;         // degrees turned in 100 ms
    };
    // The basic rate is 0.004 radians per millisecond, or about 22.9 degrees in 100 ms. The
    // walking limit of 0.55 makes that about 12.6 degrees and the running limit of 0.6 about
    // 13.75.
    const float walkStep = 100.0f * 0.55f * 0.004f * 57.29578f;
    const float runStep = 100.0f * 0.6f * 0.004f * 57.29578f;
    // A turn of 10 degrees is less than one frame's worth, so it ends on the target without
    // overshooting. In the 179 to -179 case the plain difference of 358 picks the left turn
    // animation, while the body itself turns the short way, by 2 degrees.
    const Case cases[] = {
        {"under 15 degrees", 0.0f, 10.0f, 10001, 2, 0, 10.0f},
        {"left from ready", 0.0f, 90.0f, 10001, 2, 367, 100.0f * 0.004f * 57.29578f},
        {"right from ready", 0.0f, -90.0f, 10001, 2, 368, -100.0f * 0.004f * 57.29578f},
        {"pause turns only type 1", 0.0f, 90.0f, 10000, 2, 0, 100.0f * 0.004f * 57.29578f},
        {"pause of type 1", 0.0f, 90.0f, 10000, 1, 367, 100.0f * 0.004f * 57.29578f},
        {"179 to -179 counts as 358", 179.0f, -179.0f, 10001, 2, 367, 2.0f},
        {"walking clamps to 0.55", 0.0f, 25.84f, 10002, 2, 0, walkStep},
        {"running doubles before the clamp", 0.0f, 25.84f, 10004, 2, 0, runStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSCreature* server = nullptr;
        ModelCreature* creature = TwinOfServerCreature(&server);
        Wrapper(creature)->m_nCreatureType = c.creatureType;
        creature->m_nCurrentAnimation = c.animation;
        creature->m_vOrientation = FromHeading(c.from);
        creature->m_nFrameTime = 100;
        creature->RotateCreatureToOrientation(FromHeading(c.to));
        if (c.turnAnimation == 0) {
            EXPECT_EQ(creature->GetFireForgetQueueCount(), 0);
        } else {
            ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
            EXPECT_EQ(creature->GetFireForgetEntry(0).m_nAnimation, c.turnAnimation);
        }
        float turned = Heading(creature->m_vOrientation) - c.from;
        // Brings the difference back into -180 to 180: from 179 to -179 the subtraction gives
        // -358, and adding 360 gives the 2 degrees really turned.
        turned = turned > 180.0f ? turned - 360.0f : (turned < -180.0f ? turned + 360.0f : turned);
        EXPECT_NEAR(turned, c.step, 0.01f);
    }
    // This creature has no twin, and without a server creature the turn is not carried out at all.
    ModelCreature* alone = NewCreature();
    alone->m_vOrientation = FromHeading(0.0f);
    alone->m_nFrameTime = 100;
    alone->RotateCreatureToOrientation(FromHeading(90.0f));
    EXPECT_NEAR(Heading(alone->m_vOrientation), 0.0f, 0.01f) << "no server creature";
}

TEST_F(CreatureTest, TheAnimationHandlerLeavesCombatAnimationsToTheCombatRecords) {
    g_cQVCObjectServices.IsCreatureDown = [](CQVSObject*) { return 0; };
    CQVSCreature* server = nullptr;
    ModelCreature* creature = TwinOfServerCreature(&server);
    BodyWrapper* wrapper = Wrapper(creature);
    // Only these two animations get a row: one that loops and becomes the current animation, and
    // one that is played once through the queue.
    wrapper->m_mRows[10002] = kWalkRow;
    wrapper->m_mRows[10040] = kFireForgetRow;
    for (uint16_t ignored : {10006, 10008, 10009, 10011, 10012, 10014, 10109, 10156}) {
        creature->ClientServerSyncHandler_Animation(ignored, 0.5f);
        EXPECT_EQ(creature->m_nCurrentAnimation, 0) << ignored;
        EXPECT_EQ(creature->GetFireForgetQueueCount(), 0) << ignored;
    }
    // The speed is taken over even when the animation itself is ignored.
    EXPECT_FLOAT_EQ(creature->m_fAnimationSpeed, 0.5f);
    creature->ClientServerSyncHandler_Animation(10002, 1.0f);
    EXPECT_EQ(creature->m_nCurrentAnimation, 10002);
    creature->ClientServerSyncHandler_Animation(10040, 1.0f);
    ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
    EXPECT_EQ(creature->GetFireForgetEntry(0).m_nAnimation, 10040);
}

TEST_F(CreatureTest, ThePositionHandlerScalesTheWalkCycleToTheServersRate) {
    CQVSCreature* server = nullptr;
    ModelCreature* creature = TwinOfServerCreature(&server);
    creature->GetAppearance()->m_cAppearance.m_nAppearanceType = kHuman;
    creature->m_nAppearanceType = kHuman;  // WALKDIST 1.5
    BodyWrapper* wrapper = Wrapper(creature);
    wrapper->m_mRows[10002] = kWalkRow;
    wrapper->m_mLengths[10002] = 1000.0f;
    creature->m_nCurrentAnimation = 10002;
    creature->m_fWalkRate = 1500.0f;
    // Starts above 1 so that the handler can bring the factor down to 1 in a single call; from
    // below, the ramp would limit it.
    creature->m_fSpeedFactor = 2.0f;
    // The point is far off, 49 units past the desired position, so slowing down at the end of the
    // path plays no part in the speed.
    const Vector path[1] = {Vector(0, 50, 0)};
    creature->SetWayPoints(1, path);
    creature->m_vStandingFacing = Vector(0, 1, 0);
    creature->m_vMovingFacing = Vector(0, 1, 0);
    creature->m_vOrientation = Vector(0, 1, 0);
    creature->ClientServerSyncHandler_Position(Vector(0, 1, 0), 10002, 1.0f);
    EXPECT_FLOAT_EQ(creature->m_vDesiredPosition.y, 1.0f);
    // The handler clears the normal along with the move, just as a jump does in the way point
    // test.
    EXPECT_FLOAT_EQ(creature->m_vGroundNormal.z, 0.0f);
    EXPECT_FLOAT_EQ(creature->m_fSpeedFactor, 1.0f);
    ASSERT_FALSE(wrapper->m_vPlayed.empty());
    // Rate 1.5 m/s over a cycle of 1.5 m in 1000 ms plays at speed 1.
    EXPECT_EQ(wrapper->m_vPlayed.back().animation, 10002);
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed.back().speed, 1.0f);
}

// ---- The player's step --------------------------------------------------------------

CWalkHitInfo Hit(int kind, const Vector& normal, const Vector& point = Vector(),
                 const Vector& edge = Vector(1, 0, 0)) {
    CWalkHitInfo hit;
    hit.m_nResult = 1;
    hit.m_nContactKind = kind;
    hit.m_vNormal = normal;
    hit.m_vStopPosition = point;
    hit.m_vContact1 = Vector();
    hit.m_vContact2 = edge;
    return hit;
}

TEST_F(CreatureTest, PlayerStepsSlideAlongWallsAndWriteTheServer) {
    static int s_bumps;
    s_bumps = 0;
    // Reports success, so after a creature in the way the step is tested once more; the count
    // shows how often that happened.
    g_cQVCCreatureServices.BumpFriends = [](CQVSObject*, uint64_t, const Vector&, const Vector&) {
        ++s_bumps;
        return 1;
    };
    g_cQVCCreatureServices.UpdateSubareasOnMoveTo = [](CQVSObject*, const Vector&, const Vector&) {};
    const int edge = CWalkHitInfo::CONTACT_EDGE;
    const int vertex = CWalkHitInfo::CONTACT_VERTEX;
    // Walking along +y from the origin: p = (-1, 0, 0).
    using Answer = LineArea::Answer;
    struct Case {
        const char* name;
        uint32_t aiState;
        std::vector<Answer> script;
        int answer;
        Vector where;
        int bumps;
    };
    // The sign of the normal's x picks the way along the edge, 0.06 to either side. When the slide
    // meets a second edge facing the other way, the step is halved to 0.03 and tried again. In the
    // plane case the target is projected back to the stop point at y 0.5. The blocked case has six
    // refusals and leaves the creature where it stood.
    const Case cases[] = {
        {"clear", 0xFFFF, {{1, {}}}, 1, Vector(0, 1, 0), 0},
        {"refused without AI-state bit 1", 0xFFFD, {{1, {}}}, 1, Vector(0, 0, 0), 0},
        {"edge slide", 0xFFFF, {{-1, Hit(edge, Vector(-1, -1, 0))}, {1, {}}}, 1, Vector(-0.06f, 0, 0), 0},
        {"edge slide away", 0xFFFF, {{-1, Hit(edge, Vector(1, -1, 0))}, {1, {}}}, 1, Vector(0.06f, 0, 0), 0},
        {"opposite normal halves the step",
         0xFFFF,
         {{-1, Hit(edge, Vector(-1, -1, 0))}, {-1, Hit(edge, Vector(1, -1, 0), Vector(), Vector(1, 0, 0))}, {1, {}}},
         1,
         Vector(-0.03f, 0, 0),
         0},
        {"plane projection", 0xFFFF, {{-2, Hit(vertex, Vector(0, -1, 0), Vector(0, 0.5f, 0))}, {1, {}}}, 1,
         Vector(0, 0.5f, 0), 0},
        {"blocked", 0xFFFF, {{-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}}, 0, Vector(0, 0, 0), 0},
        {"a creature is bumped", 0xFFFF, {{-3, {}}, {1, {}}}, 1, Vector(0, 1, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineArea* area = ShowArea();
        for (const Answer& a : c.script) {
            area->m_dScript.push_back(a);
        }
        CQVSCreature* server = nullptr;
        ModelCreature* creature = TwinOfServerCreature(&server);
        // 0xFFFD is the full mask without the bit 0x2. The call then still returns 1 but moves
        // nothing, so the return value alone doesn't prove a step.
        server->m_nAIStateMask = static_cast<uint16_t>(c.aiState);
        creature->SwitchMode(1);
        creature->m_vOrientation = Vector(0, 1, 0);
        s_bumps = 0;
        EXPECT_EQ(creature->SetPrecalculatedPosition(Vector(0, 1, 0)), c.answer);
        EXPECT_NEAR(creature->m_vPosition.x, c.where.x, kTolerance);
        EXPECT_NEAR(creature->m_vPosition.y, c.where.y, kTolerance);
        EXPECT_EQ(s_bumps, c.bumps);
        // Limited to steps that were carried out; the server's position must then agree with the
        // client's.
        if (c.answer == 1 && c.aiState == 0xFFFF) {
            EXPECT_NEAR(server->m_vPosition.x, c.where.x, kTolerance);
            EXPECT_NEAR(server->m_vPosition.y, c.where.y, kTolerance);
            EXPECT_NEAR(creature->m_vDesiredPosition.y, c.where.y, kTolerance);
        }
        // ShowArea would otherwise overwrite the pointer in the next case and lose this module.
        delete m_world->m_cApp.m_pModule;
        m_world->m_cApp.m_pModule = nullptr;
    }
}

// ---- Appearance builder -------------------------------------------------------------

TEST_F(CreatureTest, ModelTypesPickTheKindAndBodyLettersClamp) {
    struct Case {
        const char* text;
        int kind;
    };
    // S wins over B and, like unknown or empty text, gives kind 11. L or F gives 2, and B by
    // itself gives 3.
    for (const Case& c : {Case{"SB", 11}, Case{"FL", 2}, Case{"B", 3}, Case{"L", 2}, Case{"F", 2},
                          Case{"T", 11}, Case{"", 11}}) {
        EXPECT_EQ(CQVCCreatureAppearance::GetAnimType(CQelString(c.text)), c.kind) << c.text;
    }
    // The number is held between 1 and 14 and counted from A, so 0 still gives A, 2 gives B and 20
    // stops at N.
    EXPECT_EQ(CQVCCreatureAppearance::GetBodyLetter(0), 'A');
    EXPECT_EQ(CQVCCreatureAppearance::GetBodyLetter(1), 'A');
    EXPECT_EQ(CQVCCreatureAppearance::GetBodyLetter(2), 'B');
    EXPECT_EQ(CQVCCreatureAppearance::GetBodyLetter(14), 'N');
    EXPECT_EQ(CQVCCreatureAppearance::GetBodyLetter(20), 'N');
}

TEST_F(CreatureTest, BodiesLoadByKindWithTheirWieldLimit) {
    struct Case {
        const char* name;
        uint16_t row;
        std::string model;
        int kind;
        int wieldLimited;
        int creatureType;
    };
    // The model name comes from the RACE column for the simple and full bodies and from ModelA for
    // the B type. An S or an L in the type limits wielding, and such creatures report type 2
    // instead of 1.
    const Case cases[] = {
        {"simple", kRat, "c_rat", 11, 1, 2},
        {"S before B", kSimpleB, "c_sb", 11, 1, 2},
        {"full body with L", kDroid, "c_droid", 2, 1, 2},
        {"full body", kBeast, "c_beast", 2, 0, 1},
        {"B type", kHuman, "pmba", 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelCreature* creature = NewCreature();
        CCAppearanceInfo look;
        look.m_nAppearanceType = c.row;
        ASSERT_EQ(creature->GetAppearance()->CreateBodyAppearance(look), 1);
        ASSERT_EQ(creature->m_vLoads.size(), 1u);
        EXPECT_EQ(creature->m_vLoads[0].name, c.model);
        EXPECT_EQ(creature->m_vLoads[0].part, 255);
        EXPECT_EQ(creature->m_vLoads[0].kind, c.kind);
        EXPECT_EQ(Wrapper(creature)->m_nWieldLimited, c.wieldLimited);
        EXPECT_EQ(creature->GetCreatureType(), c.creatureType);
        EXPECT_EQ(creature->GetAppearanceType(), c.row);
        // The same body again changes nothing.
        EXPECT_EQ(creature->GetAppearance()->CreateBodyAppearance(look), 1);
        // Still a single load: a repeated call with an unchanged look is answered without touching
        // the model.
        EXPECT_EQ(creature->m_vLoads.size(), 1u);
    }
    ModelCreature* failing = NewCreature();
    failing->m_bFailLoads = 1;
    CCAppearanceInfo look;
    look.m_nAppearanceType = kDroid;
    EXPECT_EQ(failing->GetAppearance()->CreateBodyAppearance(look), 0);
    // After a failed load the row isn't taken over; the type stays 0 instead of becoming kDroid.
    EXPECT_EQ(failing->GetAppearanceType(), 0);
}

// The player's creature keeps its body and head textures at full size when
// the texture budget shrinks the others; with a server running, other
// creatures' bodies may shrink.
TEST_F(CreatureTest, ThePlayersBodyAndHeadKeepTheirFullTextures) {
    // Body and head hold the wanted m_nCanDownSample, where 0 means that shrinking has been
    // switched off for that model.
    struct Case {
        const char* name;
        uint16_t row;
        bool player;
        int body;
        int head;
    };
    const Case cases[] = {
        {"simple body, player", kRat, true, 0, -1},
        {"simple body, other", kRat, false, -1, -1},
        {"B type, player", kHuman, true, 0, 0},
        {"B type, other", kHuman, false, -1, -1},
    };
    // Static so that the lambda can return it. Cleared at the end of the test, as the creature it
    // points to doesn't live on.
    static CQVCCreature* s_player = nullptr;
    g_cQVCObjectServices.GetPlayerCreature = [] { return s_player; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelCreature* creature = NewCreature();
        s_player = c.player ? creature : nullptr;
        CCAppearanceInfo look;
        look.m_nAppearanceType = c.row;
        look.m_nHead = 1;
        look.m_nGender = 0;
        CQVCCreatureAppearance* builder = creature->GetAppearance();
        ASSERT_EQ(builder->CreateBodyAppearance(look), 1);
        ASSERT_EQ(builder->CreateHeadAppearance(look), 1);
        ASSERT_NE(creature->m_mModels[255], nullptr);
        EXPECT_EQ(creature->m_mModels[255]->m_nCanDownSample, c.body);
        const auto head = creature->m_mModels.find(254);
        // A missing head is read as -1 too, so the simple bodies, which have no head row, fit into
        // the same table.
        EXPECT_EQ(head != creature->m_mModels.end() ? head->second->m_nCanDownSample : -1, c.head);
    }
    s_player = nullptr;
}

// A creature model flinches (overlay 10302) when a blow lands, unless it is
// helpless; one deep in meditation counts as helpless.
TEST_F(CreatureTest, AMeditatingCreatureModelDoesNotFlinchAtABlow) {
    const struct {
        uint8_t stance;
        bool flinches;
    } cases[] = {{255, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stance));
        CQVSCreature* server = nullptr;
        ModelCreature* target = TwinOfServerCreature(&server);
        // Hit points above zero keep the target from counting as helpless for another reason, so
        // the stance alone decides.
        server->m_nCurrentHitPoints = 10;
        server->m_nStance = c.stance;
        // Set by hand because no body is built here; the check below makes sure that the target
        // counts as a creature before the blow lands.
        target->m_nAppearanceType = kRat;
        ASSERT_EQ(target->IsCreature(), 1);
        ModelCreature* attacker = NewCreature();
        CQVCCombatAttackData attack;
        attack.m_oidAttacker = attacker->m_idSelf;
        attack.m_oidTarget = target->m_idSelf;
        attack.m_nAttackResult = 1;
        attack.m_nAttackType = 1;
        HitEvent(nullptr, "hit", &attack);
        bool flinched = false;
        // Looks for 10302 among all overlays, so others played by the same blow don't disturb the
        // result.
        for (const auto& overlay : Wrapper(target)->m_vOverlays) {
            flinched = flinched || overlay.first == 10302;
        }
        EXPECT_EQ(flinched, c.flinches);
    }
}

TEST_F(CreatureTest, BTypeNamesFollowArmourAndVariations) {
    struct Case {
        const char* name;
        int armour;
        uint8_t body;
        uint8_t texture;
        std::string model;
        std::string textureName;
    };
    // Without armour both variations are ignored and body A with texture 01 is used. With armour
    // the body picks the letter and the texture gives two digits: 2 and 3 make pmbtexb03, which
    // exists, while texture 2 has no file and falls back to 01. For N the table has no texture
    // column, so the name stays empty.
    const Case cases[] = {
        {"no armour", 0, 5, 3, "pmba", "pmbtexa01"},
        {"variation 0 is A", 1, 0, 1, "pmba", "pmbtexa01"},
        {"variation 1 is A", 1, 1, 0, "pmba", "pmbtexa01"},
        {"variation 2 is B", 1, 2, 3, "pmbb", "pmbtexb03"},
        {"texture 2 missing falls back", 1, 2, 2, "pmbb", "pmbtexb01"},
        {"variation 20 is N", 1, 20, 1, "pmbn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelCreature* creature = NewCreature();
        CCAppearanceInfo look;
        look.m_nAppearanceType = kHuman;
        look.m_bArmourWorn = c.armour;
        look.m_nBodyVariation = c.body;
        look.m_nTextureVariation = c.texture;
        CResRef model;
        CResRef texture;
        creature->GetAppearance()->GetBTypeModelAndTextureResRef(look, &model, &texture);
        EXPECT_EQ(std::string(model.GetResRefStr()), c.model);
        EXPECT_EQ(std::string(texture.GetResRefStr()), c.textureName);
    }
}

TEST_F(CreatureTest, HeadsLoadFromTheirRowsAndAlignmentPicksTheHeadTexture) {
    ModelCreature* creature = NewCreature();
    CCAppearanceInfo look;
    look.m_nAppearanceType = kHuman;
    look.m_nHead = 1;
    look.m_nGender = 0;
    CQVCCreatureAppearance* builder = creature->GetAppearance();
    // The body comes first because the head's load is expected as the second entry. NORMALHEAD 0
    // in the appearance row leads to row 0 of the heads table, which names pmhh01.
    ASSERT_EQ(builder->CreateBodyAppearance(look), 1);
    ASSERT_EQ(builder->CreateHeadAppearance(look), 1);
    ASSERT_EQ(creature->m_vLoads.size(), 2u);
    EXPECT_EQ(creature->m_vLoads[1].name, "pmhh01");
    EXPECT_EQ(creature->m_vLoads[1].part, 254);
    EXPECT_EQ(creature->m_vLoads[1].kind, 3);
    EXPECT_EQ(builder->m_bHeadRebuild, 0);
    EXPECT_EQ(builder->GetGenderChar(), 'M');
    struct Case {
        int16_t alignment;
        std::string head;
    };
    // The values sit on the edges of the bands: 10 is the last for the darkest texture and 11 the
    // first for the next, while 40 still takes the last one and 41 goes back to the model's own.
    for (const Case& c : {Case{10, "headvvve"}, Case{11, "headvve"}, Case{40, "heade"}, Case{41, "<restored>"}}) {
        SCOPED_TRACE(c.alignment);
        Wrapper(creature)->m_vTextures.clear();
        // Raised before each call to ask for a fresh choice of texture; the call clears it again.
        builder->m_bAlignmentRefresh = 1;
        builder->SetAppearanceAlignment(c.alignment);
        EXPECT_EQ(builder->m_bAlignmentRefresh, 0);
        std::string head;
        for (const auto& swap : Wrapper(creature)->m_vTextures) {
            // Keeps the last swap made on the head, part 254, since body swaps go into the same
            // list.
            if (swap.first == 254) {
                head = swap.second;
            }
        }
        EXPECT_EQ(head, c.head);
    }
    // The backup head row carries an alternative texture.
    Wrapper(creature)->m_vTextures.clear();
    // Selects BACKUPHEAD, which is row 1 of the heads table, so the look changes and a new head is
    // loaded although the head number stays the same.
    look.m_bUseBackupHead = 1;
    ASSERT_EQ(builder->CreateHeadAppearance(look), 1);
    EXPECT_EQ(creature->m_vLoads.back().name, "pmhh02");
    // At 45 no alignment texture applies, so the head shows its row's own alternative instead. The
    // body is handled after the head, which is why its entry is the last one.
    builder->SetAppearanceAlignment(45);
    ASSERT_FALSE(Wrapper(creature)->m_vTextures.empty());
    EXPECT_EQ(Wrapper(creature)->m_vTextures.back().first, 255);
    bool alternative = false;
    for (const auto& swap : Wrapper(creature)->m_vTextures) {
        alternative = alternative || (swap.first == 254 && swap.second == "althead");
    }
    EXPECT_TRUE(alternative);
    // Head 0 without a head item takes the head away.
    look.m_nHead = 0;
    ASSERT_EQ(builder->CreateHeadAppearance(look), 1);
    // The call succeeds without a load: removing the head is a valid result, and part 254 then has
    // no model.
    EXPECT_EQ(creature->m_vUnloads.back(), 254);
    EXPECT_EQ(creature->GetModel(254, 0), nullptr);
}

// ---- Story tags -------------------------------------------------------------------

// A camera that maps a point's height to the screen's x.
class HeightCamera : public COzmObject, public COzmCamera {
public:
    // Carries the height through to the result, so a test can read from point.x at which height a
    // point was taken.
    Vector MapToScreen(const Vector& point, bool) override { return Vector(point.z, 0.0f, 0.0f); }
};
// A global because the camera service is a plain function pointer; null stands for having no
// camera.
HeightCamera* g_pHeightCamera = nullptr;

// A wrapper whose every part is one model recording what it plays.
class PoseWrapper : public BodyWrapper {
public:
    class Model : public FakeModel {
    public:
        int PlayAnimation(const char* name, float, int, float) override {
            // Body and head are the same model here, so their animations land in one list, in the
            // order played.
            played.push_back(name);
            return 1;
        }
        std::vector<std::string> played;
    };
    // The address of a member, so the model lives and dies with the wrapper and must not be
    // deleted by itself.
    COzmObject* GetModel(unsigned char) override { return &m_cModel; }
    Model m_cModel;
};

// The tags of a few story characters pose the character view and raise the
// action menu's point; the tag matches ignoring letter case.
TEST_F(CreatureTest, StoryTagsPoseTheCharacterViewAndRaiseTheMenuPoint) {
    HeightCamera camera;
    // TearDown doesn't restore this table, so the test has to save it and put it back itself.
    const CQVCAnimScreen saved = g_cQVCAnimScreen;
    g_pHeightCamera = &camera;
    g_cQVCAnimScreen.GetCamera = []() -> COzmObject* { return g_pHeightCamera; };
    // A screen of 1 by 1 keeps the mapped value unscaled, so x remains the plain height.
    g_cQVCAnimScreen.GetScreenSize = [](int* width, int* height) {
        *width = 1;
        *height = 1;
    };
    // Pose and height are chosen separately: ZR52 has both the special pose and the higher point,
    // while Vennik has the higher point with the ordinary pose. The guard shows the values for a
    // tag without special treatment.
    struct Case {
        const char* tag;
        const char* animation;  // played on the body and head
        float raise;            // of the menu point above the feet
    } cases[] = {
        {"q5r2", "pause1", 1.75f}, {"ZR52", "pause1", 2.0f},   {"7mkb", "pause1", 1.75f},
        {"Vennik", "neutral", 2.0f}, {"guard", "neutral", 1.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CQVSCreature* server = nullptr;
        ModelCreature* twin = TwinOfServerCreature(&server);
        // The tag is set on the server creature, since that is where the client looks it up.
        server->m_sTag = c.tag;
        delete twin->m_pAnimBase;
        PoseWrapper* wrapper = new PoseWrapper();
        twin->m_pAnimBase = wrapper;
        twin->m_vPosition = Vector(0.0f, 0.0f, 3.0f);
        twin->Setup3DScene(nullptr, nullptr, server, 1);
        // The name appears twice because the body and the head each play it.
        EXPECT_EQ(wrapper->m_cModel.played, (std::vector<std::string>{c.animation, c.animation}));
        Vector point;
        EXPECT_NE(twin->GetMenuPoint(point), 0);
        // The feet are at height 3, so q5r2 expects 4.75 and Vennik 5.
        EXPECT_NEAR(point.x, 3.0f + c.raise, kTolerance);
    }
    g_cQVCAnimScreen = saved;
    // The camera is a local of this test, so no pointer to it may stay behind.
    g_pHeightCamera = nullptr;
}

// The reticle's point: the head hook, else the root hook, else the middle of
// the body's box (a model with neither hook still has a point); none
// without a camera.
TEST_F(CreatureTest, TheReticlePointFallsBackToTheMiddleOfTheBody) {
    HeightCamera camera;
    const CQVCAnimScreen saved = g_cQVCAnimScreen;
    g_cQVCAnimScreen.GetScreenSize = [](int* width, int* height) {
        *width = 1;
        *height = 1;
    };
    // The hook lies at height 5 and the body at 3, so the height found tells which source was
    // used. A part with an unknown name counts as no hook, and without a camera the point keeps
    // the -1 it was given.
    struct Case {
        const char* hook;  // the body's one part, or none
        bool camera;
        int found;
        float x;  // the height the point is taken at
    } cases[] = {
        {"head_g", true, 1, 5.0f},   {"rootdummy", true, 1, 5.0f}, {nullptr, true, 1, 3.0f},
        {"other_g", true, 1, 3.0f},  {"head_g", false, 0, -1.0f},  {nullptr, false, 0, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook != nullptr ? c.hook : "no hook");
        g_pHeightCamera = c.camera ? &camera : nullptr;
        g_cQVCAnimScreen.GetCamera = []() -> COzmObject* { return g_pHeightCamera; };
        CQVSCreature* server = nullptr;
        ModelCreature* twin = TwinOfServerCreature(&server);
        delete twin->m_pAnimBase;
        PoseWrapper* wrapper = new PoseWrapper();
        twin->m_pAnimBase = wrapper;
        // Sets the base class's own model pointer, named in full, in addition to the overridden
        // GetModel, so code that reads the member directly finds the same model.
        wrapper->CQVCAnimBase::m_pModel = &wrapper->m_cModel;
        wrapper->m_cModel.SetPosition(Vector(0.0f, 0.0f, 3.0f));
        if (c.hook != nullptr)
            wrapper->m_cModel.m_mParts[c.hook] = Vector(0.0f, 0.0f, 5.0f);
        Vector point(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(twin->GetReticlePoint(point) != 0 ? 1 : 0, c.found);
        EXPECT_NEAR(point.x, c.x, kTolerance);
        // The model is a member of the wrapper and not a separate allocation, so the base must not
        // still point to it when the wrapper is taken down.
        wrapper->CQVCAnimBase::m_pModel = nullptr;
    }
    g_cQVCAnimScreen = saved;
    g_pHeightCamera = nullptr;
}

}  // namespace
}  // namespace twintest
