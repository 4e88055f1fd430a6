// Mines: queueing the mine actions, the demolitions checks of disarming,
// recovering, flagging, examining and setting, and the detection pass.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CItemRepository.h"
#include "CQVBaseItemArray.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

namespace mines_test {

using qeltest::CreatureSandbox;
using qeltest::SandboxEvent;
using qeltest::SandboxRules;
using qeltest::TwoDATable;

// Stands for "no object" wherever a call takes an item, target or container id that the test does
// not use.
constexpr uint64_t kNone = CGameObject::INVALID_OBJECT_ID;
constexpr int kComplete = CQVSObject::ACTION_COMPLETE;
constexpr int kFailed = CQVSObject::ACTION_FAILED;
constexpr int kMineRow = 1;  // the "Traps" row of the test mine kit
// An animation that does not count as idle. The detection pass treats an idle creature as
// searching, so an actor standing idle would blur the difference between the two ranges.
constexpr int32_t kWalking = 10050;

// Skills 0 to 3 on Constitution (1 demolitions, usable with a rank; 3
// awareness); trap row 1 a mine set against DC 20.
SandboxRules MineRules() {
    // Replaces three tables of the default rules and keeps the rest. The rows are found by
    // position, so moving one changes what kMineRow, the skill numbers and base item 0 refer to.
    SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["Skills"] = qeltest::NumberedTable(
        {"Name", "KeyAbility", "Untrained", "ArmorCheckPenalty"},
        {{"1", "CON", "1", "0"}, {"1", "CON", "0", "0"}, {"1", "CON", "1", "0"}, {"1", "CON", "1", "0"}});
    // SetMineOnTheGround depends on these numbers: SetDC 20 is the check to beat, and the
    // modifiers 3 and 7 are added to the setter's total of 25 to give the new mine's detect DC 28
    // and disarm DC 32.
    rules.tables["Traps"] = qeltest::NumberedTable(
        {"Label", "SetDC", "DetectDCMod", "DisarmDCMod", "TrapScript", "TrapName", "ResRef"},
        {{"none", "1", "0", "0", "****", "0", "****"}, {"frag", "20", "3", "7", "k_trp_frag", "42", "****"}});
    // Row 0 is the base item that Kit() uses. Its stacking value of 10 leaves room for the stacks
    // of 2 and 3 that some tests carry.
    rules.tables["BASEITEMS"] = qeltest::NumberedTable({"label", "ItemType", "EquipableSlots", "Stacking"},
                                                       {{"mine", "20", "0", "10"}});
    return rules;
}

class MinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sandbox has to exist before the lines below, which load the trap and base item
        // tables through g_pRules and reach into the sandbox itself.
        sandbox = std::make_unique<CreatureSandbox>(MineRules());
        g_pRules->m_p2DArrays->Load2DArrays_Traps();
        g_pRules->m_pBaseItemArray->Load();
        sandbox->SetWorldTime(1, 0);
        sandbox->Internal()->m_pServerInfo->m_nDifficultyLevel = 1;
        // This is a static member, so it outlives the sandbox. TearDown puts it back to -1 to keep
        // the value from leaking into other tests.
        CQVSObjectActionHandlers::s_nOverrideReputation = 0;
    }
    void TearDown() override {
        CQVSObjectActionHandlers::s_nOverrideReputation = -1;
        sandbox.reset();
    }

    // A commandable creature with demolitions rank 5 at (x, 5), out of combat.
    CQVSCreature* Actor(float x, int rank = 5) {
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area(), x, 5.0f);
        c->m_bCommandable = 1;
        c->m_pStats->m_bIsPC = 0;
        c->m_pStats->m_nFactionId = 1;
        // Constitution 10 gives a modifier of 0, so a skill total is just roll plus rank: 20 + 5 =
        // 25 with the default rank. The DCs in the tests are built around that number.
        c->m_pStats->SetCONBase(10);
        c->m_pStats->SetSkillRank(1, static_cast<int8_t>(rank));
        // Awareness 0 keeps detection totals down to the die and its fixed bonus, which the
        // detection tests count on.
        c->m_pStats->SetSkillRank(3, 0);
        c->m_nCurrentHitPoints = c->m_nBaseHitPoints = 10;
        c->m_nAnimation = kWalking;
        c->m_nDetectMode = 0;
        return c;
    }
    // A disarmable mine trigger of faction 2 at (x, 5) with that disarm DC.
    CQVSTrigger* Mine(float x, int disarmDC, int detectDC = 10) {
        CQVSTrigger* mine = new CQVSTrigger();
        mine->m_bTrap = 1;
        mine->m_nDisarmDCMod = disarmDC;
        mine->m_nDetectDCMod = detectDC;
        // A faction other than the actors' 1, because a searcher does not detect mines of its own
        // faction.
        mine->m_nFactionId = 2;
        mine->AddToArea(sandbox->Area(), x, 5.0f, 0.0f, 1);
        // The area's trap list is filled by hand here. Tests later read it to see whether a mine
        // is still in place, so a mine left out of it would look as if it had been removed.
        sandbox->Area()->m_aTrapObjects.Add(mine->m_idSelf);
        return mine;
    }
    // A mine kit of the test row in the creature's carried items.
    CQVSItem* Kit(CQVSCreature* c, int stack = 1) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = 0;
        item->m_nStackSize = static_cast<uint16_t>(stack);
        item->SetNumActiveProperties(1);
        item->GetActiveProperty(0)->m_nPropertyName = 46;
        // The sub-type carries the row of the Traps table. It shows up again as m_nTrapType of the
        // mine that the kit sets.
        item->GetActiveProperty(0)->m_nSubType = kMineRow;
        // AcquireItem gets the address of the local pointer, so what Kit() returns is whatever
        // that pointer holds after the call.
        c->AcquireItem(&item, kNone, kNone, 0);
        return item;
    }
    static std::unique_ptr<CQVSObjectActionNode> Node(uint32_t type, uint64_t object) {
        auto node = std::make_unique<CQVSObjectActionNode>(type);
        node->m_nParamType[0] = CQVSObjectActionNode::PARAMETER_OBJECT;
        // Parameters are 32 bits wide, so only the low half of the 64-bit object id is stored.
        node->m_pParameter[0] = static_cast<int32_t>(object);
        node->m_nNumParams = 1;
        return node;
    }
    // Lays out the parameters of a set action: 0 is the kit, 1 the target object, and 2 to 4 the
    // x, y and z of the spot.
    static std::unique_ptr<CQVSObjectActionNode> SetNode(uint64_t item, uint64_t target, const Vector& at) {
        auto node = Node(29, item);
        node->m_nParamType[1] = CQVSObjectActionNode::PARAMETER_OBJECT;
        node->m_pParameter[1] = static_cast<int32_t>(target);
        const float xyz[3] = {at.x, at.y, at.z};
        for (int i = 0; i < 3; ++i) {
            int32_t bits = 0;
            // The bit pattern is copied, not the value. A plain cast would turn 1.3 into 1, and
            // the handler would read a wrong coordinate.
            std::memcpy(&bits, &xyz[i], sizeof bits);
            node->m_nParamType[2 + i] = CQVSObjectActionNode::PARAMETER_FLOAT;
            node->m_pParameter[2 + i] = bits;
        }
        // Node() left the count at 1. It has to cover the two objects and three floats now stored.
        node->m_nNumParams = 5;
        return node;
    }
    // Runs the handler until it resolves (the animation stage is skipped
    // by calling again); the queue it built is dropped.
    int Resolve(int (*handler)(CQVSObject*, CQVSObjectActionNode*), CQVSCreature* c,
                CQVSObjectActionNode* node, int calls) {
        int result = kComplete;
        // A handler answers kComplete after an intermediate stage as well as at the end, so the
        // caller must know the number of stages: 2 for working on a mine within reach, 3 for
        // setting one. Any other result ends the loop early and is returned.
        for (int i = 0; i < calls && result == kComplete; ++i) {
            result = handler(c, node);
        }
        c->ClearAllActions(0);
        return result;
    }
    // The last skill payload (feedback minor 9) sent.
    const qeltest::RecordingMessage::Sent* LastSkill() const {
        // Searches from the newest message back and returns a pointer into the recorder's own
        // list. Earlier payloads stay there, so read the result right after the handler it belongs
        // to.
        const auto& sent = sandbox->m_pMessage->m_lSent;
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->kind == "cc" && it->minor == 9) {
                return &*it;
            }
        }
        return nullptr;
    }
    // Keeps the taken events aimed at one object, in their order, so that events for the actor or
    // other objects cannot satisfy a check about the mine.
    std::vector<SandboxEvent> ScriptEvents(uint64_t target) {
        std::vector<SandboxEvent> found;
        for (const SandboxEvent& e : sandbox->TakeEvents()) {
            if (e.target == target) {
                found.push_back(e);
            }
        }
        return found;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
};

// The action numbers used throughout are 25 disarm, 26 recover, 27 flag, 28 examine and 29 set.
// AddMineActions returns 1 when it queued the work and 0 when it refused.
TEST_F(MinesTest, BuilderQueuesOnlyMinesItCanWorkOn) {
    CQVSCreature* a = Actor(1.0f);
    CQVSCreature* other = Actor(3.0f);
    CQVSTrigger* mine = Mine(2.0f, 10);
    EXPECT_EQ(a->AddMineActions(mine->m_idSelf, 25, kNone, Vector()), 1);
    EXPECT_TRUE(a->HasAction(25));
    EXPECT_EQ(a->AddMineActions(other->m_idSelf, 25, kNone, Vector()), 0) << "a creature holds no mine";
    EXPECT_EQ(a->AddMineActions(other->m_idSelf, 27, kNone, Vector()), 0);
    CQVSTrigger* transition = new CQVSTrigger();
    transition->m_bAreaTransition = 1;
    transition->AddToArea(sandbox->Area(), 4.0f, 5.0f, 0.0f, 1);
    EXPECT_EQ(a->AddMineActions(transition->m_idSelf, 25, kNone, Vector()), 0) << "a trigger without a trap";
    // The handler makes the trap check itself and does not rely on the builder, so a node made by
    // hand fails as well.
    auto disarm = Node(25, transition->m_idSelf);
    EXPECT_EQ(CQVSCreature::AIActionDisarmMine(a, disarm.get()), kFailed);
    // Clearing this flag blocks disarming and recovering only. Examining and, further down,
    // flagging are still accepted for the same mine.
    mine->m_bTrapDisarmable = 0;
    EXPECT_EQ(a->AddMineActions(mine->m_idSelf, 25, kNone, Vector()), 0) << "not disarmable";
    EXPECT_EQ(a->AddMineActions(mine->m_idSelf, 26, kNone, Vector()), 0);
    EXPECT_EQ(a->AddMineActions(mine->m_idSelf, 28, kNone, Vector()), 1) << "still examinable";
    // The player's use-skill input reaches the builder: 100 flags.
    EXPECT_EQ(a->UseSkill(1, 100, mine->m_idSelf, Vector(), 0, kNone, 0), 1);
    // The earlier request for action 27 was refused, so finding it in the queue proves that
    // UseSkill put it there.
    EXPECT_TRUE(a->HasAction(27));
    // The same flag request was accepted just above, so the refusal can only come from the
    // creature not being commandable.
    a->m_bCommandable = 0;
    EXPECT_EQ(a->AddMineActions(mine->m_idSelf, 27, kNone, Vector()), 0);
    a->m_bCommandable = 1;
    a->ClearAllActions(0);
}

TEST_F(MinesTest, SixteenthPartyMineIsRefused) {
    CQVSCreature* a = Actor(1.0f);
    CQVSItem* kit = Kit(a, 3);
    for (int i = 0; i < 14; ++i) {
        CQVSTrigger* mine = Mine(10.0f + i, 10);
        mine->m_bSetByPlayerParty = 1;
    }
    // The use is accepted but not carried out. Clearing the queue therefore leaves 14 party mines
    // in the area, and the next one placed by hand makes 15.
    EXPECT_EQ(a->UseItem(kit->m_idSelf, 0, 0, kNone, Vector(2.0f, 5.0f, 0.0f), 0, 0), 1) << "the fifteenth";
    a->ClearAllActions(0);
    Mine(30.0f, 10)->m_bSetByPlayerParty = 1;
    EXPECT_EQ(a->AddMineActions(kit->m_idSelf, 29, kNone, Vector(2.0f, 5.0f, 0.0f)), 0);
    auto node = SetNode(kit->m_idSelf, kNone, Vector(2.0f, 5.0f, 0.0f));
    EXPECT_EQ(CQVSCreature::AIActionSetMine(a, node.get()), kFailed) << "the handler refuses it too";
}

// Out of combat the actor takes 20: rank 5 makes a total of 25.
TEST_F(MinesTest, DisarmTakesTwentyOutOfCombat) {
    struct Case {
        int dc;
        int rank;
        int32_t outcome;
        bool setOff;
    };
    // The margin decides whether the mine goes off. Against a total of 25, DC 26 misses by 1 and
    // stays quiet, while DC 36 misses by 11. With rank 75 the total of 95 is above DC 70, so the
    // check still fails but nothing is set off.
    const Case cases[] = {
        {25, 5, 1, false},   // 25 >= 25
        {26, 5, 3, false},   // fails while taking 20
        {36, 5, 3, true},    // fails by more than 10: the mine goes off on the actor
        {70, 5, 3, true},    // above 65: never beaten
        {70, 75, 3, false},  // not even with a total of 95: a failure, not an unset outcome
    };
    float x = 1.0f;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.dc);
        // Each case gets its own spot 4 m further on, with the mine half a metre from the actor,
        // so the handler needs no approach and goes straight to its animation stage.
        x += 4.0f;
        CQVSCreature* a = Actor(x, t.rank);
        // Each test that reads a skill payload turns its actor into a player before it runs the
        // handler.
        sandbox->MakePlayer(a->m_idSelf);
        CQVSTrigger* mine = Mine(x + 0.5f, t.dc);
        auto node = Node(25, mine->m_idSelf);
        ASSERT_EQ(Resolve(CQVSCreature::AIActionDisarmMine, a, node.get(), 2), kComplete);
        const auto* skill = LastSkill();
        ASSERT_NE(skill, nullptr);
        EXPECT_EQ(skill->ints[0], 1529);
        // The payload holds the roll in ints[1], the DC in ints[3] and the outcome in ints[5].
        // Outcome 1 is a success, 3 a failure while taking 20, and 4 a success that needed no
        // roll.
        EXPECT_EQ(skill->ints[1], 20);
        EXPECT_EQ(skill->ints[3], t.dc);
        EXPECT_EQ(skill->ints[4], 1);
        EXPECT_EQ(skill->ints[5], t.outcome);
        EXPECT_EQ(skill->object1, mine->m_idSelf);
        const std::vector<SandboxEvent> events = ScriptEvents(mine->m_idSelf);
        bool disarmed = false;
        bool destroyed = false;
        bool enteredByActor = false;
        for (const SandboxEvent& e : events) {
            disarmed |= e.scriptEventType == 24;
            destroyed |= e.kind == CServerAIMaster::EVENT_DESTROY_OBJECT;
            // A mine that goes off does so through an ordinary enter event on the trigger, so the
            // test also checks that the one entering is the actor who failed.
            enteredByActor |= e.scriptEventType == 12 && e.object0 == a->m_idSelf;
        }
        EXPECT_EQ(disarmed, t.outcome == 1);
        EXPECT_EQ(destroyed, t.outcome == 1);
        EXPECT_EQ(enteredByActor, t.setOff);
        // The destruction is only an event at this point, but a disarmed mine has already left the
        // trap list. A failed attempt leaves it listed, even when the mine went off.
        EXPECT_EQ(sandbox->Area()->m_aTrapObjects.Contains(mine->m_idSelf) != 0, t.outcome != 1);
        sandbox->Area()->m_aTrapObjects.Remove(mine->m_idSelf);
    }
}

TEST_F(MinesTest, RecoverNeedsTheDisarmDCPlusTen) {
    struct Case {
        int dc;
        int32_t outcome;
        bool setOff;
    };
    // Total 25: recovering DC 15 is a DC 25 check; failing by more than 5 sets it off.
    const Case cases[] = {{15, 1, false}, {16, 3, false}, {20, 3, false}, {21, 3, true}};
    float x = 1.0f;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.dc);
        x += 4.0f;
        CQVSCreature* a = Actor(x);
        sandbox->MakePlayer(a->m_idSelf);
        CQVSTrigger* mine = Mine(x + 0.5f, t.dc);
        auto node = Node(26, mine->m_idSelf);
        ASSERT_EQ(Resolve(CQVSCreature::AIActionRecoverMine, a, node.get(), 2), kComplete);
        ASSERT_NE(LastSkill(), nullptr);
        EXPECT_EQ(LastSkill()->ints[0], 1531);
        // The payload reports the raised DC, not the one stored in the mine: 25 for a mine of 15.
        EXPECT_EQ(LastSkill()->ints[3], t.dc + 10);
        EXPECT_EQ(LastSkill()->ints[5], t.outcome);
        bool destroyed = false;
        bool enteredByActor = false;
        for (const SandboxEvent& e : ScriptEvents(mine->m_idSelf)) {
            destroyed |= e.kind == CServerAIMaster::EVENT_DESTROY_OBJECT;
            enteredByActor |= e.scriptEventType == 12 && e.object0 == a->m_idSelf;
        }
        // A recovered mine is destroyed just like a disarmed one, and a failed attempt leaves it
        // standing.
        EXPECT_EQ(destroyed, t.outcome == 1);
        EXPECT_EQ(enteredByActor, t.setOff);
        sandbox->Area()->m_aTrapObjects.Remove(mine->m_idSelf);
    }
}

TEST_F(MinesTest, OwnMinesNeedNoRoll) {
    // With rank 0 even a roll of 20 is far below the mine's DC 60, and also below the 55 needed to
    // flag it. Success can only come from being its creator.
    CQVSCreature* a = Actor(1.0f, 0);
    sandbox->MakePlayer(a->m_idSelf);
    CQVSTrigger* mine = Mine(1.5f, 60);
    mine->m_oidCreator = a->m_idSelf;
    auto flag = Node(27, mine->m_idSelf);
    // Flagging goes first because disarming takes the mine out of the trap list.
    ASSERT_EQ(Resolve(CQVSCreature::AIActionFlagMine, a, flag.get(), 2), kComplete);
    EXPECT_EQ(LastSkill()->ints[5], 4);
    EXPECT_EQ(mine->m_bTrapFlagged, 1);
    auto disarm = Node(25, mine->m_idSelf);
    ASSERT_EQ(Resolve(CQVSCreature::AIActionDisarmMine, a, disarm.get(), 2), kComplete);
    EXPECT_EQ(LastSkill()->ints[5], 4);
    EXPECT_FALSE(sandbox->Area()->m_aTrapObjects.Contains(mine->m_idSelf));
}

TEST_F(MinesTest, FlagAndExamineUseLowerDCs) {
    CQVSCreature* a = Actor(1.0f);
    sandbox->MakePlayer(a->m_idSelf);
    // Flagging asks the disarm DC - 5, examining the disarm DC - 7.
    CQVSTrigger* flaggable = Mine(1.5f, 30);
    auto flag = Node(27, flaggable->m_idSelf);
    ASSERT_EQ(Resolve(CQVSCreature::AIActionFlagMine, a, flag.get(), 2), kComplete);
    EXPECT_EQ(LastSkill()->ints[3], 25);
    EXPECT_EQ(LastSkill()->ints[5], 1);
    EXPECT_EQ(flaggable->m_bTrapFlagged, 1);
    // One point harder: flagging needs 26 and fails, yet examining the same mine needs only 31 - 7
    // = 24 and succeeds. The pair shows that the two actions use different reductions.
    CQVSTrigger* hidden = Mine(1.5f, 31);
    auto flagAgain = Node(27, hidden->m_idSelf);
    ASSERT_EQ(Resolve(CQVSCreature::AIActionFlagMine, a, flagAgain.get(), 2), kComplete);
    EXPECT_EQ(LastSkill()->ints[5], 3);
    EXPECT_EQ(hidden->m_bTrapFlagged, 0);
    auto examine = Node(28, hidden->m_idSelf);
    ASSERT_EQ(Resolve(CQVSCreature::AIActionExamineMine, a, examine.get(), 2), kComplete);
    EXPECT_EQ(LastSkill()->ints[0], 1532);
    EXPECT_EQ(LastSkill()->ints[3], 24);
    EXPECT_EQ(LastSkill()->ints[5], 1);
}

TEST_F(MinesTest, HandlersFailWithoutTheirTarget) {
    CQVSCreature* a = Actor(1.0f);
    CQVSCreature* other = Actor(2.0f);
    // An id that no object in this test has, unlike the next case, where the object exists but is
    // a creature.
    auto missing = Node(25, 0x12345);
    EXPECT_EQ(CQVSCreature::AIActionDisarmMine(a, missing.get()), kFailed);
    auto creature = Node(26, other->m_idSelf);
    EXPECT_EQ(CQVSCreature::AIActionRecoverMine(a, creature.get()), kFailed);
    // Slot 5 is the progress of the mine animation. Zero means that both calls failed before they
    // started that stage.
    EXPECT_EQ(a->m_nActionProgress[5], 0);
}

TEST_F(MinesTest, FarMineIsApproachedFirst) {
    CQVSCreature* a = Actor(1.0f);
    CQVSTrigger* mine = Mine(12.0f, 10);
    auto node = Node(25, mine->m_idSelf);
    // An arbitrary group number, so that the loop below can tell whether the queued steps inherit
    // it from the node.
    node->m_nGroupActionId = 7;
    // Called directly and once, because Resolve would clear the queue this test inspects. The mine
    // is 11 m away, so complete here means only that the approach was queued, with the disarm
    // action queued again behind it.
    EXPECT_EQ(CQVSCreature::AIActionDisarmMine(a, node.get()), kComplete);
    // Move, face, disarm, in that order, in the node's group.
    std::vector<uint32_t> types;
    for (CQelLinkedListNode* pos = a->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* queued = a->m_lQueuedActions.GetAtPos(pos);
        types.push_back(queued->m_nActionId);
        EXPECT_EQ(queued->m_nGroupActionId, 7);
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{1, 19, 25}));
    EXPECT_EQ(a->m_nActionProgress[5], 0) << "no animation stage yet";
    a->ClearAllActions(0);
}

TEST_F(MinesTest, SetMineOnTheGround) {
    CQVSCreature* a = Actor(1.0f);
    sandbox->MakePlayer(a->m_idSelf);
    CQVSItem* kit = Kit(a);
    const uint64_t kitId = kit->m_idSelf;
    // With no target object the coordinates decide where the mine goes. The spot is 0.3 m from the
    // actor, so no walk is needed.
    auto node = SetNode(kitId, kNone, Vector(1.3f, 5.0f, 0.0f));
    // Face, animation, then the check: 20 + 5 against SetDC 20.
    ASSERT_EQ(Resolve(CQVSCreature::AIActionSetMine, a, node.get(), 3), kComplete);
    ASSERT_NE(LastSkill(), nullptr);
    EXPECT_EQ(LastSkill()->ints[0], 1530);
    EXPECT_EQ(LastSkill()->ints[3], 20);
    EXPECT_EQ(LastSkill()->ints[5], 1);
    // The progress counter is back at 0 once the mine is set, so the next set action starts from
    // its first stage.
    EXPECT_EQ(a->m_nMineProgress, 0);
    // An assertion that stops the test, because the next line reads element 0 of the list.
    ASSERT_EQ(sandbox->Area()->m_aTrapObjects.m_nCount, 1);
    CQVSTrigger* mine = sandbox->Internal()->GetTriggerByGameObjectID(sandbox->Area()->m_aTrapObjects[0]);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->m_oidCreator, a->m_idSelf);
    EXPECT_EQ(mine->m_nTrapType, kMineRow);
    // The DCs come from the setter's total, not from SetDC: 25 + 3 = 28 to detect and 25 + 7 = 32
    // to disarm. A better setter leaves a harder mine.
    EXPECT_EQ(mine->m_nDetectDCMod, 28);
    EXPECT_EQ(mine->m_nDisarmDCMod, 32);
    // The mine takes the faction of its setter, which keeps the setter's own side from detecting
    // it as a foreign one.
    EXPECT_EQ(mine->m_nFactionId, 1);
    EXPECT_EQ(mine->m_sScripts[CQVSTrigger::SCRIPT_TRAP_TRIGGERED], CQelString("k_trp_frag"));
    EXPECT_EQ(mine->m_sLocalizedName.m_dwStrRef, 42u);
    EXPECT_EQ(mine->m_nNumPoints, 4);
    EXPECT_FALSE(a->m_pcItemRepository->GetItemInRepository(kit, 1)) << "the last kit is used up";
}

TEST_F(MinesTest, SetMineOnATrappedPlaceableUsesTheKitOnly) {
    CQVSCreature* a = Actor(1.0f);
    CQVSItem* kit = Kit(a, 2);
    CQVSPlaceable* chest = new CQVSPlaceable();
    chest->AddToArea(sandbox->Area(), Vector(1.5f, 5.0f, 0.0f), 0);
    chest->m_bTrapFlag = 1;
    // Type 0 differs from the kit's row 1, so the check below would notice if the kit replaced the
    // trap already there.
    chest->m_nTrapType = 0;
    // The target is the chest, so the position is left at its default.
    auto node = SetNode(kit->m_idSelf, chest->m_idSelf, Vector());
    ASSERT_EQ(Resolve(CQVSCreature::AIActionSetMine, a, node.get(), 3), kComplete);
    EXPECT_EQ(kit->m_nStackSize, 1) << "one of the stack is used";
    EXPECT_EQ(chest->m_nTrapType, 0) << "the trap there stays";
    EXPECT_EQ(sandbox->Area()->m_aTrapObjects.m_nCount, 0);
    EXPECT_EQ(chest->m_pTrapTrigger, nullptr);
}

// Detection: every 100 ms within 20 m while searching, every 3000 ms within
// 3 m otherwise; never a mine of the searcher's own faction.
TEST_F(MinesTest, DetectionRangeAndRate) {
    CQVSCreature* searcher = Actor(1.0f);
    searcher->m_nDetectMode = 1;
    // Mine radius 1 m: nearest points 17 m and 22 m away.
    CQVSTrigger* near = Mine(19.0f, 10, 1);
    CQVSTrigger* far = Mine(24.0f, 10, 1);
    // Its edge is only 1 m from the searcher, closer than the other two. Once the faction matches,
    // range cannot be the reason it stays unseen.
    CQVSTrigger* friendly = Mine(3.0f, 10, 1);
    friendly->m_nFactionId = 1;
    searcher->UpdateMineCheck();
    EXPECT_TRUE(near->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    EXPECT_FALSE(far->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    EXPECT_FALSE(friendly->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    // The payload of a fresh detection goes to the searcher's faction.
    near->m_lTrapDetectedBy.SetSize(0);
    sandbox->MakePlayer(searcher->m_idSelf);
    sandbox->Advance(99);
    searcher->UpdateMineCheck();
    EXPECT_FALSE(near->m_lTrapDetectedBy.Contains(searcher->m_idSelf)) << "too soon";
    // 99 + 1 = 100 ms since the last pass that ran. The call at 99 ms did nothing and did not
    // restart the wait.
    sandbox->Advance(1);
    searcher->UpdateMineCheck();
    EXPECT_TRUE(near->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    ASSERT_FALSE(sandbox->m_pMessage->m_lSent.empty());
    EXPECT_EQ(sandbox->m_pMessage->m_lSent.back().minor, 19);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent.back().object1, near->m_idSelf);

    // Not searching and on the move: 3 m every 3000 ms.
    searcher->m_nDetectMode = 0;
    CQVSTrigger* close = Mine(4.5f, 10, 1);   // nearest point 2.5 m
    CQVSTrigger* beyond = Mine(6.0f, 10, 1);  // 4 m
    // Counted from the pass that just ran: 2999 ms is still too soon, and the 1 ms added below
    // completes the 3000.
    sandbox->Advance(2999);
    searcher->UpdateMineCheck();
    EXPECT_FALSE(close->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    sandbox->Advance(1);
    searcher->UpdateMineCheck();
    EXPECT_TRUE(close->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    EXPECT_FALSE(beyond->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    // An idle creature counts as searching.
    searcher->m_nAnimation = 10000;
    sandbox->Advance(100);
    searcher->UpdateMineCheck();
    EXPECT_TRUE(beyond->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    EXPECT_FALSE(friendly->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
}

TEST_F(MinesTest, UndetectedMineNeedsTheDC) {
    CQVSCreature* searcher = Actor(1.0f);
    searcher->m_nDetectMode = 1;
    // 1d10 + 10 with awareness 0 reaches 20 at most.
    CQVSTrigger* hard = Mine(3.0f, 10, 21);
    searcher->UpdateMineCheck();
    EXPECT_FALSE(hard->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
    // A flagged mine is known whatever the roll.
    hard->m_bTrapFlagged = 1;
    // Without this step the second pass would come too soon and be skipped, and the flag would
    // seem to have no effect.
    sandbox->Advance(100);
    searcher->UpdateMineCheck();
    EXPECT_TRUE(hard->m_lTrapDetectedBy.Contains(searcher->m_idSelf));
}

}  // namespace mines_test
