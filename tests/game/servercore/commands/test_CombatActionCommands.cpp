/*
 * Runs script commands by number against a caller in a sandbox area and checks what they queue,
 * push or send. The caller is a recording creature: its overrides for casts, equips and talents
 * store the arguments instead of queuing, so the action queue shows only what other commands add.
 * Arguments travel over the script stack, and results are popped from it. Dice are made
 * predictable by searching for a seed that yields the wanted d20 rolls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CQVCCreature.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "TouchAttack.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

// The target that a cast at a location passes on instead of an object.
const uint32_t kNone = 0x7F000000;

// A creature that records what the cast, equip and talent builders get.
class RecordingCreature : public CQVSCreature {
public:
    struct Cast {
        uint32_t power;
        uint8_t classIndex;
        uint8_t casterLevel;
        int path;
        int visual;
        int areaTarget;
        uint64_t target;
    };
    // Keeps just the arguments the tests look at and returns 1 without calling the base class, so
    // nothing real is queued.
    int AddCastSpellActions(uint32_t power, uint8_t classIndex, uint8_t, uint8_t, int, const Vector&, uint64_t target,
                            int, int areaTarget, int, int visual, int path, int, int, uint8_t casterLevel,
                            int) override {
        casts.push_back({power, classIndex, casterLevel, path, visual, areaTarget, target});
        return 1;
    }
    int AddEquipItemActions(uint64_t item, uint32_t slot, int, int, uint16_t, int, int, int) override {
        equips.push_back({item, slot});
        return 1;
    }
    int AddUseTalentOnObjectActions(int type, int id, uint64_t target, uint8_t, uint64_t, int, uint8_t,
                                    uint8_t) override {
        talents.push_back({type, id, target});
        return 1;
    }
    std::vector<Cast> casts;
    std::vector<std::pair<uint64_t, uint32_t>> equips;
    struct Talent {
        int type;
        int id;
        uint64_t target;
    };
    std::vector<Talent> talents;
};

// The first seed from which the d20s come out as asked (0 means any).
unsigned SeedFor(int first, int second) {
    // Seeds start at 1, so 0 is free to mean that none was found. The rolls are computed the way
    // the tests expect the attack to draw them, as rand % 20 + 1, the attack first and the
    // confirmation second; another draw in between would spoil the seed.
    for (unsigned seed = 1; seed < 200000; ++seed) {
        srand_wincompatible(seed);
        const int a = rand_wincompatible() % 20 + 1;
        const int b = rand_wincompatible() % 20 + 1;
        if (a == first && (second == 0 || b == second)) {
            return seed;
        }
    }
    return 0;
}

class CombatActionCommands : public ::testing::Test {
protected:
    CombatActionCommands() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        caller = new RecordingCreature();
        caller->AddToArea(sandbox.Area(), 2.0f, 2.0f, 0.0f, 0, 0);
        caller->m_bCommandable = 1;
        other = sandbox.NewCreature(sandbox.Area(), 4.0f, 2.0f);
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(6.0f, 2.0f, 0.0f), 0);
    }
    ~CombatActionCommands() override {
        // Takes the command implementer off the virtual machine while the sandbox still exists; as
        // a member, the sandbox is destroyed only after this body.
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
        // Seed 1 is the state of a C generator that was never seeded, so a seed picked here does
        // not leak into later tests.
        srand_wincompatible(1);
    }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1, int valid = 1) {
        return qeltest::CallCommand(Commands(), id, args, argc, static_cast<uint32_t>(caller->m_idSelf), valid);
    }
    // For commands that return an integer. The value starts at -1, so a failed pop cannot pass for
    // a result of 0 or 1.
    int Int(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        int value = -1;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    // Script objects are 32 bits wide while m_idSelf has 64, hence the cast.
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    static int Powers() { return g_pRules->m_pSpellArray->m_nNumSpells; }

    qeltest::CreatureSandbox sandbox;
    RecordingCreature* caller = nullptr;
    CQVSCreature* other = nullptr;
    CQVSPlaceable* placeable = nullptr;
};

TEST(TouchAttackOutcome, NaturalOneMissesAndNaturalTwentyConfirms) {
    const struct {
        int roll, bonus, defence, confirm, result;
    } cases[] = {
        {1, 50, 10, 0, 0},   // a 1 misses whatever the bonus
        {20, 0, 15, 15, 2},  // a 20 confirmed is a critical hit
        {20, 0, 15, 14, 1},  // a 20 not confirmed still hits
        {20, -30, 40, 20, 1},
        {10, 5, 15, 0, 1},  // roll plus bonus reaching the defence hits
        {9, 5, 15, 0, 0},
    };
    // The result is 0 for a miss, 1 for a hit and 2 for a critical hit. In the row with bonus -30
    // the roll of 20 hits against 40, but the confirming 20 gives only -10: a natural 20 does not
    // confirm by itself. In the last row 9 + 5 = 14 falls one short of 15.
    for (const auto& c : cases) {
        EXPECT_EQ(TouchAttack::Outcome(c.roll, c.bonus, c.defence, c.confirm), c.result)
            << c.roll << " " << c.bonus << " " << c.defence << " " << c.confirm;
    }
}

TEST_F(CombatActionCommands, TouchAttacksRollAgainstCreaturesOnly) {
    // Seeded: a 20 followed by a confirmation of 20 and of 1.
    for (int confirm : {20, 1}) {
        const unsigned seed = SeedFor(20, confirm);
        ASSERT_NE(seed, 0u);
        // Seeded right before the attack, so that its first two draws are the ones searched for.
        srand_wincompatible(seed);
        TouchAttack attack;
        attack.Resolve(caller, other, 0);
        EXPECT_EQ(attack.m_nRoll, 20);
        // Computed from the actual bonus and defence, since whether a confirmation of 20 or 1
        // suffices depends on the two creatures.
        EXPECT_EQ(attack.m_nResult, confirm + attack.m_nBonus >= attack.m_nDefence ? 2 : 1) << confirm;
    }
    const unsigned ones = SeedFor(1, 0);
    ASSERT_NE(ones, 0u);
    srand_wincompatible(ones);
    EXPECT_EQ(Int(146, {O(other)}), 0) << "a 1 misses";

    // A placeable or a door is hit without a roll.
    srand_wincompatible(77);
    // Remembers the first number after the seed. If the same number still comes after the command,
    // the command drew none.
    const int next = rand_wincompatible();
    srand_wincompatible(77);
    EXPECT_EQ(Int(147, {O(placeable)}), 1);
    EXPECT_EQ(rand_wincompatible(), next) << "no die was rolled";
    // No target: a miss without feedback.
    EXPECT_EQ(Int(146, {ObjectArg{0x00ABCDEF}}), 0);

    // Feedback of kind 13 to the caller's player, with bonus and roll; none
    // when the script asks for none.
    CQVSPlayer* player = sandbox.MakePlayer(caller->m_idSelf);
    (void)player;
    auto& sent = sandbox.m_pMessage->m_lSent;
    sent.clear();
    srand_wincompatible(SeedFor(20, 20));
    Int(147, {O(other)});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, "cc");
    EXPECT_EQ(sent[0].minor, 13);
    // The roll itself is sent along, not the total.
    EXPECT_EQ(sent[0].int1, 20);
    sent.clear();
    // The second argument, 0, switches the feedback off; the call before leaves it out and gets
    // the message.
    Int(146, {O(other), 0});
    EXPECT_TRUE(sent.empty());
}

TEST_F(CombatActionCommands, CastingChecksPowerPathAndClass) {
    const int count = Powers();
    // The fourth argument is the cheat flag and the last the path. The 7 does not reach the cast,
    // whose caster level is recorded as 255.
    ASSERT_EQ(Call(48, {count, O(other), 0, 1, 7, 4}).code, 0);
    ASSERT_EQ(caller->casts.size(), 1u) << "a power id equal to the count passes";
    EXPECT_EQ(caller->casts[0].power, static_cast<uint32_t>(count));
    EXPECT_EQ(caller->casts[0].path, 5) << "path 4 becomes 5";
    EXPECT_EQ(caller->casts[0].classIndex, 255) << "a cheat needs no class";
    EXPECT_EQ(caller->casts[0].casterLevel, 255);
    EXPECT_EQ(caller->casts[0].target, other->m_idSelf);
    caller->casts.clear();
    const struct {
        int power, path;
    } refused[] = {{count, 6}, {count, -1}, {count + 1, 0}, {-1, 0}};
    // Power ids from 0 to the count pass, so count + 1 and -1 are just outside, as are paths 6 and
    // -1. A refused cast still returns code 0, so only the empty record shows it.
    for (const auto& r : refused) {
        ASSERT_EQ(Call(48, {r.power, O(other), 0, 1, 0, r.path}).code, 0);
    }
    EXPECT_TRUE(caller->casts.empty());

    // Without the cheat: neither a Psi class nor a special ability casts nothing;
    // a special ability casts as class 254 at its own level.
    ASSERT_EQ(Call(48, {count, O(other), 0, 0, 0, 0}).code, 0);
    EXPECT_TRUE(caller->casts.empty());
    CQVSCreatureStats_SpecialAbility ability;
    ability.m_nPower = count;
    ability.m_nCasterLevel = 9;
    // With this ability in the list the caller may cast the same power that was refused just
    // before.
    caller->m_pStats->m_lstSpecialAbilities.push_back(ability);
    CScriptLocation location;
    location.m_vPosition = Vector(5.0f, 5.0f, 0.0f);
    ASSERT_EQ(Call(234, {count, StructArg{2, &location}, 0, 0, 2}).code, 0);
    ASSERT_EQ(caller->casts.size(), 1u);
    EXPECT_EQ(caller->casts[0].classIndex, 254);
    EXPECT_EQ(caller->casts[0].casterLevel, 9);
    EXPECT_EQ(caller->casts[0].areaTarget, 1);
    // A cast at a location has no target object; the area flag marks it as such.
    EXPECT_EQ(caller->casts[0].target, kNone);

    // The visual casts ask for no commandable caller.
    caller->casts.clear();
    caller->m_bCommandable = 0;
    ASSERT_EQ(Call(501, {count, O(other), 3}).code, 0);
    // The same call with the cheat went through earlier. Now it adds nothing, so the single
    // recorded cast is the visual one from command 501.
    ASSERT_EQ(Call(48, {count, O(other), 0, 1, 0, 0}).code, 0);
    ASSERT_EQ(caller->casts.size(), 1u);
    EXPECT_EQ(caller->casts[0].visual, 1);
    EXPECT_EQ(caller->casts[0].path, 3);
}

TEST_F(CombatActionCommands, TalentsEquipsAndSurrender) {
    // A talent of no type queues nothing but still takes both arguments, so
    // the script's stack stays whole.
    CScriptTalent none;
    qeltest::CommandCall call = Call(309, {StructArg{3, &none}, O(other)});
    EXPECT_EQ(call.code, 0);
    // Equal heights mean the command popped just what was pushed, even though it did nothing.
    EXPECT_EQ(call.heightAfter, call.heightBefore);
    EXPECT_TRUE(caller->talents.empty());
    CScriptTalent feat;
    feat.m_nType = 1;
    feat.m_nId = 8;
    call = Call(309, {StructArg{3, &feat}, O(other)});
    EXPECT_EQ(call.heightAfter, call.heightBefore);
    ASSERT_EQ(caller->talents.size(), 1u);
    EXPECT_EQ(caller->talents[0].id, 8);
    EXPECT_EQ(caller->talents[0].target, other->m_idSelf);

    CQVSItem* item = new CQVSItem();
    ASSERT_EQ(Call(32, {ObjectArg{static_cast<uint32_t>(item->m_idSelf)}, 20}).code, 0);
    // Slot number 3 arrives as the bit mask 1 << 3 = 8.
    ASSERT_EQ(Call(32, {ObjectArg{static_cast<uint32_t>(item->m_idSelf)}, 3, 0}).code, 0);
    ASSERT_EQ(caller->equips.size(), 1u) << "slot 20 does nothing";
    EXPECT_EQ(caller->equips[0].second, 8u);

    caller->m_pStats->m_bIsPC = 0;
    ASSERT_EQ(Call(379, {}).code, 0);
    // The talent and equip commands above were only recorded, so the one action in the queue comes
    // from command 379.
    ASSERT_EQ(caller->m_lQueuedActions.Count(), 1);
    EXPECT_EQ(caller->m_lQueuedActions.GetAtPos(caller->m_lQueuedActions.GetHeadPos())->m_nActionId, 65u);
    EXPECT_EQ(Int(872, {O(caller)}), 1);
    EXPECT_EQ(Int(872, {O(other)}), 0);
    EXPECT_EQ(Int(872, {O(placeable)}), 0);
}

TEST_F(CombatActionCommands, CombatStatesOfTheNamedCreature) {
    // Kind 1 is a real fight; the scripted commands below use kind 2, and command 791 with 0 ends
    // only that kind.
    other->SetCombatState(1, 1, 0);
    ASSERT_EQ(Call(791, {O(other), 0}).code, 0);
    EXPECT_EQ(other->m_bCombatState, 1) << "a real fight is not faked away";
    // Acts on the creature passed in, not on the caller, and ends a real fight too.
    ASSERT_EQ(Call(54, {O(other)}).code, 0);
    EXPECT_EQ(other->m_bCombatState, 0) << "CancelCombat ends the named creature's fight";

    ASSERT_EQ(Call(791, {O(other), 1}).code, 0);
    EXPECT_EQ(other->m_bCombatState, 1);
    EXPECT_EQ(other->m_nCombatKind, 2);
    // This time the state is a scripted one, so the same call that failed above ends it.
    ASSERT_EQ(Call(791, {O(other), 0}).code, 0);
    EXPECT_EQ(other->m_bCombatState, 0);

    // Attack adds to the combat round and queues only the Combat action.
    ASSERT_EQ(Call(37, {O(other), 5}).code, 0);
    ASSERT_EQ(caller->m_lQueuedActions.Count(), 1);
    EXPECT_EQ(caller->m_lQueuedActions.GetAtPos(caller->m_lQueuedActions.GetHeadPos())->m_nActionId, 63u);
}

TEST_F(CombatActionCommands, AFlourishWaitsForTheLastOneToEnd) {
    CQVCCreature twin;
    other->AttachmentFromClientObject(&twin);
    ASSERT_EQ(Call(847, {O(other)}).code, 0);
    EXPECT_EQ(twin.m_nFlourishTimer, 1000);
    EXPECT_EQ(other->m_bCombatState, 1);
    EXPECT_EQ(other->m_nCombatKind, 2) << "a flourish is a scripted combat state";
    // Ends the scripted state but leaves the twin's timer at 1000, so the next command meets a
    // flourish still running.
    other->SetCombatState(0, 2, 0);
    ASSERT_EQ(Call(847, {O(other)}).code, 0);
    // Had a new flourish begun, the combat state would be 1 again.
    EXPECT_EQ(other->m_bCombatState, 0) << "the second flourish only recomputes the overlays";
    twin.m_nFlourishTimer = 0;
    ASSERT_EQ(Call(847, {O(caller)}).code, 0) << "a creature without a twin: nothing";
    // The twin is a local and is destroyed on return, while the creature lives on in the sandbox,
    // so the link has to be cut first.
    other->DetachFromClientObject();
}

}  // namespace
