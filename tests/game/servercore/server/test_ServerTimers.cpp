/*
 * Moves a fake clock by hand and checks two timers: the autosave interval, and the wait after
 * which a downed party member is revived. The clock sNow counts microseconds, so 100000 is one 100
 * ms frame. For the party tests, SetUp builds a small area and replaces the game services with
 * lambdas that read and write a DefeatWorld through gWorld. A test changes that world, advances
 * the clock, calls TempDeathUpdate and then reads back who was revived or moved.
 */
#include <map>

#include "CFactionManager.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

TEST_F(ServerTest, AutosaveTimerFiresAt900001Milliseconds) {
    CServerQelAppInternal* internal = Internal();
    EXPECT_EQ(internal->UpdateAutoSaveTimer(), 0) << "the first call counts nothing";
    sNow += 900000ull * 1000;
    // The limit must be exceeded, not just reached: at exactly 900000 ms the answer is still 0,
    // and one more millisecond turns it to 1.
    EXPECT_EQ(internal->UpdateAutoSaveTimer(), 0);
    sNow += 1000;
    EXPECT_EQ(internal->UpdateAutoSaveTimer(), 1);
    sNow += 1000;
    EXPECT_EQ(internal->UpdateAutoSaveTimer(), 1) << "stays elapsed until a save clears it";
    // The accumulated time is back at 0 although the timer still reports elapsed, so the two are
    // kept separately.
    EXPECT_EQ(internal->m_nAutoSaveAccumulated, 0u);
}

// The party-defeat check against a party of `members` creatures (the first
// one down) in one area with one stranger.
struct DefeatWorld {
    // This map and the next are keyed by creature address, so their entries mean something only
    // for the server that SetUp has just built.
    std::map<CQVSCreature*, int> hitPoints;
    std::map<CQVSCreature*, int> inParty;
    std::vector<CQVSCreature*> party;
    CQVSCreature* stranger = nullptr;
    int strangerSees = 0;
    int reputation = 50;
    int modalPanels = 0;
    int deathSequences = 0;
    std::vector<uint64_t> resurrected;
    std::vector<std::pair<uint64_t, Vector>> moves;
    uint64_t areaId = 0;
};
// The service lambdas capture nothing, and FakeFactions holds no state, so both reach the current
// test's world through this pointer. It has to be set before either is called.
DefeatWorld* gWorld = nullptr;

class FakeFactions : public CFactionManager {
public:
    // Gives the same reputation for any pair of ids, so one number decides whether the stranger
    // counts as hostile.
    int GetReputation(uint64_t, uint64_t) override { return gWorld->reputation; }
};

class PartyDefeatTest : public ServerTest {
protected:
    void SetUp() override {
        // One test calls SetUp again for each row, so the moves, revivals and creature pointers of
        // the row before must go first.
        world = DefeatWorld{};
        ServerTest::SetUp();
        gWorld = &world;
        CServerQelAppInternal* internal = Internal();
        delete internal->m_pFactionManager;
        internal->m_pFactionManager = new FakeFactions();
        CQVSArea* area = new CQVSArea();
        internal->m_pGameObjectArray->AddInternalObject(world.areaId, area, 0);
        // 100 and 101 form the party and 102 is the stranger. They stand one unit apart along x,
        // at 0, 1 and 2, so by default nobody is far away.
        for (uint64_t id : {100u, 101u, 102u}) {
            CQVSCreature* creature = new CQVSCreature(id);
            creature->m_vPosition = Vector(static_cast<float>(id - 100), 0.0f, 0.0f);
            internal->m_pGameObjectArray->AddObjectAtPos(id, creature);
            area->m_aGameObjects.Add(id);
            world.hitPoints[creature] = 10;
            world.inParty[creature] = id != 102;
            if (id == 102) {
                world.stranger = creature;
            } else {
                world.party.push_back(creature);
            }
        }
        world.hitPoints[world.party[0]] = 0;
        CServerQelAppServices& s = g_cServerQelAppServices;
        s.GetModalPanelCount = [] { return gWorld->modalPanels; };
        s.RunDeathSequence = [] { ++gWorld->deathSequences; };
        s.GetPartySlotCount = [] { return static_cast<int>(gWorld->party.size()); };
        s.GetPartySlot = [](int i, CServerPartySlot* out) {
            out->m_bHasClientCreature = 1;
            out->m_pServerCreature = gWorld->party[i];
            // The creatures all stand at y 0, so a y of 1 in a recorded move shows that the target
            // came from the party slot.
            out->m_vPartyPosition = Vector(0.0f, 1.0f, 0.0f);
            return 1;
        };
        s.GetIsInParty = [](CQVSCreature* c) { return gWorld->inParty[c]; };
        s.GetCurrentHitPoints = [](CQVSCreature* c) { return gWorld->hitPoints[c]; };
        s.IsPartyVisible = [](CQVSCreature* c) { return c == gWorld->stranger ? gWorld->strangerSees : 0; };
        s.GetAreaId = [](CQVSObject*) { return gWorld->areaId; };
        s.SetPosition = [](CQVSObject* o, const Vector& p, int, int, int) {
            gWorld->moves.push_back({o->m_idSelf, p});
        };
        s.Resurrect = [](CQVSCreature* c) {
            gWorld->resurrected.push_back(c->m_idSelf);
            // One hit point is above zero, so the creature no longer counts as down after it is
            // revived.
            gWorld->hitPoints[c] = 1;
        };
    }
    void TearDown() override {
        ServerTest::TearDown();
        // Cleared last, so that a service called while the server is being torn down still finds
        // its world.
        gWorld = nullptr;
    }
    // Runs 100 ms frames until someone is revived; the time of revival in ms.
    int RunUntilRevived(int strangerSeesUntil, int modalUntil) {
        for (int ms = 100; ms <= 20000; ms += 100) {
            // The conditions are set before the update, so a limit of 3000 still holds in the
            // frame at 3000 ms and is gone at 3100.
            world.strangerSees = ms <= strangerSeesUntil;
            world.modalPanels = ms <= modalUntil;
            sNow += 100000;
            Internal()->TempDeathUpdate();
            if (!world.resurrected.empty()) {
                return ms;
            }
        }
        // Nobody was revived within 20000 ms; no expected time is negative, so the caller's
        // comparison fails.
        return -1;
    }

    DefeatWorld world;
};

TEST_F(PartyDefeatTest, ADownedMemberIsRevivedOnce5000MsPassWithNoHostileSeeingTheParty) {
    struct Case {
        const char* what;
        int reputation;
        int strangerInParty;
        int seesUntil;
        int modalUntil;
        int revivedAt;
    };
    // The wait must exceed 5000 ms, and with 100 ms frames that first happens at 5100. When the
    // last sighting at 2200 restarts it, 7200 is exactly 5000 and still too early, so revival
    // comes at 7300. Reputation 10 is hostile and 11 is not, and a hostile delays revival only if
    // it sees the party and is not a member of it.
    const Case cases[] = {
        {"nobody hostile", 50, 0, 20000, 0, 5100},
        {"reputation 11 is not hostile", 11, 0, 20000, 0, 5100},
        // Scans at 1100 and 2200 find it; the 5000 ms start over after 2200.
        {"a hostile sees the party until 3000 ms", 10, 0, 3000, 0, 7300},
        {"a hostile that does not see", 10, 0, 0, 0, 5100},
        {"a hostile party member", 10, 1, 20000, 0, 5100},
        // The 3000 ms behind the panel reach the first check after it.
        {"a modal panel until 3000 ms", 50, 0, 0, 3000, 5100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already set up a server before the first row, so each row takes down
        // the present one and builds another. The row's values must be written after SetUp, which
        // resets the world.
        ServerTest::TearDown();
        SetUp();
        world.reputation = c.reputation;
        world.inParty[world.stranger] = c.strangerInParty;
        EXPECT_EQ(RunUntilRevived(c.seesUntil, c.modalUntil), c.revivedAt);
        EXPECT_EQ(world.resurrected, std::vector<uint64_t>{100});
        ASSERT_FALSE(world.moves.empty());
        EXPECT_EQ(world.moves[0].first, 100u) << "moved to safety where it fell";
        EXPECT_EQ(world.deathSequences, 0);
    }
}

TEST_F(PartyDefeatTest, AWholePartyDownStartsTheDeathSequence) {
    for (CQVSCreature* member : world.party) {
        // Negative hit points count as down just as 0 does.
        world.hitPoints[member] = -3;
    }
    sNow += 100000;
    Internal()->TempDeathUpdate();
    EXPECT_EQ(world.deathSequences, 1);
    // One member standing is enough: the next update must not start a second sequence. Only 200 ms
    // have passed, too little for a revival to interfere.
    world.hitPoints[world.party[1]] = 5;
    sNow += 100000;
    Internal()->TempDeathUpdate();
    EXPECT_EQ(world.deathSequences, 1);
}

TEST_F(PartyDefeatTest, AMemberFarFromTheLeaderIsBroughtBackOnRevival) {
    // 50 units from the fallen member at x 0, where the default distance is 1.
    world.party[1]->m_vPosition = Vector(50.0f, 0.0f, 0.0f);
    ASSERT_EQ(RunUntilRevived(0, 0), 5100);
    ASSERT_EQ(world.moves.size(), 2u);
    EXPECT_EQ(world.moves[1].first, 101u);
    EXPECT_EQ(world.moves[1].second.y, 1.0f) << "to the place the client party keeps for the slot";
}

// In solo mode the others stay where the player left them.
TEST_F(PartyDefeatTest, InSoloModeAFarMemberStaysWhereItIsOnRevival) {
    world.party[1]->m_vPosition = Vector(50.0f, 0.0f, 0.0f);
    Internal()->m_cPartyTable.m_bSoloMode = 1;
    ASSERT_EQ(RunUntilRevived(0, 0), 5100);
    // The setup is that of the test before except for the solo flag, which removes the second move
    // but leaves the time of revival at 5100.
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_EQ(world.moves[0].first, 100u) << "only the fallen member is moved, to safety where it fell";
}

}  // namespace
}  // namespace servertest
