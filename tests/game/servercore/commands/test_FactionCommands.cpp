/*
 * Runs script commands for alignment, faction and reputation by number, and checks both what they
 * return and what they change. The fixture builds a small reputation table, loads the factions and
 * reputations into the sandbox's manager, and swaps the global status service for a recorder until
 * it is destroyed. A test makes creatures with New, sends arguments through Call, and takes
 * results off the global virtual machine stack with Int or Object. Side effects are then read from
 * the creatures, the manager, the sent messages and s_status.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CFactionManager.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSPlaceable.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "StoryCatalogue.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

// The invalid object id. Commands return it when there is no object, and Call takes it to mean
// that no caller is given.
const uint32_t kFactionCommandsNone = 0x7F000000;

// Factions 0..4 from "Repute" (n = 4), every cell 50, and the catalogue with
// the player's light and dark tallies.
qeltest::SandboxRules FactionCommandsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable& t = rules.tables["Repute"];
    t.columns = {"LABEL", "F1", "F2", "F3", "F4"};
    t.rowLabels = {"0", "1", "2", "3", "4"};
    // A row is its label followed by F1 to F4. There is no column for faction 0, so the columns
    // start at faction 1.
    for (const char* label : {"player", "hostile_1", "friendly_1", "neutral", "other"}) {
        t.cells.push_back({label, "50", "50", "50", "50"});
    }
    qeltest::TwoDATable catalogue = qeltest::EngineGlobalCatalogue();
    for (const char* name : {"G_PC_Light_Total", "G_PC_Dark_Total"}) {
        // The label is the row's own index, taken before the row is added: with 10 rows present
        // the two new ones become "10" and "11".
        catalogue.rowLabels.push_back(std::to_string(catalogue.rowLabels.size()));
        catalogue.cells.push_back({name, "NUMBER"});
    }
    rules.tables["globalcat"] = catalogue;
    return rules;
}

class FactionCommands : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so sandbox must stay above m, which
    // binds to the manager inside it.
    FactionCommands() : sandbox(FactionCommandsRules()), m(*sandbox.Internal()->m_pFactionManager) {
        // The table goes in first, because the factions and their reputations are built from it.
        g_pRules->m_p2DArrays->Load2DArrays_Repute();
        m.LoadFactions(0);
        m.LoadReputations();
        savedStatus = g_cServerQelAppServices.UpdateStatus;
        // The service slot is a plain function pointer, so the lambda can't capture the fixture.
        // That is why it writes to a static list.
        g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int value) { s_status.push_back({code, value}); };
        s_status.clear();
    }
    // The service table outlives the fixture. Without this, later tests would go on writing into
    // s_status.
    ~FactionCommands() override { g_cServerQelAppServices.UpdateStatus = savedStatus; }

    // A creature that is no player character, in the faction.
    CQVSCreature* New(int faction, float x = 1.0f) {
        CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), x, 1.0f);
        // Cleared before joining, so the creature enters the faction as a non-player. Tests that
        // need a player set the flag afterwards.
        c->m_pStats->m_bIsPC = 0;
        m.GetFaction(faction)->AddMember(c->m_idSelf, 1);
        return c;
    }
    // argc may differ from the number of arguments pushed, which lets a test leave one unread on
    // the stack. The last value passed on says whether the caller id is valid.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1,
                              uint32_t caller = kFactionCommandsNone) {
        return qeltest::CallCommand(sandbox.Internal()->m_pVirtualMachineCommands, id, args, argc, caller,
                                    caller != kFactionCommandsNone ? 1 : 0);
    }
    int Int(int id, const std::vector<CommandArg>& args, int argc = -1) {
        const qeltest::CommandCall call = Call(id, args, argc);
        // A value no test expects, so a failed pop can't pass for a real result such as 0 or -1.
        int value = -12345;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(call.code, 0) << id;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    uint32_t Object(int id, const std::vector<CommandArg>& args, int argc = -1) {
        const qeltest::CommandCall call = Call(id, args, argc);
        // Starts at 0 and not at the invalid id, so a failed pop is not mistaken for "no object".
        uint32_t value = 0;
        EXPECT_EQ(call.code, 0) << id;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    int Tally(const char* name) {
        char value = 0;
        sandbox.Internal()->m_cGlobalVariableTable.GetValueNumber(CQelString(name), value);
        // Plain char may be unsigned on some platforms. The cast fixes the range at -128..127,
        // which is why a full tally reads as 127.
        return static_cast<signed char>(value);
    }
    int FeedbackCount(int id) {
        int count = 0;
        for (const auto& sent : sandbox.m_pMessage->m_lSent) {
            // Adds 1 for a match and 0 otherwise. The list keeps growing through a test, so counts
            // are cumulative until m_lSent is cleared.
            count += sent.kind == "cc" && sent.feedbackId == id;
        }
        return count;
    }
    // Object ids are narrowed to the 32 bits an object argument holds.
    static ObjectArg O(const CQVSObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }

    struct Status {
        uint8_t code;
        int value;
    };
    static std::vector<Status> s_status;
    qeltest::CreatureSandbox sandbox;
    CFactionManager& m;
    void (*savedStatus)(uint8_t, int) = nullptr;
};

// Shared by the tests of this fixture, so the constructor empties it before each one.
std::vector<FactionCommands::Status> FactionCommands::s_status;

TEST_F(FactionCommands, AlignmentValueAndCategory) {
    CQVSCreature* c = New(1);
    const struct {
        int value, category;
    } cases[] = {{0, 3}, {40, 3}, {41, 1}, {59, 1}, {60, 2}, {100, 2}};
    for (const auto& k : cases) {
        c->m_pStats->m_nGoodEvil = static_cast<int16_t>(k.value);
        EXPECT_EQ(Int(125, {O(c)}), k.value);
        EXPECT_EQ(Int(127, {O(c)}), k.category) << k.value;
    }
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    // A placeable and the invalid object both give -1, which can't be confused with an alignment
    // since those run from 0 to 100.
    for (int id : {125, 127}) {
        EXPECT_EQ(Int(id, {O(chest)}), -1);
        EXPECT_EQ(Int(id, {ObjectArg{kFactionCommandsNone}}), -1);
    }
    EXPECT_EQ(Call(125, {}).code, -2001);
}

TEST_F(FactionCommands, SetGoodEvilValueClampsAndStaysQuiet) {
    CQVSCreature* c = New(1);
    c->m_bPlayerCreated = 1;
    // Made a player with a client, so the silence checked below is not just a lack of anyone to
    // tell.
    sandbox.MakePlayer(c->m_idSelf);
    const struct {
        int value, stored;
    } cases[] = {{250, 100}, {-5, 0}, {65536 + 70, 70}, {33, 33}};
    for (const auto& k : cases) {
        EXPECT_EQ(Call(750, {O(c), k.value}).code, 0);
        EXPECT_EQ(c->m_pStats->m_nGoodEvil, k.stored) << k.value;
    }
    EXPECT_EQ(FeedbackCount(108), 0);
    EXPECT_EQ(Tally("G_PC_Light_Total"), 0);
    EXPECT_EQ(Tally("G_PC_Dark_Total"), 0);
}

// The steps build on one another: the alignment, both tallies and the message list carry over from
// one call to the next.
TEST_F(FactionCommands, AdjustAlignmentShiftsCountsAndReports) {
    CQVSCreature* pc = New(1);
    pc->m_bPlayerCreated = 1;
    pc->m_bPartyMember = 1;
    sandbox.MakePlayer(pc->m_idSelf);

    // Toward neutral from 65: -15, counted as dark.
    pc->m_pStats->m_nGoodEvil = 65;
    EXPECT_EQ(Call(201, {O(pc), 1, 30}).code, 0);
    EXPECT_EQ(pc->m_pStats->m_nGoodEvil, 50);
    EXPECT_EQ(Tally("G_PC_Dark_Total"), 15);
    EXPECT_EQ(Tally("G_PC_Light_Total"), 0);
    // ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(FeedbackCount(108), 1);
    EXPECT_EQ(sandbox.m_pMessage->m_lSent.back().int0, 3);
    // The message carries the 30 that was asked for, while the status and the tally carry the 15
    // actually moved.
    EXPECT_EQ(sandbox.m_pMessage->m_lSent.back().int1, 30);
    ASSERT_EQ(s_status.size(), 1u);
    EXPECT_EQ(s_status[0].code, 4);
    EXPECT_EQ(s_status[0].value, -15);

    // At 50 toward neutral nothing moves and no tally changes; no status.
    EXPECT_EQ(Call(201, {O(pc), 1, 30}).code, 0);
    EXPECT_EQ(pc->m_pStats->m_nGoodEvil, 50);
    EXPECT_EQ(Tally("G_PC_Dark_Total"), 15);
    EXPECT_EQ(s_status.size(), 1u);
    EXPECT_EQ(FeedbackCount(108), 2);
    EXPECT_EQ(sandbox.m_pMessage->m_lSent.back().int0, 2) << "at 50 the neutral shift reads as toward good";

    // Toward good and evil count the full shift; the value clamps at 0..100.
    EXPECT_EQ(Call(201, {O(pc), 2, 70}).code, 0);
    EXPECT_EQ(pc->m_pStats->m_nGoodEvil, 100);
    EXPECT_EQ(Tally("G_PC_Light_Total"), 70);
    EXPECT_EQ(sandbox.m_pMessage->m_lSent.back().int0, 2);
    EXPECT_EQ(sandbox.m_pMessage->m_lSent.back().int1, 70);
    // Tallies saturate at 127 and stay there.
    EXPECT_EQ(Call(201, {O(pc), 2, 100}).code, 0);
    EXPECT_EQ(Tally("G_PC_Light_Total"), 127);
    EXPECT_EQ(Call(201, {O(pc), 2, -5}).code, 0);
    EXPECT_EQ(Tally("G_PC_Light_Total"), 127) << "a full tally is left alone";
    // The dark tally goes from 15 to 127, since 15 + 200 is past the top.
    EXPECT_EQ(Call(201, {O(pc), 3, 200}).code, 0);
    EXPECT_EQ(pc->m_pStats->m_nGoodEvil, 0);
    EXPECT_EQ(Tally("G_PC_Dark_Total"), 127);

    // Quiet: the value moves, nothing is counted, sent or recorded.
    sandbox.m_pMessage->m_lSent.clear();
    s_status.clear();
    EXPECT_EQ(Call(201, {O(pc), 2, 10, 1}).code, 0);
    EXPECT_EQ(pc->m_pStats->m_nGoodEvil, 10);
    EXPECT_EQ(FeedbackCount(108), 0);
    EXPECT_TRUE(s_status.empty());
    // The fourth argument is read only when passed.
    EXPECT_EQ(Call(201, {O(pc), 2, 10, 1}, 3).code, 0);
    int leftover = 0;
    EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&leftover));
    EXPECT_EQ(leftover, 1);
    EXPECT_EQ(FeedbackCount(108), 1);

    // Another creature moves without any tally.
    CQVSCreature* npc = New(2);
    npc->m_pStats->m_nGoodEvil = 50;
    EXPECT_EQ(Call(201, {O(npc), 3, 20}).code, 0);
    EXPECT_EQ(npc->m_pStats->m_nGoodEvil, 30);
    // The call still returns 0: a direction other than 1, 2 or 3 is ignored, not reported as an
    // error.
    EXPECT_EQ(Call(201, {O(npc), 7, 20}).code, 0);
    EXPECT_EQ(npc->m_pStats->m_nGoodEvil, 30) << "an unknown direction changes nothing";
    EXPECT_EQ(Call(201, {O(npc), 3}).code, -2001);
}

TEST_F(FactionCommands, ChangeFactionToIdAndToObject) {
    CQVSCreature* a = New(1);
    CQVSCreature* b = New(2);
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    chest->m_nFactionId = 1;
    // Faction 0 and ids outside the table are refused without an error code, so the check is that
    // the old faction stays.
    for (int bad : {0, 5, -1}) {
        EXPECT_EQ(Call(412, {O(a), bad}).code, 0);
        EXPECT_EQ(a->m_pStats->m_nFactionId, 1) << bad;
        Call(412, {O(chest), bad});
        EXPECT_EQ(chest->m_nFactionId, 1) << bad;
    }
    Call(412, {O(chest), 3});
    EXPECT_EQ(chest->m_nFactionId, 3);
    Call(412, {O(a), 4});
    EXPECT_EQ(a->m_pStats->m_nFactionId, 4);
    // The id on the creature and the faction's member list must agree, so both are checked.
    EXPECT_TRUE(m.GetFaction(4)->GetCreatureInParty(a->m_idSelf));

    Call(173, {O(a), O(b)});
    EXPECT_EQ(a->m_pStats->m_nFactionId, 2);
    // Player characters are never moved, either way.
    b->m_pStats->m_bIsPC = 1;
    // Moved to faction 3 first. While still in b's faction 2, a refused move would look the same
    // as a completed one.
    Call(173, {O(a), O(New(3))});
    EXPECT_EQ(a->m_pStats->m_nFactionId, 3);
    Call(173, {O(a), O(b)});
    EXPECT_EQ(a->m_pStats->m_nFactionId, 3);
    Call(412, {O(b), 4});
    EXPECT_EQ(b->m_pStats->m_nFactionId, 2);

    EXPECT_EQ(Int(713, {O(chest)}), 3);
    EXPECT_EQ(Int(713, {O(a)}), 3);
    EXPECT_EQ(Int(713, {ObjectArg{kFactionCommandsNone}}), -1);
    EXPECT_EQ(Int(172, {O(a), O(chest)}), 1);
    EXPECT_EQ(Int(172, {O(a), O(b)}), 0);
    // Two equal but invalid ids do not count as sharing a faction.
    EXPECT_EQ(Int(172, {ObjectArg{kFactionCommandsNone}, ObjectArg{kFactionCommandsNone}}), 0);
}

TEST_F(FactionCommands, ReputationsReadAndAdjusted) {
    CQVSCreature* a = New(1);
    CQVSCreature* b = New(2);
    EXPECT_EQ(Int(208, {O(b), O(a)}), 50);
    EXPECT_EQ(Int(208, {O(b), ObjectArg{kFactionCommandsNone}}), -1);

    // The second argument's faction changes its view of the first's: row 2 toward 1 goes from 50
    // to 80, and the opposite direction is left alone.
    Call(209, {O(a), O(b), 30});
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 80);
    EXPECT_EQ(Int(208, {O(b), O(a)}), 80);
    Call(209, {O(a), O(b), 500});
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 100) << "clamped";
    b->m_bPlotObject = 1;
    // Without the plot flag this would have brought 100 down to 40.
    Call(209, {O(a), O(b), -60});
    EXPECT_EQ(m.GetNPCFactionReputation(2, 1), 100) << "a plot member changes nothing";
    // Toward an object with a faction that is no creature.
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    chest->m_nFactionId = 3;
    Call(209, {O(a), O(chest), -20});
    EXPECT_EQ(m.GetNPCFactionReputation(3, 1), 30);
    Call(209, {O(chest), O(a), -20});
    EXPECT_EQ(m.GetNPCFactionReputation(1, 3), 50) << "the first argument must be a creature";
    EXPECT_EQ(Int(186, {O(a), O(b)}), 50) << "b's standing toward faction 1";
}

TEST_F(FactionCommands, MemberQueriesAndIteration) {
    CQVSCreature* a = New(1, 1.0f);
    CQVSCreature* b = New(1, 2.0f);
    CQVSCreature* pc = New(1, 3.0f);
    pc->m_pStats->m_bIsPC = 1;
    // Every sight line is blocked: with the sight test no member qualifies.
    sandbox.Area()->m_fnLineOfSight = [](const Vector&, const Vector&, Vector*, uint64_t*) { return 0; };
    EXPECT_EQ(Object(181, {O(a)}), kFactionCommandsNone) << "one argument applies the sight test";
    EXPECT_NE(Object(181, {O(a), 0}), kFactionCommandsNone);
    EXPECT_NE(Object(193, {O(a), 0}), kFactionCommandsNone);
    EXPECT_EQ(Object(192, {O(a), 1}), kFactionCommandsNone);

    // 380 starts a walk and 381 continues it, so their order matters. With 0 the walk gives the
    // non-players a and b in joining order and then the invalid id; with 1 it gives the player.
    EXPECT_EQ(Object(380, {O(a), 0}), a->m_idSelf);
    EXPECT_EQ(Object(381, {O(a), 0}), b->m_idSelf);
    EXPECT_EQ(Object(381, {O(a), 0}), kFactionCommandsNone);
    EXPECT_EQ(Object(380, {O(a), 1}), pc->m_idSelf);
    EXPECT_EQ(Object(380, {ObjectArg{kFactionCommandsNone}, 0}), kFactionCommandsNone);

    EXPECT_EQ(Int(185, {O(a)}), 0);
    EXPECT_GE(Int(187, {O(a)}), 1);
    // Not a creature: -1 and the invalid object.
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    // The chest shares a's faction, so the failures below come from its not being a creature and
    // not from a missing faction.
    chest->m_nFactionId = 1;
    for (int id : {185, 187, 189, 190, 191}) {
        EXPECT_EQ(Int(id, {O(chest)}), -1) << id;
    }
    EXPECT_EQ(Int(186, {O(chest), O(a)}), -1);
    for (int id : {181, 182, 183, 184, 192, 193, 562}) {
        EXPECT_EQ(Object(id, {O(chest)}, 1), kFactionCommandsNone) << id;
    }
    EXPECT_EQ(Object(380, {O(chest), 0}), a->m_idSelf) << "iteration takes any object with a faction";
}

TEST_F(FactionCommands, ChangeByFactionMovesTheCallersArea) {
    CQVSCreature* caller = New(1);
    CQVSCreature* x = New(2, 2.0f);
    CQVSCreature* y = New(2, 4.0f);
    CQVSCreature* z = New(3, 5.0f);
    // Built by hand because New places its creatures in the sandbox's main area.
    CQVSCreature* elsewhere = sandbox.NewCreature(sandbox.NewArea("other"), 1.0f, 1.0f);
    m.GetFaction(2)->AddMember(elsewhere->m_idSelf, 1);
    x->m_bCombatState = 1;
    EXPECT_EQ(Call(736, {2, 4}, -1, static_cast<uint32_t>(caller->m_idSelf)).code, 0);
    EXPECT_EQ(x->m_pStats->m_nFactionId, 4);
    EXPECT_EQ(y->m_pStats->m_nFactionId, 4);
    EXPECT_EQ(x->m_bCombatState, 0) << "pacified";
    EXPECT_EQ(z->m_pStats->m_nFactionId, 3);
    EXPECT_EQ(elsewhere->m_pStats->m_nFactionId, 2) << "only the caller's area";
    // The area itself as the caller; no caller; a faction that does not exist.
    EXPECT_EQ(Call(737, {3, 2}, -1, static_cast<uint32_t>(sandbox.Area()->m_idSelf)).code, 0);
    EXPECT_EQ(z->m_pStats->m_nFactionId, 2);
    // With no caller there is no area to search, so z keeps faction 2 instead of moving to 1.
    Call(737, {2, 1});
    EXPECT_EQ(z->m_pStats->m_nFactionId, 2);
    Call(737, {2, 99}, -1, static_cast<uint32_t>(caller->m_idSelf));
    EXPECT_EQ(z->m_pStats->m_nFactionId, 2);
    EXPECT_EQ(Call(736, {2}, -1, static_cast<uint32_t>(caller->m_idSelf)).code, -2001);
}

}  // namespace
