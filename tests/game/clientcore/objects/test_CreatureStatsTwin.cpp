/*
 * Checks how a client creature's level and armour class depend on its twin, the server creature
 * entered under the same id. The fixture starts a server with the client link installed and
 * supplies a level-balance table and a story global; Twin then builds a linked pair. The tests
 * change one input at a time, on the server creature, in the table or in the global, and ask the
 * client stats again. Class levels, ability scores and known powers are set on the client side,
 * while the multiplier set, spawn level, party and player flags are set on the server side.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVGlobalVariableTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CTwoDimArrays.h"
#include "ClientObjectServerLink.h"
#include "FolderServerTest.h"
#include "TwinWorld.h"
#include "TwoDAWriter.h"

namespace {

// Client creatures over a started server, linked the production way, with
// a level-balance row 1 of "LevelMult" 0.5 and the story global
// "G_PC_LEVEL" at 9.
class StatsTwinTest : public qeltest::FolderServerTest {
protected:
    // The world is made before the server starts, and TearDown ends them in the opposite order.
    // The table and the global are set only once the server is up.
    void SetUp() override {
        m_world = std::make_unique<twintest::TwinWorld>();
        ASSERT_NO_FATAL_FAILURE(StartServer(&InstallClientObjectServerLink));
        m_world->SetTable(&CTwoDimArrays::m_pAutoBalanceTable,
                          qeltest::NumberedTable({"ToHitMult", "LevelMult"}, {{"1", "0"}, {"1", "0.5"}}));
        m_nSavedColumn = CTwoDimArrays::COL2DA_AUTOBALANCE_LEVELMULT;
        // Index 1 is "LevelMult" in the two-column table above. The index is static and outlives
        // the test, so TearDown puts the saved value back.
        CTwoDimArrays::COL2DA_AUTOBALANCE_LEVELMULT = 1;
        CQVGlobalVariableTable& globals = App()->m_cGlobalVariableTable;
        ASSERT_TRUE(globals.Declare(CQelString("G_PC_LEVEL"), CQelString("Number")));
        ASSERT_TRUE(globals.SetValueNumber(CQelString("G_PC_LEVEL"), 9));
    }
    void TearDown() override {
        CTwoDimArrays::COL2DA_AUTOBALANCE_LEVELMULT = m_nSavedColumn;
        StopServer();
        m_world.reset();
    }

    // A server creature of multiplier set 1 and its twin at class level 3;
    // the server object table owns the server creature.
    CQVCCreature* Twin(CQVSCreature** server) {
        *server = new CQVSCreature();
        (*server)->m_nMultiplierSet = 1;
        (*server)->m_pStats->m_bIsPC = 0;
        CQVCCreature* twin = new CQVCCreature();
        // The shared id is what links the two: entered under the server creature's id, the client
        // creature finds it through GetServerCreature.
        m_world->Enter(twin, (*server)->m_idSelf);
        EXPECT_EQ(twin->GetServerCreature(), *server);
        twin->m_pStats->SetClassLevel(0, 3);
        return twin;
    }

    std::unique_ptr<twintest::TwinWorld> m_world;
    int32_t m_nSavedColumn = -1;
};

// Checks only that the link installed by StartServer has filled the function pointers; the tests
// below exercise what they return.
TEST_F(StatsTwinTest, ProductionStartInstallsTheTwinCalls) {
    const CQVCCreatureStatsServices& s = g_cQVCCreatureStatsServices;
    EXPECT_NE(s.GetTwinLevelBalance, nullptr);
    EXPECT_NE(s.GetTwinBodyUnarmoured, nullptr);
    EXPECT_NE(s.GetTwinTag, nullptr);
    EXPECT_NE(s.GetGlobalNumber, nullptr);
}

// The balanced level is the class sum plus the truncated product of player level and multiplier,
// less one. Each exemption is tried alone, with the previous flag put back first.
TEST_F(StatsTwinTest, AutoBalancedLevelReadsTheTwin) {
    CQVSCreature* server = nullptr;
    CQVCCreature* twin = Twin(&server);
    // No spawn level has been given yet, so the story global's 9 is the player level: 9 x 0.5 is
    // 4.5, cut to 4.
    EXPECT_EQ(twin->m_pStats->GetLevel(), 6) << "3 + trunc(9 x 0.5) - 1";
    // The plain class sum leaves the balance out, whatever the twin says.
    EXPECT_EQ(twin->m_pStats->GetClassLevelSum(), 3);
    server->m_nPCLevelAtSpawn = 4;
    EXPECT_EQ(twin->m_pStats->GetLevel(), 4) << "3 + trunc(4 x 0.5) - 1";
    server->m_nPCLevelAtSpawn = 0xFE;  // -2: counts as level 1
    // Level 1 x 0.5 truncates to 0, so the result is 3 + 0 - 1.
    EXPECT_EQ(twin->m_pStats->GetLevel(), 2);
    // Zero means no spawn level, so the global would count again and give 6. The 3 expected next
    // can therefore come only from the party flag.
    server->m_nPCLevelAtSpawn = 0;
    server->m_bPartyMember = 1;
    EXPECT_EQ(twin->m_pStats->GetLevel(), 3) << "a party member has the plain sum";
    server->m_bPartyMember = 0;
    server->m_pStats->m_bIsPC = 1;
    EXPECT_EQ(twin->m_pStats->GetLevel(), 3) << "so has a player character";
    server->m_pStats->m_bIsPC = 0;
    server->m_nMultiplierSet = 0;
    // Row 0 has a multiplier of 0, which the formula would turn into 3 + 0 - 1 = 2. Getting 3
    // shows that set 0 skips the balance altogether.
    EXPECT_EQ(twin->m_pStats->GetLevel(), 3) << "no level-balance row";

    // A candidate of character generation has no twin.
    CQVCCreature candidate;
    candidate.m_pStats->SetClassLevel(0, 3);
    EXPECT_EQ(candidate.m_pStats->GetLevel(), 3);
}

// The level is asked every frame, so its inputs are kept between calls:
// it still follows the story global, a level-balance table reloaded in
// place or replaced, and the row the twin names.
TEST_F(StatsTwinTest, AutoBalancedLevelFollowsTheGlobalAndTheTable) {
    CQVSCreature* server = nullptr;
    CQVCCreature* twin = Twin(&server);
    EXPECT_EQ(twin->m_pStats->GetLevel(), 6) << "3 + trunc(9 x 0.5) - 1";
    ASSERT_TRUE(App()->m_cGlobalVariableTable.SetValueNumber(CQelString("G_PC_LEVEL"), 5));
    EXPECT_EQ(twin->m_pStats->GetLevel(), 4) << "3 + trunc(5 x 0.5) - 1";
    C2DA* table = g_pRules->m_p2DArrays->m_pAutoBalanceTable;
    const std::string reloaded = qeltest::WriteTwoDAText(
        qeltest::NumberedTable({"ToHitMult", "LevelMult"}, {{"1", "0"}, {"1", "2"}, {"1", "1"}}));
    ASSERT_EQ(table->Load2DArrayFromMemory(reloaded.data(), static_cast<uint32_t>(reloaded.size())), 1);
    // The reload keeps the same table object, so a value remembered by the table's address alone
    // would be stale here.
    ASSERT_EQ(g_pRules->m_p2DArrays->m_pAutoBalanceTable, table);
    EXPECT_EQ(twin->m_pStats->GetLevel(), 12) << "3 + 5 x 2 - 1";
    server->m_nMultiplierSet = 2;
    EXPECT_EQ(twin->m_pStats->GetLevel(), 7) << "3 + 5 x 1 - 1";
    // Rows 0 and 1 now hold 0, so only a fresh read of row 2 can give 17; either of the others
    // would give 2.
    m_world->SetTable(&CTwoDimArrays::m_pAutoBalanceTable,
                      qeltest::NumberedTable({"ToHitMult", "LevelMult"}, {{"1", "0"}, {"1", "0"}, {"1", "3"}}));
    EXPECT_EQ(twin->m_pStats->GetLevel(), 17) << "3 + 5 x 3 - 1";
}

TEST_F(StatsTwinTest, WisdomArmourNeedsTheTwinUnarmoured) {
    CQVSCreature* server = nullptr;
    CQVCCreature* twin = Twin(&server);
    CQVCCreatureStats& stats = *twin->m_pStats;
    stats.m_nArmourClass = 12;
    // Index 4 is Wisdom. A score of 15 gives (15 - 10) / 2, cut to 2, which raises 12 to 14 once
    // the power is known.
    stats.m_nCurrentAbilityScore[4] = 15;
    EXPECT_EQ(stats.GetArmorClass(1), 12) << "power 179 unknown";
    // The fixture rules have no power table: the power is put in place.
    stats.m_lstKnownSpells[0].push_back(179);
    EXPECT_EQ(stats.GetArmorClass(1), 14) << "nothing worn: Wisdom +2";
    // With argument 0 the stored value comes back without the Wisdom bonus, although the power is
    // known.
    EXPECT_EQ(stats.GetArmorClass(0), 12);
    stats.m_nCurrentAbilityScore[4] = 9;
    EXPECT_EQ(stats.GetArmorClass(1), 12) << "a negative modifier is not added";

    CQVCCreature candidate;
    candidate.m_pStats->m_nArmourClass = 12;
    // The power is known here as well, so what holds the bonus back is the absence of a twin to
    // ask what is worn.
    candidate.m_pStats->m_lstKnownSpells[0].push_back(179);
    EXPECT_EQ(candidate.m_pStats->GetArmorClass(1), 12) << "no twin: the stored armour class";
}

}  // namespace
