/*
 * Follows effects that act as time passes, and the messages that damage and queue overflows
 * produce. InstallRecorders copies the call tables of CQVSObject, replaces a few entries with
 * lambdas that append text to g_sent, and sets the tables again, so a test can compare plain
 * strings. It also empties g_sent and resets the dialog state, so it has to run before the actions
 * a test wants recorded. The lambdas capture nothing and reach their data through globals or
 * statics.
 */
#include <algorithm>
#include <string>

#include "CServerAIMaster.h"
#include "CWorldTimer.h"
#include "ObjectsWorld.h"

namespace objtest {
namespace {

class TimedEffectsFeedback : public ObjectsWorld {};

std::vector<std::string> g_sent;
int g_dialogState = 0;

// Builds one line per message: kind, receiver's id, message type, then the first three integers,
// as in "send 60 62 0,1,1".
std::string Describe(const char* kind, CQVSObject* to, int type, const CQVSObject::Feedback& data) {
    return std::string(kind) + " " + std::to_string(to->m_idSelf) + " " + std::to_string(type) + " " +
           std::to_string(data.m_nInts[0]) + "," + std::to_string(data.m_nInts[1]) + "," +
           std::to_string(data.m_nInts[2]);
}

void InstallRecorders() {
    g_sent.clear();
    g_dialogState = 0;
    CQVSObject::CreatureCalls creature = CQVSObject::GetCreatureCalls();
    creature.SendFeedbackMessage = [](CQVSObject* to, int type, const CQVSObject::Feedback& data) {
        g_sent.push_back(Describe("send", to, type, data));
    };
    creature.AddAttackFeedback = [](CQVSObject* attacker, const CQVSObject::Feedback& data) {
        // An attack record comes without a type argument; its first integer is used instead and so
        // appears twice in the line, as in "attack 61 62 62,1,1".
        g_sent.push_back(Describe("attack", attacker, data.m_nInts[0], data));
    };
    creature.ApplyPoisonDamage = [](CQVSObject* to, int32_t strength, CGameEffect*, int32_t, float ticks) {
        g_sent.push_back("poison " + std::to_string(to->m_idSelf) + " " + std::to_string(strength) + " " +
                         std::to_string(int(ticks)));
    };
    CQVSObject::SetCreatureCalls(creature);
    CQVSObject::ServerCalls server = CQVSObject::GetServerCalls();
    server.GetGlobalDialogState = [] { return g_dialogState; };
    CQVSObject::SetServerCalls(server);
}

TEST_F(TimedEffectsFeedback, RegenerationHealsOnlyAfterItsInterval) {
    struct Case {
        const char* name;
        int32_t hitPoints;
        uint32_t now;
        int heals;
    };
    // The last heal was at 1000 and the interval is 6000, so 7000 is too early and 7001 heals. At
    // 0 or at the full 10 hit points nothing happens, and slot 3, the time of the last heal, is
    // not moved.
    const Case cases[] = {
        {"exactly the interval", 5, 7000, 0},
        {"past the interval", 5, 7001, 1},
        {"dead", 0, 7001, 0},
        {"unhurt", 10, 7001, 0},
    };
    for (const Case& c : cases) {
        g_appliedTypes.clear();
        // Healing arrives as an effect of type 39, which is dropped at once but still counted in
        // g_appliedTypes.
        g_dropOnApply = {39};
        FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
        object.m_nBaseHitPoints = 10;
        object.m_nCurrentHitPoints = c.hitPoints;
        CGameEffect* regenerate = MakeEffect(7);
        int index = 0;
        for (int32_t v : {5, 6000, 10, 1000, 0}) {
            regenerate->SetInteger(index++, v);
        }
        object.ApplyEffect(regenerate, 0, 0);
        g_appliedTypes.clear();
        object.UpdateEffectList(10, c.now);
        EXPECT_EQ(int(std::count(g_appliedTypes.begin(), g_appliedTypes.end(), 39)), c.heals) << c.name;
        EXPECT_EQ(regenerate->GetInteger(3), c.heals ? int32_t(c.now) : 1000) << c.name;
    }
}

TEST_F(TimedEffectsFeedback, PoisonTicksOrWaitsForTheConversation) {
    InstallRecorders();
    FakeObject creature(CGameObject::OBJECT_TYPE_CREATURE, 50);
    CGameEffect* poison = MakeEffect(35);
    int index = 0;
    // The slots hold strength 3, the start and the last tick (both day 10, 1000), a duration of 60
    // s, an interval of 6 s, and a final 0.
    for (int32_t v : {3, 10, 1000, 10, 1000, 60, 6, 0}) {
        poison->SetInteger(index++, v);
    }
    creature.ApplyEffect(poison, 0, 0);
    creature.UpdateEffectList(10, 7000);  // not past the interval yet
    creature.UpdateEffectList(10, 7001);
    EXPECT_EQ(g_sent, std::vector<std::string>({"poison 50 3 0"}));
    EXPECT_EQ(poison->GetFloat(0), 1.0f);
    g_dialogState = 1;
    creature.UpdateEffectList(10, 13002);
    EXPECT_EQ(g_sent.size(), 1u);
    // During a conversation the tick is skipped and the poison lasts one interval longer, 60 + 6 =
    // 66. The last-tick time still advances to 13002, so the wait starts anew.
    EXPECT_EQ(poison->GetInteger(5), 66);
    EXPECT_EQ(poison->GetInteger(3), 10);
    EXPECT_EQ(poison->GetInteger(4), 13002);
}

CServerAIMaster* g_pMaster = nullptr;
CWorldTimer* g_pClock = nullptr;

// The expired poison stays listed until the event removes it by id, while the
// queue owns what the event carries: the two must be separate records, or an
// undelivered event frees the listed effect a second time.
TEST_F(TimedEffectsFeedback, ExpiredPoisonPostsARecordOfItsIdOwnedByTheQueue) {
    InstallRecorders();
    CWorldTimer clock;
    CServerAIMaster master;
    g_pMaster = &master;
    g_pClock = &clock;
    CServerAIMaster::ServerCalls ai{};
    ai.GetWorldTimer = [](CServerQelAppInternal*) { return g_pClock; };
    master.SetServerCalls(ai);
    CQVSObject::ServerCalls server = CQVSObject::GetServerCalls();
    server.GetServerAIMaster = [] { return g_pMaster; };
    CQVSObject::SetServerCalls(server);
    {
        FakeObject creature(CGameObject::OBJECT_TYPE_CREATURE, 51);
        CGameEffect* poison = MakeEffect(35);
        int index = 0;
        // A duration of 5 s with an interval of 60 s lets the poison expire before a first tick is
        // due.
        for (int32_t v : {3, 10, 1000, 10, 1000, 5, 60, 0}) {
            poison->SetInteger(index++, v);
        }
        creature.ApplyEffect(poison, 0, 0);
        creature.UpdateEffectList(10, 7001);  // 6001 ms since the start of a 5 s poison
        ASSERT_EQ(master.m_lEventQueue.Count(), 1);
        CServerAIEventNode* node = master.m_lEventQueue.GetAtPos(master.m_lEventQueue.GetHeadPos());
        auto* carried = static_cast<CGameEffect*>(node->m_pEventData);
        ASSERT_NE(carried, nullptr);
        EXPECT_NE(carried, poison);
        EXPECT_EQ(carried->m_nID, poison->m_nID);
    }
    master.ClearEventQueue();  // the creature is gone; the record is freed once
    // The call table outlives this test while master is a local, so the entry is cleared before
    // master is destroyed.
    server.GetServerAIMaster = nullptr;
    CQVSObject::SetServerCalls(server);
}

TEST_F(TimedEffectsFeedback, DamageFeedbackGoesToTheAttackOrBothParties) {
    struct Case {
        const char* name;
        int feedbackToAttack;
        bool attacker;
        std::vector<std::string> sent;
    };
    // Half of 1 absorbs the whole 1, so the result is 0 in all three cases and only the route
    // differs. The attack record gets a single entry, under the attacker's id; otherwise the
    // target is told first, then the attacker if there is one.
    const Case cases[] = {
        {"into the attack record", 1, true, {"attack 61 62 62,1,1"}},
        {"to both parties", 0, true, {"send 60 62 0,1,1", "send 61 62 0,1,1"}},
        {"no attacker: the target only", 1, false, {"send 60 62 0,1,1"}},
    };
    for (const Case& c : cases) {
        InstallRecorders();
        FakeObject target(CGameObject::OBJECT_TYPE_CREATURE, 60);
        FakeObject attacker(CGameObject::OBJECT_TYPE_CREATURE, 61);
        target.SetDamageImmunity(1, 50);
        EXPECT_EQ(target.DoDamageImmunity(c.attacker ? &attacker : nullptr, 1, 1, 0, c.feedbackToAttack), 0);
        EXPECT_EQ(g_sent, c.sent) << c.name;
    }
    InstallRecorders();
    FakeObject target(CGameObject::OBJECT_TYPE_CREATURE, 60);
    target.SetDamageImmunity(1, 50);
    target.DoDamageImmunity(nullptr, 1, 1, 1, 0);  // simulated: silent
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(TimedEffectsFeedback, OverflowReportsGoToPlayersInDebugMode) {
    InstallRecorders();
    static FakeObject* s_player = nullptr;
    FakeObject player(CGameObject::OBJECT_TYPE_CREATURE, 70);
    s_player = &player;
    CQVSObject::ServerCalls server = CQVSObject::GetServerCalls();
    server.GetPlayerCreatures = [](CQVSObject** out, int) {
        out[0] = s_player;
        return 1;
    };
    CQVSObject::SetServerCalls(server);
    // A plain subclass rather than FakeObject, which collects its reports in m_lOverflows, so that
    // the base class sends them.
    struct Base : public CQVSObject {
        Base() : CQVSObject(OBJECT_TYPE_PLACEABLE, 71) {}
        void AIUpdate() override {}
        void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
    } object;
    // Without debug mode the player hears nothing. With it, the line goes to the player 70, not to
    // the object 71, with code 161 as the message type.
    object.ReportOverflow(161, 80, 75, 0);
    EXPECT_TRUE(g_sent.empty());
    server.GetDebugMode = [] { return 1; };
    CQVSObject::SetServerCalls(server);
    object.ReportOverflow(161, 80, 75, 0);
    EXPECT_EQ(g_sent, std::vector<std::string>({"send 70 161 80,75,0"}));
}

}  // namespace
}  // namespace objtest
