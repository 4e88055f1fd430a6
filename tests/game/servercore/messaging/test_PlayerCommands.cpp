/*
 * Sends hand-built client messages through the server's message handler and checks what each one
 * does to the player's creature, party and items. The byte helpers build a body, Send frames it
 * and passes it on, and the effect shows up in one of three places: the creature's action queue,
 * the calls recorded by RecordingCreature, or the messages kept in sandbox.m_pMessage. The
 * overridden builders only record, so attack, equip, unequip and cast orders never reach the
 * queue, while door, walk, talk and give orders do. Queue, calls and sent messages pile up within
 * a test, so the tests clear them between steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFactionManager.h"
#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CPathfindInformation.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSpellArray.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

// The player's commands: input (major 6), items (12), the inventory and
// container panels (13, 25) and the party (14).

namespace {

typedef std::vector<uint8_t> Bytes;
// The id that stands for no object. PlayerCommandsId sends it unchanged, and the server passes the
// same value back where a command has no object to name.
const uint64_t kPlayerCommandsNone = 0x7F000000;

// Low byte first, whatever the host's byte order: 0x40000 becomes 00 00 04 00.
Bytes PlayerCommandsDword(uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)};
}
// Low byte first, as for a dword: 10021 is 0x2725 and becomes 25 27.
Bytes PlayerCommandsWord(uint16_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
Bytes PlayerCommandsByte(uint8_t v) {
    return Bytes{v};
}
// The bits are copied with memcpy, since reading a float through an integer pointer is undefined.
// 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
Bytes PlayerCommandsFloat(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    return PlayerCommandsDword(bits);
}
// Object ids go in the client's form, bit 31 set.
Bytes PlayerCommandsId(uint64_t id) {
    // The none id must keep bit 31 clear or it would turn into another id. 0x1234 becomes
    // 0x80001234, sent as 34 12 00 80 and four zero bytes, while none is sent as 00 00 00 7F and
    // four zero bytes.
    const uint32_t wire = static_cast<uint32_t>(id == kPlayerCommandsNone ? id : id | 0x80000000u);
    return Bytes{static_cast<uint8_t>(wire),
                 static_cast<uint8_t>(wire >> 8),
                 static_cast<uint8_t>(wire >> 16),
                 static_cast<uint8_t>(wire >> 24),
                 0,
                 0,
                 0,
                 0};
}
// Joins the parts in the order given with nothing between them, so the order of the arguments is
// the field order of the message.
Bytes PlayerCommandsCat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Base items of the fixture: slot masks and weapon types.
qeltest::SandboxRules PlayerCommandsRules() {
    // Starts from the default creature rules and replaces only the tables these tests depend on.
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable items;
    items.columns = {"label", "EquipableSlots", "WeaponType", "Stacking", "ItemType"};
    items.rowLabels = {"0", "1", "2"};
    // EquipableSlots is a bit mask in decimal: 48 is 0x10 + 0x20, so the sword fits either hand,
    // 384 is 0x80 + 0x100, and 32 is 0x20, the left hand only. The sword is also the only row with
    // a nonzero WeaponType.
    items.cells = {
        {"sword", "48", "1", "1", "4"}, {"ring", "384", "0", "1", "20"}, {"shield", "32", "0", "1", "5"}};
    rules.tables["BASEITEMS"] = items;
    qeltest::TwoDATable spells;
    spells.columns = {"Label", "Range", "ConjTime", "CastTime", "CatchTime", "UserType"};
    spells.rowLabels = {"0", "1"};
    // Two rows with the same numbers, so in the casting test they differ only in whether the
    // creature knows them.
    spells.cells = {{"known", "M", "500", "500", "0", "1"}, {"unknown", "M", "500", "500", "0", "1"}};
    rules.tables["SPELLS"] = spells;
    // Taken by reference, so the edits land in the rules themselves; the two tables above are
    // built apart and then copied in.
    qeltest::TwoDATable& repute = rules.tables["Repute"];
    repute.columns = {"LABEL", "F1", "F2", "F3", "F4"};
    repute.rowLabels = {"0", "1", "2", "3", "4"};
    // Every standing is 100, so no pair of factions differs in how it regards the other.
    repute.cells = {{"player", "100", "100", "100", "100"},
                    {"a", "100", "100", "100", "100"},
                    {"b", "100", "100", "100", "100"},
                    {"c", "100", "100", "100", "100"},
                    {"d", "100", "100", "100", "100"}};
    return rules;
}
// The values are row numbers of the BASEITEMS table above and must change along with its rows.
enum BaseItem : int32_t { kSword = 0, kRing = 1, kShield = 2 };

// A creature whose rule-bound builders record their calls.
class RecordingCreature : public CQVSCreature {
public:
    // One recorded builder call. The first id is the item or target, the second is the slot or
    // repository and stays 0 where a builder has neither, and ints holds the chosen arguments in
    // the order each override lists them.
    struct Call {
        std::string what;
        uint64_t first;
        uint64_t second;
        std::vector<int> ints;
        bool operator==(const Call& o) const {
            return what == o.what && first == o.first && second == o.second && ints == o.ints;
        }
    };
    // Returns 1 like the other overrides, so the caller carries on as if the step had been made.
    int DoCombatStep(int kind, int extra, uint64_t target) override {
        calls.push_back({"step", target, 0, {kind, extra}});
        return 1;
    }
    int AddAttackActions(uint64_t target, uint16_t feat, int clearRound, int mode, int clearQueue, int front,
                         int direct, int a1, int a2, int a3, int a4, int a5, int a6, int a7,
                         int a8) override {
        // Fourteen values, which the tests compare as a whole: feat, clearRound, mode, clearQueue,
        // front and direct come first, then a1 to a8.
        calls.push_back(
            {"attack",
             target,
             0,
             {feat, clearRound, mode, clearQueue, front, direct, a1, a2, a3, a4, a5, a6, a7, a8}});
        return 1;
    }
    int AddEquipItemActions(uint64_t item, uint32_t slot, int a, int b, uint16_t, int user, int,
                            int) override {
        // The last value is the length of the action queue at the moment of the call. It lets a
        // test tell whether the handler cleared the queue before equipping or after.
        calls.push_back({"equip", item, slot, {a, b, user, NumQueued()}});
        return 1;
    }
    int AddUnequipActions(uint64_t item, uint64_t repository, int a, int b, uint16_t, int, int) override {
        calls.push_back({"unequip", item, repository, {a, b}});
        return 1;
    }
    int AddCastSpellActions(uint32_t power, uint8_t classIndex, uint8_t, uint8_t, int, const Vector&,
                            uint64_t target, int, int, int, int, int, int, int, uint8_t, int) override {
        // Keeps only the power, the class index and the target; the remaining arguments are
        // dropped and so are not checked by any test.
        calls.push_back({"cast", target, 0, {static_cast<int>(power), classIndex}});
        return 1;
    }
    int NumQueued() { return m_lQueuedActions.Count(); }
    std::vector<Call> calls;
};

// A feedback message cut down to the receiving player, the message number and the object it is
// about, so that whole lists can be compared in order.
struct Feedback {
    uint32_t playerId;
    int32_t feedbackId;
    uint64_t about;
    bool operator==(const Feedback& o) const {
        return playerId == o.playerId && feedbackId == o.feedbackId && about == o.about;
    }
};

class PlayerCommands : public ::testing::Test {
protected:
    // The rules tables must be loaded before any creature or item is made, and the creature must
    // exist before the player, who is tied to it by id.
    PlayerCommands() : sandbox(PlayerCommandsRules()), factions(*sandbox.Internal()->m_pFactionManager) {
        g_pRules->m_pBaseItemArray->Load();
        g_pRules->m_pSpellArray->Load();
        g_pRules->m_p2DArrays->Load2DArrays_Repute();
        factions.LoadFactions(0);
        factions.LoadReputations();
        creature = NewCreature(5.0f, 5.0f);
        player = sandbox.MakePlayer(creature->m_idSelf);
    }
    // Puts the creature into the sandbox area at height 0. The caller gets a plain pointer and
    // does not delete it.
    RecordingCreature* NewCreature(float x, float y) {
        auto* c = new RecordingCreature();
        c->AddToArea(sandbox.Area(), x, y, 0.0f, 0, 0);
        return c;
    }
    // The item belongs to nobody and lies nowhere until a test equips it, stores it or sets its
    // possessor. Its m_idSelf can be used at once.
    CQVSItem* NewItem(int32_t base) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = base;
        return item;
    }
    // Puts the byte 'p' and the two command numbers before the body and returns the handler's own
    // result. Without a sender the message comes from the fixture's player; the invitation test
    // passes the second player to answer.
    int Send(uint8_t major, uint8_t minor, const Bytes& body, CQVSPlayer* from = nullptr) {
        Bytes frame = PlayerCommandsCat({Bytes{'p', major, minor}, body});
        from = from != nullptr ? from : player;
        return sandbox.m_pMessage->HandlePlayerToServerMessage(from->m_nPlayerID, frame.data(),
                                                               static_cast<uint32_t>(frame.size()));
    }
    // (type, group, first parameter) of each queued action.
    struct Queued {
        uint32_t type;
        uint16_t group;
        int64_t first;
        int64_t second;
    };
    // Copies the queue from head to tail, so the result stays valid after the actions are cleared
    // or replaced.
    static std::vector<Queued> Queue(CQVSObject* object) {
        std::vector<Queued> out;
        for (CQelLinkedListNode* pos = object->m_lQueuedActions.GetHeadPos(); pos != nullptr;
             pos = pos->m_pNext) {
            CQVSObjectActionNode* node = object->m_lQueuedActions.GetAtPos(pos);
            // Parameters go through uint32_t before they are widened, so an id with its top bit
            // set compares as a positive number.
            out.push_back({node->m_nActionId, node->m_nGroupActionId,
                           node->m_nNumParams > 0 ? static_cast<uint32_t>(node->m_pParameter[0]) : -1,
                           node->m_nNumParams > 1 ? static_cast<uint32_t>(node->m_pParameter[1]) : -1});
        }
        return out;
    }
    // Only the action types, in queue order, for checks where the ids and groups do not matter.
    static std::vector<uint32_t> Types(CQVSObject* object) {
        std::vector<uint32_t> out;
        for (const Queued& q : Queue(object)) {
            out.push_back(q.type);
        }
        return out;
    }
    // Returns the "cc" messages in the order they were sent, then empties the whole list. Messages
    // of other kinds are lost too, so a test that needs both cannot take them one after the other.
    std::vector<Feedback> TakeFeedback() {
        std::vector<Feedback> out;
        for (const auto& sent : sandbox.m_pMessage->m_lSent) {
            if (sent.kind == "cc") {
                out.push_back({sent.playerId, sent.feedbackId, sent.objectId});
            }
        }
        sandbox.m_pMessage->m_lSent.clear();
        return out;
    }
    // Picks one kind of message and, like TakeFeedback, throws away all the rest.
    std::vector<qeltest::RecordingMessage::Sent> TakeSent(const std::string& kind) {
        std::vector<qeltest::RecordingMessage::Sent> out;
        for (const auto& sent : sandbox.m_pMessage->m_lSent) {
            if (sent.kind == kind) {
                out.push_back(sent);
            }
        }
        sandbox.m_pMessage->m_lSent.clear();
        return out;
    }
    // The body of a walk command is 38 bytes: area id 8, point 12, walkValue 1, two dwords 8,
    // walkMode 1 and a closing id 8. walkValue ends up in m_nClientPathNumber, and a walkMode of 1
    // sets m_nWalkFlag.
    Bytes WalkBody(const Vector& point, uint8_t walkValue = 0, uint8_t walkMode = 0) {
        return PlayerCommandsCat({PlayerCommandsId(sandbox.Area()->m_idSelf), PlayerCommandsFloat(point.x),
                                  PlayerCommandsFloat(point.y), PlayerCommandsFloat(point.z),
                                  PlayerCommandsByte(walkValue), PlayerCommandsDword(1),
                                  PlayerCommandsDword(0), PlayerCommandsByte(walkMode),
                                  PlayerCommandsId(kPlayerCommandsNone)});
    }

    // Must stay declared before factions: members are built in declaration order, and factions
    // refers to the manager inside the sandbox.
    qeltest::CreatureSandbox sandbox;
    CFactionManager& factions;
    RecordingCreature* creature = nullptr;
    CQVSPlayer* player = nullptr;
};

TEST_F(PlayerCommands, DoorRequestQueuesOpenOrCloseUnlessBusyOrNotCommandable) {
    // No object has this id. The action is queued all the same, with bit 31 taken off again.
    const uint64_t door = 0x1234;
    struct Case {
        // Code 10021 gives action 20. Both 10020 and the unrelated code 1 give 21, so a code need
        // not be 10020 to be treated that way.
        uint16_t code;
        uint32_t type;
    } cases[] = {{10021, 20}, {10020, 21}, {1, 21}};
    for (const Case& c : cases) {
        creature->ClearAllActions(1);
        EXPECT_EQ(Send(6, 3, PlayerCommandsCat({PlayerCommandsId(door), PlayerCommandsWord(c.code)})), 1);
        const std::vector<Queued> queue = Queue(creature);
        ASSERT_EQ(queue.size(), 1u) << c.code;
        EXPECT_EQ(queue[0].type, c.type);
        EXPECT_EQ(queue[0].first, static_cast<int64_t>(door)) << "the door id, not looked up";
        EXPECT_EQ(queue[0].second, 0);
    }
    // An idle walk (state 1) is cleared; a door action under way (state 15)
    // is kept and the new one goes behind it.
    creature->ClearAllActions(1);
    creature->AddMoveToPointAction(0xFFFF, Vector(8.0f, 5.0f, 0.0f), sandbox.Area()->m_idSelf,
                                   kPlayerCommandsNone, 0, 0.0f, 0.0f);
    // One action is left instead of two, which shows that the walk went before the door action was
    // added.
    Send(6, 3, PlayerCommandsCat({PlayerCommandsId(door), PlayerCommandsWord(10021)}));
    EXPECT_EQ(Types(creature), (std::vector<uint32_t>{20}));
    Send(6, 3, PlayerCommandsCat({PlayerCommandsId(door + 1), PlayerCommandsWord(10020)}));
    EXPECT_EQ(Types(creature), (std::vector<uint32_t>{20, 21}));

    creature->ClearAllActions(1);
    creature->m_bCommandable = 0;
    Send(6, 3, PlayerCommandsCat({PlayerCommandsId(door), PlayerCommandsWord(10021)}));
    EXPECT_TRUE(Queue(creature).empty()) << "a creature that takes no commands gets nothing";
    creature->m_bCommandable = 1;
    // The door body is exactly 10 bytes, an id and a word. Eleven bytes here and eight in the next
    // check both give 0 and leave the queue empty.
    EXPECT_EQ(
        Send(6, 3,
             PlayerCommandsCat({PlayerCommandsId(door), PlayerCommandsWord(10021), PlayerCommandsByte(0)})),
        0)
        << "a byte left over";
    EXPECT_EQ(Send(6, 3, PlayerCommandsId(door)), 0) << "short";
    EXPECT_TRUE(Queue(creature).empty());
}

TEST_F(PlayerCommands, WalkRepeatsTheGoalStepsInCombatOrQueuesAMove) {
    CPathfindInformation* path = creature->m_pcPathfindInformation;
    // The goal is written straight into the path record, with no move queued, so an empty queue
    // after the command means that the repeat was recognised. 9.05 is 0.05 m from 9.0, inside the
    // 0.1 m limit.
    path->m_vEnd = Vector(9.0f, 5.0f, 0.0f);
    path->m_oidEndArea = sandbox.Area()->m_idSelf;
    EXPECT_EQ(Send(6, 1, WalkBody(Vector(9.05f, 5.0f, 0.0f), 7)), 1);
    EXPECT_TRUE(Queue(creature).empty()) << "the same goal within 0.1 m repeats the walk";
    EXPECT_EQ(path->m_nClientPathNumber, 7);

    // Moving: the new move joins the running group; idle: a new group.
    creature->AddMoveToPointAction(0xFFFF, Vector(9.0f, 5.0f, 0.0f), sandbox.Area()->m_idSelf,
                                   kPlayerCommandsNone, 0, 0.0f, 0.0f);
    // Read before the next command, which has to reuse this number.
    const uint16_t running = creature->m_nCurrentGroupActionId;
    Send(6, 1, WalkBody(Vector(12.0f, 5.0f, 0.0f), 0, 1));
    std::vector<Queued> queue = Queue(creature);
    // A single action in the old group: the new move took the place of the running one instead of
    // lining up behind it.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].type, 1u);
    EXPECT_EQ(queue[0].group, running);
    EXPECT_EQ(path->m_nWalkFlag, 1) << "walk mode 1 marks the path record";
    creature->ClearAllActions(1);
    Send(6, 1, WalkBody(Vector(14.0f, 5.0f, 0.0f)));
    queue = Queue(creature);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_NE(queue[0].group, running);
    creature->ClearAllActions(1);

    // Attacking a target 1 m along +x: a point within 1.5 m is a combat step.
    RecordingCreature* target = NewCreature(6.0f, 5.0f);
    // The creature stands at (5, 5) and faces the target along +x, so the kinds are 2 towards it,
    // 3 away, 4 to its left and 5 to its right.
    struct Case {
        Vector point;
        int kind;
    } cases[] = {
        {Vector(6.0f, 5.0f, 0.0f), 2},       {Vector(4.0f, 5.0f, 0.0f), 3},
        {Vector(5.0f, 6.0f, 0.0f), 4},       {Vector(5.0f, 4.0f, 0.0f), 5},
        {Vector(5.7072f, 5.7070f, 0.0f), 2}, {Vector(5.7000f, 5.7142f, 0.0f), 4},
        {Vector(4.2928f, 4.2930f, 0.0f), 3},
    };
    for (const Case& c : cases) {
        creature->calls.clear();
        // State and target are set again for each case, so no case depends on what the previous
        // command left behind.
        creature->m_nAIActionState = 2;
        creature->m_oidAIActionTarget = target->m_idSelf;
        creature->m_pcCombatRound->m_nPauseTimer = 0;
        EXPECT_EQ(Send(6, 1, WalkBody(c.point)), 1);
        ASSERT_EQ(creature->calls.size(), 1u) << c.point.x << "," << c.point.y;
        EXPECT_EQ(creature->calls[0], (RecordingCreature::Call{"step", target->m_idSelf, 0, {c.kind, 500}}))
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(creature->m_pcCombatRound->m_bRoundPaused, 1);
        EXPECT_EQ(creature->m_pcCombatRound->m_oidRoundPausedBy, creature->m_idSelf);
        // The same 500 that is passed to the step as its extra argument. The timer was set to 0
        // before the command, so the value comes from this step.
        EXPECT_EQ(creature->m_pcCombatRound->m_nPauseTimer, 500);
        EXPECT_TRUE(Queue(creature).empty());
    }
    // No object has this id. With no target to measure the direction from, the command fails and
    // no step is made.
    creature->m_oidAIActionTarget = 0x4321;
    creature->calls.clear();
    EXPECT_EQ(Send(6, 1, WalkBody(Vector(6.0f, 5.0f, 0.0f))), 0) << "the target is gone";
    EXPECT_TRUE(creature->calls.empty());
}

TEST_F(PlayerCommands, AttackOrdersTheCreatureAndIdlePartyMembers) {
    RecordingCreature* target = NewCreature(8.0f, 5.0f);
    RecordingCreature* busy = NewCreature(4.0f, 5.0f);
    RecordingCreature* idle = NewCreature(3.0f, 5.0f);
    // Already trying to attack something else, which is what keeps this member out of the order.
    busy->m_oidAttemptedAttackTarget = 0x999;
    creature->SetInParty(1, 0);
    // The player's own creature also fills a slot. The check for exactly one recorded call on it
    // shows that the party pass does not order it a second time.
    sandbox.m_lPartySlots.resize(3);
    sandbox.m_lPartySlots[0].m_pServerCreature = creature;
    sandbox.m_lPartySlots[1].m_pServerCreature = busy;
    sandbox.m_lPartySlots[2].m_pServerCreature = idle;
    EXPECT_EQ(Send(6, 2, PlayerCommandsCat({PlayerCommandsId(target->m_idSelf), PlayerCommandsWord(3)})), 1);
    ASSERT_EQ(creature->calls.size(), 1u);
    // Feat 3 and clearRound 1 go to the player's creature. The idle member below gets feat 0 and
    // no clearRound, but clearQueue, front and direct are all 1.
    EXPECT_EQ(creature->calls[0],
              (RecordingCreature::Call{
                  "attack", target->m_idSelf, 0, {3, 1, 0, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0}}));
    EXPECT_EQ(creature->m_oidOrderedAttackTarget, target->m_idSelf);
    EXPECT_TRUE(busy->calls.empty());
    ASSERT_EQ(idle->calls.size(), 1u);
    EXPECT_EQ(idle->calls[0].ints, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 10009, 1500, 1, 0, 0, 4, 0}));
    EXPECT_EQ(idle->m_oidOrderedAttackTarget, target->m_idSelf);

    idle->calls.clear();
    // In solo mode the order stops at the player's own creature.
    sandbox.PartyTable().m_bSoloMode = 1;
    Send(6, 2, PlayerCommandsCat({PlayerCommandsId(target->m_idSelf), PlayerCommandsWord(0)}));
    EXPECT_TRUE(idle->calls.empty()) << "solo mode";
    sandbox.PartyTable().m_bSoloMode = 0;
}

TEST_F(PlayerCommands, EquipChecksTheSlotAndResumesTheFight) {
    CQVSItem* sword = NewItem(kSword);
    CQVSItem* ring = NewItem(kRing);
    RecordingCreature* foe = NewCreature(6.0f, 5.0f);
    // The fight to resume is taken from the target of the combat round; without one there would be
    // nothing to attack after equipping.
    creature->m_pcCombatRound->m_oidRoundTarget = foe->m_idSelf;
    // Gives the queue something to lose, so the recorded length of 0 shows that it was cleared.
    creature->AddMoveToPointAction(0xFFFF, Vector(9.0f, 5.0f, 0.0f), sandbox.Area()->m_idSelf,
                                   kPlayerCommandsNone, 0, 0.0f, 0.0f);
    EXPECT_EQ(
        Send(12, 1, PlayerCommandsCat({PlayerCommandsId(sword->m_idSelf), PlayerCommandsDword(0x40000)})), 1);
    ASSERT_EQ(creature->calls.size(), 2u);
    // Slot 0x40000 is not in the sword's mask of 48, yet the order is accepted. The ring's mask
    // lacks it too, and the ring is refused below.
    EXPECT_EQ(creature->calls[0], (RecordingCreature::Call{"equip", sword->m_idSelf, 0x40000, {1, 1, 1, 0}}))
        << "the queue is cleared first";
    EXPECT_EQ(creature->calls[1].what, "attack");
    EXPECT_EQ(creature->calls[1].first, foe->m_idSelf);
    // Feat and clearRound are 0 and direct is 1, unlike the attack the player orders by hand,
    // which has clearRound 1 and direct 0.
    EXPECT_EQ(creature->calls[1].ints, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 10009, 1500, 1, 0, 0, 4, 0}));

    creature->calls.clear();
    EXPECT_EQ(
        Send(12, 1, PlayerCommandsCat({PlayerCommandsId(ring->m_idSelf), PlayerCommandsDword(0x40000)})), 1);
    EXPECT_TRUE(creature->calls.empty());
    std::vector<qeltest::RecordingMessage::Sent> cancels = TakeSent("equip");
    // Nothing has emptied the sent list since the test began, so a count of one also shows that
    // the accepted sword drew no such answer.
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].objectId, ring->m_idSelf);
    // In an "equip" message the minor field carries the refused slot, so the client can tell which
    // request was turned down.
    EXPECT_EQ(cancels[0].minor, 0x40000);
    Send(12, 1, PlayerCommandsCat({PlayerCommandsId(0x4444), PlayerCommandsDword(0x10)}));
    EXPECT_EQ(TakeSent("equip").size(), 1u) << "an id that is no item";
    Send(12, 1,
         PlayerCommandsCat(
             {PlayerCommandsId(sword->m_idSelf), PlayerCommandsDword(0x10), PlayerCommandsByte(1)}));
    EXPECT_TRUE(TakeSent("equip").empty()) << "an over-long body is ignored without an answer";
}

TEST_F(PlayerCommands, WeaponPairUnequipsAWornPairOrSwapsHands) {
    CQVSItem* a = NewItem(kSword);
    CQVSItem* b = NewItem(kShield);
    CQVSItem* other = NewItem(kShield);
    // 0x10 and 0x20 are the two hand slots, and together they make up the sword's mask of 48.
    creature->m_pInventory->PutItemInSlot(0x10, a->m_idSelf);
    creature->m_pInventory->PutItemInSlot(0x20, b->m_idSelf);
    // The dword between the ids says whether a second item follows: 1 here, and 0 in the last
    // command, whose body ends there.
    EXPECT_EQ(Send(12, 11,
                   PlayerCommandsCat({PlayerCommandsId(a->m_idSelf), PlayerCommandsDword(1),
                                      PlayerCommandsId(b->m_idSelf)})),
              1);
    // Both items are already in the hands, so the same command takes them off, A first and then B.
    EXPECT_EQ(creature->calls,
              (std::vector<RecordingCreature::Call>{{"unequip", a->m_idSelf, kPlayerCommandsNone, {1, 0}},
                                                    {"unequip", b->m_idSelf, kPlayerCommandsNone, {1, 0}}}));

    // B carried while another item fills the left hand.
    creature->calls.clear();
    creature->m_pInventory->PutItemInSlot(0x20, other->m_idSelf);
    // AddItem takes the address of the pointer, so it gets a copy and b still names the shield
    // afterwards.
    CQVSItem* carried = b;
    creature->m_pcItemRepository->AddItem(&carried, 0, 0, 0);
    Send(12, 11,
         PlayerCommandsCat(
             {PlayerCommandsId(a->m_idSelf), PlayerCommandsDword(1), PlayerCommandsId(b->m_idSelf)}));
    // The order is part of the check: B to the left hand, A to the right, and only then is the
    // displaced shield taken off.
    EXPECT_EQ(creature->calls, (std::vector<RecordingCreature::Call>{
                                   {"equip", b->m_idSelf, 0x20, {1, 0, 1, 0}},
                                   {"equip", a->m_idSelf, 0x10, {1, 0, 1, 0}},
                                   {"unequip", other->m_idSelf, kPlayerCommandsNone, {1, 0}}}));

    creature->calls.clear();
    Send(12, 11, PlayerCommandsCat({PlayerCommandsId(a->m_idSelf), PlayerCommandsDword(0)}));
    EXPECT_EQ(creature->calls,
              (std::vector<RecordingCreature::Call>{{"unequip", a->m_idSelf, kPlayerCommandsNone, {1, 0}}}))
        << "A alone, already in a hand";
}

TEST_F(PlayerCommands, InvitationsAnswerInOrderAndAcceptUsesThePendingInviter) {
    creature->m_bPlayerControlled = 1;
    creature->m_pStats->m_bIsPC = 1;
    // Inviter and invitee start in different factions, 1 and 3, so the change of faction at the
    // end proves that the invitee joined.
    factions.GetFaction(1)->AddMember(creature->m_idSelf, 1);
    RecordingCreature* invitee = NewCreature(7.0f, 5.0f);
    invitee->m_bPlayerControlled = 1;
    invitee->m_pStats->m_bIsPC = 1;
    factions.GetFaction(3)->AddMember(invitee->m_idSelf, 1);
    CQVSPlayer* second = sandbox.MakePlayer(invitee->m_idSelf);
    const uint32_t me = player->m_nPlayerID;
    const uint64_t id = invitee->m_idSelf;
    // Drops whatever joining the factions sent, so the first comparison sees only the answer to
    // the invitation.
    TakeFeedback();

    // Each obstacle is set up, answered and removed before the next one, so every number belongs
    // to a single cause: 34 already invited, 35 has an offer of its own out, 39 ignores the
    // inviter, 202 already has a party.
    invitee->m_bInvitedToParty = 1;
    Send(14, 9, PlayerCommandsId(id));
    EXPECT_EQ(TakeFeedback(), (std::vector<Feedback>{{me, 34, id}}));
    invitee->m_bInvitedToParty = 0;
    invitee->AddToInvitationsOffered(0x777);
    Send(14, 9, PlayerCommandsId(id));
    EXPECT_EQ(TakeFeedback(), (std::vector<Feedback>{{me, 35, id}}));
    invitee->RemoveFromInvitationsOffered(0x777);
    invitee->AddToInvitationsIgnored(creature->m_idSelf);
    Send(14, 9, PlayerCommandsId(id));
    EXPECT_EQ(TakeFeedback(), (std::vector<Feedback>{{me, 39, id}}));
    invitee->m_pInvitationsIgnored->DelIndex(0);
    RecordingCreature* partner = NewCreature(7.5f, 5.0f);
    partner->m_bPlayerControlled = 1;
    // A second member makes faction 3 a party; with the invitee alone in it the invitation goes
    // through below.
    factions.GetFaction(3)->AddMember(partner->m_idSelf, 1);
    Send(14, 9, PlayerCommandsId(id));
    EXPECT_EQ(TakeFeedback(), (std::vector<Feedback>{{me, 202, id}})) << "the invitee already has a party";
    factions.GetFaction(3)->RemoveMember(partner->m_idSelf);
    TakeFeedback();

    Send(14, 9, PlayerCommandsId(id));
    EXPECT_EQ(TakeFeedback(),
              (std::vector<Feedback>{{second->m_nPlayerID, 37, creature->m_idSelf}, {me, 36, id}}));
    ASSERT_EQ(sandbox.m_pMessage->m_lPopUps.size(), 1u);
    EXPECT_EQ(sandbox.m_pMessage->m_lPopUps[0].objectId, id);
    EXPECT_EQ(sandbox.m_pMessage->m_lPopUps[0].kind, 1);

    // A wrong id must not use up the invitation either, since the next command still accepts it.
    Send(14, 11, PlayerCommandsId(0x5555), second);
    EXPECT_TRUE(TakeFeedback().empty()) << "a bad id has no effect";
    EXPECT_EQ(invitee->m_pStats->m_nFactionId, 3);
    // The none id means whoever has an invitation pending, so the client need not name the
    // inviter.
    Send(14, 11, PlayerCommandsId(kPlayerCommandsNone), second);
    EXPECT_EQ(invitee->m_pStats->m_nFactionId, 1) << "the pending inviter's party";
    // Both members of the joined party are told about the newcomer, the inviter first.
    EXPECT_EQ(TakeFeedback(), (std::vector<Feedback>{{me, 38, id}, {second->m_nPlayerID, 38, id}}));
}

TEST_F(PlayerCommands, PartyLockRefusesLeavingAndRemoving) {
    creature->m_bPlayerControlled = 1;
    factions.GetFaction(1)->AddMember(creature->m_idSelf, 1);
    TakeFeedback();
    sandbox.Internal()->m_pServerInfo->m_bPartyChangeLocked = 1;
    Send(14, 6, PlayerCommandsId(kPlayerCommandsNone));
    Send(14, 7, PlayerCommandsId(creature->m_idSelf));
    // Leaving answers 196 and removing answers 197. Both name no object, even though the second
    // command carried a creature's id.
    EXPECT_EQ(TakeFeedback(), (std::vector<Feedback>{{player->m_nPlayerID, 196, kPlayerCommandsNone},
                                                     {player->m_nPlayerID, 197, kPlayerCommandsNone}}));
    EXPECT_EQ(creature->m_pStats->m_nFactionId, 1);
    sandbox.Internal()->m_pServerInfo->m_bPartyChangeLocked = 0;
}

// A cast order names a power of the power table that the creature knows in
// one of its class slots and can pay; anything else is dropped.
TEST_F(PlayerCommands, CastingNeedsAKnownPowerOfTheTable) {
    // Plenty of points, so a case that is dropped cannot have been dropped for its cost.
    creature->m_pStats->m_nCurrentPsiPoints = 100;
    // Power 0 is known in class slot 0 and nowhere else.
    creature->m_pStats->m_ClassInfo[0].AddKnownSpell(0, 0);
    struct Case {
        uint32_t power;
        uint8_t classIndex;
        bool queued;
    } cases[] = {
        {0, 0, true},    // known
        {1, 0, false},   // in the table, not known
        {77, 0, false},  // not in the table
        {0, 2, false},   // no such class slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        creature->calls.clear();
        // The body is 16 bytes: power, class index, three single bytes and the target id, here the
        // caster itself.
        Send(6, 18,
             PlayerCommandsCat({PlayerCommandsDword(c.power), PlayerCommandsByte(c.classIndex),
                                PlayerCommandsByte(0), PlayerCommandsByte(0), PlayerCommandsByte(1),
                                PlayerCommandsId(creature->m_idSelf)}));
        if (c.queued) {
            EXPECT_EQ(creature->calls, (std::vector<RecordingCreature::Call>{
                                           {"cast", creature->m_idSelf, 0, {static_cast<int>(c.power), c.classIndex}}}));
        } else {
            EXPECT_TRUE(creature->calls.empty());
        }
    }
}

// The sound forms of commands that would otherwise reach too far.
TEST_F(PlayerCommands, CommandsStayWithinThePlayersReach) {
    CServerQelAppInternal* server = sandbox.Internal();
    // Talking with a short body names no object 0.
    EXPECT_EQ(Send(6, 8, Bytes(4, 0)), 0);
    EXPECT_TRUE(Queue(creature).empty());
    // No object has this id, and the talk action is queued with it all the same.
    EXPECT_EQ(Send(6, 8, PlayerCommandsId(0x321)), 1);
    ASSERT_EQ(Types(creature), (std::vector<uint32_t>{24}));
    EXPECT_EQ(Queue(creature)[0].first, 0x321);
    creature->ClearAllActions(1);

    // Setting the pause obeys "PauseAndPlay" like toggling it.
    server->m_pServerInfo->m_bPauseAndPlay = 0;
    // Minor 25 sets the pause to the value given and minor 24 flips it. With the option on, the
    // same two commands first pause the game and then release it.
    Send(6, 25, PlayerCommandsDword(1));
    Send(6, 24, {});
    EXPECT_FALSE(server->GetPauseState(2));
    server->m_pServerInfo->m_bPauseAndPlay = 1;
    Send(6, 25, PlayerCommandsDword(1));
    EXPECT_TRUE(server->GetPauseState(2));
    Send(6, 24, {});
    EXPECT_FALSE(server->GetPauseState(2));

    // Giving: a party giver holding the item; a stranger or someone else's
    // item gives nothing.
    RecordingCreature* stranger = NewCreature(6.0f, 6.0f);
    CQVSPlaceable* chest = new CQVSPlaceable();
    CQVSItem* item = NewItem(kRing);
    // The stranger really holds the item, so only its place outside the party can refuse the first
    // command. In the second the giver is right and the possessor is wrong.
    item->SetPossessor(stranger->m_idSelf, 0, 0, kPlayerCommandsNone);
    Send(6, 36,
         PlayerCommandsCat({PlayerCommandsId(stranger->m_idSelf), PlayerCommandsId(item->m_idSelf),
                            PlayerCommandsId(chest->m_idSelf), PlayerCommandsDword(1)}));
    Send(6, 36,
         PlayerCommandsCat({PlayerCommandsId(creature->m_idSelf), PlayerCommandsId(item->m_idSelf),
                            PlayerCommandsId(chest->m_idSelf), PlayerCommandsDword(1)}));
    EXPECT_TRUE(Queue(stranger).empty());
    EXPECT_TRUE(Queue(creature).empty());
    // The possessor is the only thing changed since the refused command, and now the give action,
    // type 34, is queued.
    item->SetPossessor(creature->m_idSelf, 0, 0, kPlayerCommandsNone);
    Send(6, 36,
         PlayerCommandsCat({PlayerCommandsId(creature->m_idSelf), PlayerCommandsId(item->m_idSelf),
                            PlayerCommandsId(chest->m_idSelf), PlayerCommandsDword(1)}));
    EXPECT_EQ(Types(creature), (std::vector<uint32_t>{34}));
    creature->ClearAllActions(1);

    // A disguise comes off the player's own creature only.
    for (RecordingCreature* who : {stranger, static_cast<RecordingCreature*>(creature)}) {
        CGameEffect* disguise = new CGameEffect();
        disguise->m_nType = CQVSEffectListHandler::EFFECT_DISGUISE;
        who->ApplyEffect(disguise, 0, 0);
    }
    Send(6, 30, PlayerCommandsId(stranger->m_idSelf));
    Send(6, 30, PlayerCommandsId(creature->m_idSelf));
    EXPECT_EQ(stranger->m_appliedEffects.m_nCount, 1);
    EXPECT_EQ(creature->m_appliedEffects.m_nCount, 0);

    // Taking everything needs the container the player has open.
    chest->m_bHasInventory = 1;
    chest->m_bOpen = 1;
    // The chest's list and the item's possessor are two sides of the same fact and are set
    // together, as if the item had been put in normally.
    chest->m_lItems.Add(item->m_idSelf);
    item->SetPossessor(chest->m_idSelf, 0, 0, kPlayerCommandsNone);
    Send(25, 2, PlayerCommandsCat({PlayerCommandsId(chest->m_idSelf), PlayerCommandsDword(1)}));
    EXPECT_EQ(chest->m_lItems.m_nCount, 1) << "not the player's open container: closed, nothing taken";
    // The refused command closed the chest, so it has to be opened again before the valid one.
    chest->m_bOpen = 1;
    player->m_pContainerGUI->m_oidContainer = chest->m_idSelf;
    Send(25, 2, PlayerCommandsCat({PlayerCommandsId(chest->m_idSelf), PlayerCommandsDword(1)}));
    EXPECT_EQ(chest->m_lItems.m_nCount, 0);
    // The item has moved to the player's creature as well as leaving the chest.
    EXPECT_EQ(item->GetPossessor(), creature->m_idSelf);
    delete chest;
}

}  // namespace

namespace {

// Every minor of the command families, with every length of a body made of
// the creature's own id, is read within its bytes and leaves the server
// standing.
TEST_F(PlayerCommands, EveryMinorReadsOnlyItsBody) {
    // Eight copies of a real id make 64 bytes, so an id read at offset 0, 8, 16 and so on names an
    // existing object and the handler gets past its lookups.
    Bytes pattern;
    for (int i = 0; i < 8; ++i) {
        const Bytes id = PlayerCommandsId(creature->m_idSelf);
        pattern.insert(pattern.end(), id.begin(), id.end());
    }
    // Five majors with 42 minors each, less the three skipped, make 207 commands. With lengths 0
    // to 64 that is 13455 messages.
    for (uint8_t major : {6, 12, 13, 14, 25}) {
        for (uint8_t minor = 0; minor <= 41; ++minor) {
            if (major == 6 && (minor == 24 || minor == 25 || minor == 31)) {
                continue;  // pause and export touch the whole server
            }
            // The length runs up to and including the full pattern, so bodies that are cut short,
            // exact and too long all occur.
            for (size_t length = 0; length <= pattern.size(); ++length) {
                Send(major, minor, Bytes(pattern.begin(), pattern.begin() + static_cast<long>(length)));
                // Keeps orders queued by one message from piling up or changing how the next one
                // is handled.
                creature->ClearAllActions(1);
            }
        }
    }
    // No result is checked inside the loops. This shows that the player still has the same
    // creature after all the messages.
    EXPECT_EQ(player->GetGameObject(), creature);
}

}  // namespace
