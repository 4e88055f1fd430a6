/*
 * Checks the client party with twin creatures, each a server object paired with a client object:
 * who holds which slot, who leads, the ring of trail points the followers walk, and a frame's
 * scripts and screen effects. PartyTest starts a server, swaps in a virtual machine that records
 * scripts, and drives a TestParty whose overrides answer from fields and note the calls made.
 * TrailTest adds one leader and feeds points through ProcessPoint. Creatures enter the world
 * before their client ids join the party, and slot 0 is the leader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCObjectServices.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSCreatureStats.h"
#include "CVirtualMachine.h"
#include "ClientObjectServerLink.h"
#include "CreatureSandbox.h"
#include "FolderServerTest.h"
#include "TwinWorld.h"

namespace twintest {
namespace {

// The id of an empty slot: GetCharacter answers it past the last member, and AddCharacter and
// GetIndex refuse it with -1.
const uint64_t kPartyNone = 0x7F000000;

// A party whose walk tests, "Ranges" cells, dialog state and video effects
// are the test's.
class TestParty : public CQVParty {
public:
    // Answers 1, a clear line, unless m_fnWalk is set. The blocker is reset first, so a test
    // function that only returns a negative number reports a wall, and one that wants a creature
    // in the way must write its id.
    int TestWalkLine(const Vector& from, const Vector& to, uint64_t* blocker) override {
        ++m_nWalkTests;
        *blocker = kPartyNone;
        return m_fnWalk ? m_fnWalk(from, to, blocker) : 1;
    }
    // The key is the row number joined straight to the column name, as in 11PrimaryRange. A cell
    // absent from the map reads as 0 and still reports success.
    int ReadRange(int row, const char* column, float* out) override {
        auto found = m_mRanges.find(std::to_string(row) + column);
        *out = found != m_mRanges.end() ? found->second : 0.0f;
        return 1;
    }
    int GetDialogState() override { return m_nDialog; }
    int GetVideoEffectType() override { return m_nEffect; }
    // Enabling and disabling also change m_nEffect, so what one Update leaves on is what the next
    // GetVideoEffectType answers. -2 stands for no effect.
    void EnableVideoEffect(int effect) override {
        m_nEffect = effect;
        m_vEffects.push_back(effect);
    }
    void DisableVideoEffect() override {
        m_nEffect = -2;
        m_vEffects.push_back(-2);
    }
    int IsSpeedBlurEnabled() override { return m_bSpeedBlur; }
    int GetFuryVideoEffect(CQVSCreature*) override { return 8; }
    void SendLeaderJoined() override { ++m_nLeaderJoined; }
    void UpdateClientRoom(const Vector& position) override { m_vRooms.push_back(position); }
    void SetClientCombatMode(int on) override { m_vCombatModes.push_back(on); }
    void ShowCombatMessage(uint64_t code) override { m_vMessages.push_back(code); }

    std::function<int(const Vector&, const Vector&, uint64_t*)> m_fnWalk;
    std::map<std::string, float> m_mRanges;
    int m_nWalkTests = 0;
    int m_nDialog = 0;
    int m_nEffect = -2;
    int m_bSpeedBlur = 0;
    int m_nLeaderJoined = 0;
    std::vector<int> m_vEffects;
    std::vector<Vector> m_vRooms;
    std::vector<int> m_vCombatModes;
    std::vector<uint64_t> m_vMessages;
};

// The two halves of one creature. The party is addressed with the client id, but scripts run with
// the server half's m_idSelf as caller, and ranges and actions are read from the server half.
struct Member {
    CQVSCreature* server;
    CQVCCreature* client;
    uint64_t id;  // client id
};

class PartyTest : public qeltest::FolderServerTest {
protected:
    // The world has to exist before any creature enters it. The global machine is saved after the
    // server has started, and TearDown puts that one back.
    void SetUp() override {
        m_world = std::make_unique<TwinWorld>();
        ASSERT_NO_FATAL_FAILURE(StartServer(&InstallClientObjectServerLink));
        m_pSavedMachine = g_pVirtualMachine;
        g_pVirtualMachine = &m_machine;
        // Leader and follower rows differ, and so do their two columns, so a wrong cell shows.
        // Rows 14 and 15 hold the 4 and 8 that the follow range test expects.
        m_party.m_mRanges = {{"11PrimaryRange", 11.5f}, {"11SecondaryRange", 11.25f},
                             {"12PrimaryRange", 12.5f}, {"12SecondaryRange", 12.25f},
                             {"14PrimaryRange", 4.0f},  {"15PrimaryRange", 8.0f},
                             {"16PrimaryRange", 10.0f}, {"16SecondaryRange", 3.0f}};
    }
    void TearDown() override {
        g_pVirtualMachine = m_pSavedMachine;
        StopServer();
        m_world.reset();
    }

    // Pairs the two halves through Enter but does not join them to the party. The player-character
    // flag starts at 0, so SetLeader(-3) can find only a member that a test flags later.
    Member NewMember() {
        CQVSCreature* server = new CQVSCreature();
        server->m_pStats->m_bIsPC = 0;
        CQVCCreature* client = new CQVCCreature();
        m_world->Enter(client, server->m_idSelf);
        return {server, client, client->m_idSelf};
    }
    // Three members added in order: [A, B, C].
    void AddThree() {
        for (int i = 0; i < 3; ++i) {
            m_m[i] = NewMember();
            ASSERT_EQ(m_party.AddCharacter(m_m[i].id), i);
        }
    }
    std::vector<std::string> Scripts() const {
        std::vector<std::string> names;
        for (const auto& run : m_machine.m_lRuns) {
            names.push_back(run.name);
        }
        return names;
    }

    std::unique_ptr<TwinWorld> m_world;
    qeltest::RecordingVirtualMachine m_machine;
    CVirtualMachine* m_pSavedMachine = nullptr;
    TestParty m_party;
    Member m_m[4] = {};
};

// ---- Membership and leadership ---------------------------------------------------

TEST_F(PartyTest, MembersTakeFreeSlotsWithTheirPerceptionRangesAndAFourthIsRefused) {
    AddThree();
    EXPECT_EQ(m_party.GetNumMembers(), 3);
    EXPECT_EQ(m_party.AddCharacter(m_m[1].id), 1) << "a member keeps its slot";
    Member d = NewMember();
    EXPECT_EQ(m_party.AddCharacter(d.id), -1);
    EXPECT_EQ(m_party.GetNumMembers(), 3);
    EXPECT_EQ(m_party.GetIndex(d.id), -1);
    EXPECT_EQ(m_party.AddCharacter(kPartyNone), -1);
    EXPECT_EQ(m_party.GetIndex(kPartyNone), -1);
    // Row 12 for the leader, row 11 and a follow-the-leader action for a
    // follower.
    EXPECT_FLOAT_EQ(m_m[0].server->m_fSpotRange, 12.5f);
    EXPECT_FLOAT_EQ(m_m[0].server->m_fListenRange, 12.25f);
    EXPECT_FLOAT_EQ(m_m[2].server->m_fSpotRange, 11.5f);
    EXPECT_FLOAT_EQ(m_m[2].server->m_fListenRange, 11.25f);
    EXPECT_FALSE(m_m[0].server->HasAction(61));
    EXPECT_TRUE(m_m[1].server->HasAction(61));
    EXPECT_EQ(m_party.m_nLeaderJoined, 1) << "the server hears of the leader's screens once";
    EXPECT_EQ(m_party.GetPlayerCharacter(), m_m[0].client);
    // Removing slot 0 moves the later ids down.
    EXPECT_EQ(m_party.RemoveCharacter(0), m_m[0].client);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[1].id);
    EXPECT_EQ(m_party.GetCharacter(1), m_m[2].id);
    EXPECT_EQ(m_party.GetCharacter(2), kPartyNone);
    EXPECT_EQ(m_party.RemoveCharacterById(d.id), 0);
    m_party.ClearParty();
    EXPECT_EQ(m_party.GetNumMembers(), 0);
    EXPECT_EQ(m_party.GetCharacter(0), kPartyNone);
}

// SetLeader(n) moves slot n to the front and shifts the slots before it back by one. Here [A, B,
// C] with 2 gives [C, A, B]; -3 finds B flagged in slot 2 and gives [B, C, A]; -2 takes slot 1 and
// puts C in front again; 3 changes nothing.
TEST_F(PartyTest, SetLeaderRotatesIdsRunsTheScriptAndHandsOverTheVisibleList) {
    AddThree();
    m_m[0].server->m_lstVisibleList.Add(new CQVVisibilityNode(0x1234, 3));
    m_party.SetLeader(0);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[0].id);
    EXPECT_TRUE(Scripts().empty());

    m_party.SetLeader(2);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[2].id);
    EXPECT_EQ(m_party.GetCharacter(1), m_m[0].id);
    EXPECT_EQ(m_party.GetCharacter(2), m_m[1].id);
    ASSERT_EQ(Scripts(), std::vector<std::string>{"k_hen_leadchng"});
    EXPECT_EQ(m_machine.m_lRuns[0].caller, m_m[2].server->m_idSelf);
    for (const CQVPartyMemberData& m : m_party.m_aMembers) {
        EXPECT_EQ(m.m_bLeaderChanged, 1);
    }
    EXPECT_FLOAT_EQ(m_m[2].server->m_fSpotRange, 12.5f);
    EXPECT_FLOAT_EQ(m_m[0].server->m_fSpotRange, 11.5f);
    EXPECT_NE(m_m[2].server->GetVisibleListElement(0x1234), nullptr) << "the new leader sees what the old one saw";

    // -3 picks the member flagged as the player character; -2 is slot 1.
    m_m[1].server->m_pStats->m_bIsPC = 1;
    m_party.SetLeader(-3);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[1].id);
    m_party.SetLeader(-2);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[2].id);
    m_party.SetLeader(3);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[2].id) << "outside the members";
}

TEST_F(PartyTest, ANewLeaderTakesTheClientsRoomAndCombatModeWithItsCombatMessage) {
    // The client's combat mode follows the new leader's combat-mode bit, and
    // its combat message shows only while that bit is set (its combat state
    // does not count).
    const struct {
        int modeBit;
        int combatState;
        uint64_t message;
        std::vector<uint64_t> shown;
    } cases[] = {{1, 0, 4242, {4242}},
                 {0, 1, 4242, {}},
                 {1, 1, CQVPartyMemberData::kNoCombatMessage, {}},
                 {0, 0, 4242, {}}};
    // The rows part the bit from the combat state: bit 1 with state 0 shows 4242, bit 0 with state
    // 1 shows nothing. A fresh pair joins each time, so no role or flag carries over.
    for (const auto& c : cases) {
        m_party.ClearParty();
        m_m[0] = NewMember();
        m_m[1] = NewMember();
        ASSERT_EQ(m_party.AddCharacter(m_m[0].id), 0);
        ASSERT_EQ(m_party.AddCharacter(m_m[1].id), 1);
        m_m[1].client->m_vPosition = Vector(7.0f, 8.0f, 0.5f);
        m_m[1].client->m_nFlags = static_cast<uint8_t>((m_m[1].client->m_nFlags & ~1u) | c.modeBit);
        m_m[1].client->m_bCombatState = c.combatState;
        // The message belongs to slot 0, whoever leads.
        m_party.m_aMembers[0].m_nCombatMessage = c.message;
        // Drops whatever the joins recorded, so that the checks below see the calls of SetLeader
        // alone.
        m_party.m_vRooms.clear();
        m_party.m_vCombatModes.clear();
        m_party.m_vMessages.clear();
        m_party.SetLeader(1);
        ASSERT_EQ(m_party.GetCharacter(0), m_m[1].id);
        ASSERT_EQ(m_party.m_vRooms.size(), 1u) << c.modeBit << c.combatState;
        EXPECT_EQ(m_party.m_vRooms[0], Vector(7.0f, 8.0f, 0.5f));
        EXPECT_EQ(m_party.m_vCombatModes, std::vector<int>{c.modeBit}) << c.modeBit << c.combatState;
        EXPECT_EQ(m_party.m_vMessages, c.shown) << c.modeBit << c.combatState << " " << c.message;
    }
}

TEST_F(PartyTest, TwoMembersSwapAndOneMemberCannotLead) {
    m_m[0] = NewMember();
    m_m[1] = NewMember();
    ASSERT_EQ(m_party.AddCharacter(m_m[0].id), 0);
    // Slot 1 is still empty, so nothing moves. Once a second member has joined, the same call
    // rotates two slots, which is a swap.
    m_party.SetLeader(1);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[0].id) << "one member";
    ASSERT_EQ(m_party.AddCharacter(m_m[1].id), 1);
    m_party.SetLeader(1);
    EXPECT_EQ(m_party.GetCharacter(0), m_m[1].id);
    EXPECT_EQ(m_party.GetCharacter(1), m_m[0].id);
}

// Slot 0 stands on the given point, while a slot past the last gives the zero vector. For slot 1,
// facing +y adds the offset unturned: 10 + 1.5 and 20 - 0.7. Facing -x turns it to (0.7, 1.5),
// hence 10.7 and 21.5.
TEST_F(PartyTest, FormationPositionTurnsTheSlotOffsetWithTheFacing) {
    const Vector at(10.0f, 20.0f, 0.0f);
    EXPECT_EQ(m_party.GetWorldFormationPosition(at, Vector(1.0f, 0.0f, 0.0f), 0), at);
    EXPECT_EQ(m_party.GetWorldFormationPosition(at, Vector(1.0f, 0.0f, 0.0f), 3), Vector(0.0f, 0.0f, 0.0f));
    // Facing +y keeps the offset (1.5, -0.7); facing -x turns it a quarter.
    Vector p = m_party.GetWorldFormationPosition(at, Vector(0.0f, 1.0f, 0.0f), 1);
    EXPECT_NEAR(p.x, 11.5f, 1e-4f);
    EXPECT_NEAR(p.y, 19.3f, 1e-4f);
    p = m_party.GetWorldFormationPosition(at, Vector(-1.0f, 0.0f, 0.0f), 1);
    EXPECT_NEAR(p.x, 10.7f, 1e-4f);
    EXPECT_NEAR(p.y, 21.5f, 1e-4f);
}

TEST_F(PartyTest, FollowRangeComesFromTheFollowState) {
    // FollowMode is a global, so its value is put back for later tests; the checks in the loop are
    // EXPECT, which does not return early. Mode 2 answers 5, a number none of the fixture's cells
    // holds, so it is not a bare table read.
    const int saved = FollowMode;
    const struct {
        int mode;
        float range;
    } cases[] = {{0, 4.0f}, {1, 8.0f}, {2, 5.0f}};
    for (const auto& c : cases) {
        FollowMode = c.mode;
        EXPECT_FLOAT_EQ(m_party.GetFollowRange(), c.range) << c.mode;
    }
    FollowMode = saved;
}

// ---- The trail ------------------------------------------------------------------------

class TrailTest : public PartyTest {
protected:
    void SetUp() override {
        PartyTest::SetUp();
        m_m[0] = NewMember();
        ASSERT_EQ(m_party.AddCharacter(m_m[0].id), 0);
        // Away from every point the tests step to.
        m_party.Reset(Vector(0.0f, -5.0f, 0.0f), 0.0f, 0);
    }
    CQVPartyFollowDataArray& Trail() { return m_party.m_cFollowData; }
    void Step(float x, float y) { Trail().ProcessPoint(Vector(x, y, 0.0f), 0.0f, 0.0f); }
};

TEST_F(TrailTest, ShortStepsAreNotRecordedAndTheRingWraps) {
    Step(0.0f, 0.0f);
    ASSERT_EQ(Trail().m_nCount, 1);
    Step(0.0f, 0.4f);
    EXPECT_EQ(Trail().m_nCount, 1) << "0.4 units";
    Step(0.0f, 1.0f);
    EXPECT_EQ(Trail().m_nCount, 2) << "0.6 units";
    EXPECT_EQ(Trail().m_vPoints[Trail().m_nNewest], Vector(0.0f, 1.0f, 0.0f));
    // Records 0 and 1 hold y 0 and 1; 103 more steps wrap the ring.
    for (int i = 2; i < 105; ++i) {
        Step(0.0f, static_cast<float>(i));
    }
    // 105 records went into a ring of 100: the count stays at 100, the newest sits in slot 4 and
    // the next write goes to slot 5. Until then slot 5 still holds y = 5.
    EXPECT_EQ(Trail().m_nCount, 100);
    EXPECT_EQ(Trail().WriteIndex(), 5);
    EXPECT_EQ(Trail().m_vPoints[Trail().m_nNewest], Vector(0.0f, 104.0f, 0.0f));
    EXPECT_EQ(Trail().m_vPoints[Trail().WriteIndex()], Vector(0.0f, 5.0f, 0.0f)) << "the oldest kept";
    // Without a leader's server creature nothing is recorded.
    m_party.ClearParty();
    Step(0.0f, 200.0f);
    EXPECT_EQ(Trail().m_vPoints[Trail().m_nNewest], Vector(0.0f, 104.0f, 0.0f));
}

TEST_F(TrailTest, ABlockedStepInsertsTheLastGoodPoint) {
    Step(0.0f, 0.0f);
    Step(0.0f, 1.0f);
    Step(0.0f, 1.3f);  // not recorded, but the last good point
    // -1 blocks every line, so the trail has to reach (1, 2) by way of the last point walked. The
    // slots end as (0, 0), (0, 1), (0, 1.3), (1, 2), while the count says 3.
    m_party.m_fnWalk = [](const Vector&, const Vector&, uint64_t*) { return -1; };
    Step(1.0f, 2.0f);
    ASSERT_EQ(Trail().m_nCount, 3) << "the inserted point is not counted";
    const int newest = Trail().m_nNewest;
    EXPECT_EQ(Trail().m_vPoints[newest], Vector(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(Trail().m_vPoints[CServerFollowTrail::Prev(newest)], Vector(0.0f, 1.3f, 0.0f));
    // A party member in the way does not count as blocking.
    const uint64_t follower = m_m[0].server->m_idSelf;
    m_party.m_fnWalk = [follower](const Vector&, const Vector&, uint64_t* blocker) {
        *blocker = follower;
        return -3;
    };
    // One slot further means that only the new point was written; an inserted point would have
    // moved the index by two.
    const int before = Trail().WriteIndex();
    Step(1.0f, 3.0f);
    EXPECT_EQ(Trail().WriteIndex(), CServerFollowTrail::Next(before));
}

TEST_F(TrailTest, PointBackFromStartWalksBackAlongTheTrail) {
    Vector point(9.0f, 9.0f, 9.0f);
    int index = 7;
    Step(0.0f, 0.0f);
    Step(0.0f, 2.0f);
    EXPECT_EQ(m_party.GetPointBackFromStart(1.0f, point, index, 0), 0) << "two points";
    EXPECT_EQ(point, Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(index, 0);
    Step(0.0f, 4.0f);
    Step(3.0f, 4.0f);
    // Measured back from the newest point: 3 units from (3, 4) to (0, 4), then 1 more down to (0,
    // 3). The index is the record just passed, (0, 4), on the leader's side of the result.
    ASSERT_EQ(m_party.GetPointBackFromStart(4.0f, point, index, 0), 1);
    EXPECT_NEAR(point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(point.y, 3.0f, 1e-5f);
    EXPECT_EQ(index, CServerFollowTrail::Prev(Trail().m_nNewest));
    EXPECT_EQ(m_party.GetPointBackFromStart(50.0f, point, index, 0), 0) << "beyond the trail";
    EXPECT_EQ(point, Vector(0.0f, 0.0f, 0.0f));
    // A follower's walk stops at its target record; a -1 index is taken as 0.
    m_party.m_aMembers[1].m_nTrailIndex = -1;
    // For a follower's slot, reaching its record counts as success. Record 0 lies at the origin,
    // so the point looks like the zeroed one of a failure and the return value tells them apart.
    EXPECT_EQ(m_party.GetPointBackFromStart(50.0f, point, index, 1), 1);
    EXPECT_EQ(point, Trail().m_vPoints[0]);
}

// The return value is the distance left over. Going 3 from (0, 0) ends at (0, 3) with index 2, the
// record ahead, and nothing left; going 10 uses the 4 units to the target and returns 6.
TEST_F(TrailTest, AdvancingAlongTheTrailStopsAtTheTarget) {
    Step(0.0f, 0.0f);
    Step(0.0f, 2.0f);
    Step(0.0f, 4.0f);
    Vector out;
    int index = -1;
    const Vector target(0.0f, 4.0f, 0.0f);
    EXPECT_NEAR(m_party.AdvancePointOnPath(3.0f, 1, Vector(0.0f, 0.0f, 0.0f), 0, target, 2, out, index), 0.0f, 1e-5f);
    EXPECT_NEAR(out.y, 3.0f, 1e-5f);
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(m_party.AdvancePointOnPath(10.0f, 1, Vector(0.0f, 0.0f, 0.0f), 0, target, 2, out, index), 6.0f, 1e-5f);
    EXPECT_EQ(out, target);
    EXPECT_EQ(index, 2);
}

// No step has been taken here, so a position is valid by the ring's size of 100 and not by how
// many points are recorded.
TEST_F(TrailTest, PathDataRefusesPositionsOutsideTheRing) {
    EXPECT_NE(Trail().GetPathData(0), nullptr);
    EXPECT_NE(Trail().GetPathData(99), nullptr);
    EXPECT_EQ(Trail().GetPathData(100), nullptr);
    EXPECT_EQ(Trail().GetPathData(-1), nullptr);
}

TEST_F(TrailTest, FollowStatesWaitAndTheFormationMirrorsOnATurnBack) {
    const int from[] = {-1, 0, 1, 2, 3, 4, 5, 10};
    const int to[] = {-1, 0, 6, 9, 7, 8, 5, 10};
    for (int i = 0; i < 8; ++i) {
        m_party.m_aMembers[1].m_nFollowState = from[i];
        m_party.FollowStateChanged();
        EXPECT_EQ(m_party.m_aMembers[1].m_nFollowState, to[i]) << from[i];
    }
    // The leader walks +y; the closest follower heads the same way.
    Step(0.0f, 0.0f);
    Step(0.0f, 1.0f);
    Step(0.0f, 2.0f);
    m_party.m_aMembers[2].m_vFacing = Vector(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_party.TestAndResetPath(), 0);
    // The trail runs along +y, so a follower facing -y is being walked back towards. The x offsets
    // then change sign: slot 1 goes from 1.5 to -1.5, on the other side of the leader.
    m_party.m_aMembers[2].m_vFacing = Vector(0.0f, -1.0f, 0.0f);
    EXPECT_EQ(m_party.TestAndResetPath(), 1);
    EXPECT_FLOAT_EQ(m_party.m_aMembers[1].m_vFormationOffset.x, -1.5f);
    EXPECT_FLOAT_EQ(m_party.m_aMembers[2].m_vFormationOffset.x, 1.5f);
}

TEST_F(TrailTest, SmoothingResamplesAClearTrailIntoUnitSteps) {
    // A zigzag from (0,0) to (0,8) with the followers at record 0.
    const float xs[] = {0.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 0.0f};
    for (int i = 0; i < 8; ++i) {
        Step(xs[i], static_cast<float>(i) * 8.0f / 7.0f);
    }
    m_party.m_aMembers[1].m_nTrailIndex = 0;
    m_party.m_aMembers[2].m_nTrailIndex = 0;
    const Vector end = Trail().m_vPoints[Trail().m_nNewest];
    // No walk function is set, so every line is clear and the two ends join directly. The 8 units
    // are cut into eight points at y 0 to 7, and the end makes nine, so the next write is slot 9.
    m_party.SmoothFollowPath();
    // Golden: (0, 0), (0, 1) ... (0, 7), then the corner (0, 8).
    ASSERT_EQ(Trail().WriteIndex(), 9);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(Trail().m_vPoints[i].x, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(Trail().m_vPoints[i].y, static_cast<float>(i), 1e-5f) << i;
    }
    EXPECT_EQ(Trail().m_vPoints[8], end);
    EXPECT_NEAR(Trail().m_fFacing[3], 0.0f, 1e-4f) << "the step's yaw";
}

TEST_F(TrailTest, SmoothingKeepsACornerRoundAWall) {
    // An L: up the y axis, then along x; the straight line from the start
    // to the end of the x leg is walled.
    const Vector pts[] = {{0, 0, 0}, {0, 2, 0}, {0, 4, 0}, {2, 4, 0}, {4, 4, 0}};
    for (const Vector& p : pts) {
        Step(p.x, p.y);
    }
    m_party.m_aMembers[1].m_nTrailIndex = 0;
    m_party.m_aMembers[2].m_nTrailIndex = 0;
    // Lines along one leg are clear. (0, 0) to (4, 4) ends at x 4 and starts at y 0, so it is
    // blocked; (0, 0) to (0, 4) and (0, 4) to (4, 4) both pass.
    m_party.m_fnWalk = [](const Vector& from, const Vector& to, uint64_t*) {
        // Blocked when the segment cuts the corner region x > 0.5, y < 3.5.
        const bool cuts = (to.x > 0.5f && from.y < 3.5f) || (from.x > 0.5f && to.y < 3.5f);
        return cuts ? -1 : 1;
    };
    m_party.SmoothFollowPath();
    bool corner = false;
    // The short trail has not wrapped, so the slots up to the write index are in walking order and
    // neighbours can be compared. A gap may be shorter than a unit, but not longer.
    for (int i = 0; i < Trail().WriteIndex(); ++i) {
        const Vector& p = Trail().m_vPoints[i];
        corner = corner || (std::fabs(p.x) < 1e-5f && std::fabs(p.y - 4.0f) < 1e-5f);
        if (i > 0) {
            const Vector d = p - Trail().m_vPoints[i - 1];
            EXPECT_LE(d.x * d.x + d.y * d.y, 1.0f + 1e-4f) << i;
        }
    }
    EXPECT_TRUE(corner) << "the trail still bends at (0, 4)";
    EXPECT_EQ(Trail().m_vPoints[Trail().m_nNewest], Vector(4.0f, 4.0f, 0.0f));
}

// ---- Frame: scripts and screen effects -----------------------------------------------

TEST_F(PartyTest, DistanceScriptsRunOncePerCrossingAndRetreatWaitsForItsTime) {
    m_m[0] = NewMember();
    m_m[1] = NewMember();
    ASSERT_EQ(m_party.AddCharacter(m_m[0].id), 0);
    ASSERT_EQ(m_party.AddCharacter(m_m[1].id), 1);
    // The follow info remembers whether the follower is within range. It starts inside, so the
    // first frame at 5.1 is already a crossing.
    m_m[1].server->m_pPartyFollowInfo = new CQVSCreaturePartyFollowInfo();
    m_m[1].server->m_pPartyFollowInfo->m_bInSafetyRange = 1;
    m_m[0].client->m_vPosition = Vector(0.0f, 0.0f, 0.0f);
    struct Frame {
        float x;
        float dt;
        std::vector<std::string> scripts;
    } frames[] = {
        {5.1f, 0.5f, {"k_hen_exit5m"}},
        {6.0f, 0.5f, {}},
        {4.0f, 0.5f, {"k_hen_enter5m"}},
        {3.0f, 0.5f, {}},
        {11.0f, 0.5f, {"k_hen_exit5m"}},  // 2.5 s: too early to retreat
        {11.0f, 0.5f, {"k_hen_retreat"}},
        {11.0f, 2.0f, {}},
        {11.0f, 1.0f, {"k_hen_retreat"}},
    };
    // Time adds up over the frames: five of 0.5 make 2.5, and the sixth reaches 3, when the
    // retreat script runs. The count then starts again, so 2 seconds are too few and 1 more brings
    // the next retreat. Staying on one side, as at 6 or 3, runs nothing.
    for (const Frame& f : frames) {
        m_machine.m_lRuns.clear();
        m_m[1].client->m_vPosition = Vector(f.x, 0.0f, 0.0f);
        m_party.Update(f.dt);
        EXPECT_EQ(Scripts(), f.scripts) << f.x;
        for (const auto& run : m_machine.m_lRuns) {
            EXPECT_EQ(run.caller, m_m[1].server->m_idSelf);
        }
    }
}

TEST_F(PartyTest, PsiSightAndFuryTurnOnScreenEffectsAndSpeedBlurComesFirst) {
    m_m[0] = NewMember();
    ASSERT_EQ(m_party.AddCharacter(m_m[0].id), 0);
    CGameEffect* sight = new CGameEffect();
    sight->m_nType = 114;
    CGameEffect* fury = new CGameEffect();
    fury->m_nType = 111;
    auto& effects = m_m[0].server->m_appliedEffects;
    struct Case {
        std::vector<CGameEffect*> applied;
        int blur;
        int dialog;
        int before;
        int after;
    } cases[] = {
        {{sight}, 0, 0, -2, 4},    {{sight, fury}, 1, 0, -2, 4}, {{fury}, 1, 0, 4, -2}, {{fury}, 0, 0, -2, 8},
        {{}, 0, 0, 8, -2},         {{}, 0, 0, 3, 3},             {{sight}, 0, 1, 7, -2},
    };
    // Sight gives 4 even with fury and blur present. Fury alone gives 8, but with blur on it gives
    // nothing and the earlier 4 goes off. With no effect applied, 8 is switched off while 3 is
    // left alone; in a dialog sight is not shown and 7 goes off.
    for (const Case& c : cases) {
        for (CGameEffect* e : c.applied) {
            effects.Add(e);
        }
        m_party.m_bSpeedBlur = c.blur;
        m_party.m_nDialog = c.dialog;
        m_party.m_nEffect = c.before;
        m_party.Update(0.0f);
        EXPECT_EQ(m_party.m_nEffect, c.after) << c.applied.size() << " " << c.blur << " " << c.before;
        // Empties the list but leaves the effects alive: the same two pointers go into later
        // cases, and the test deletes them itself once the list no longer holds them.
        effects.SetSize(0);
    }
    delete sight;
    delete fury;
}

}  // namespace
}  // namespace twintest
