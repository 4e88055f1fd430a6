/*
 * Runs script commands by number in a small sandbox world and checks the status they return and
 * the values they leave on the virtual machine's stack. The fixture builds two creatures and a
 * placeable under a five-row power table. A test writes record fields straight into those objects,
 * runs a command through Call and pops its answer with Int or Object. The calling object, where a
 * command reads one, is passed as the last argument of these helpers. The stack and the random
 * generator are shared global state, so answers are popped at once and the generator is seeded
 * before a die matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVCCreature.h"
#include "CQVRules.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

// Stands for no object, both as an expected answer and as a caller. Call turns this value into a
// cleared caller flag, so passing it means that the command runs without a calling object.
const uint32_t kPowerQueryCommandsNone = 0x7F000000;
const uint32_t kPowerQueryCommandsUnknown = 0x00ABCDEF;

// Powers by row: innate level and how a target resists them.
enum Power { kInnate3, kInnate7, kInnate2Resistible, kNeverResisted, kNotRolled, kNumPowers };

// The enum values double as row numbers, so the cells must stay in the order of Power. A new power
// needs an enumerator before kNumPowers and a row at the same place.
qeltest::SandboxRules PowerRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable& spells = rules.tables["SPELLS"];
    // Cells pair with these columns by position: the row of kInnate7 has Inate 7, UserType 1 and
    // PsiPoints 4. The UserType values 1, 2 and 0 are what separates the resistible, never
    // resisted and not rolled powers.
    spells.columns = {"Label", "Inate", "UserType", "PsiPoints"};
    spells.cells = {{"three", "3", "1", "4"},
                    {"seven", "7", "1", "4"},
                    {"two", "2", "1", "4"},
                    {"never", "2", "2", "4"},
                    {"other", "2", "0", "4"}};
    // Labels run from 0 to 4, one for each of the five rows of cells, so label and row number
    // agree.
    for (int i = 0; i < kNumPowers; ++i) {
        spells.rowLabels.push_back(std::to_string(i));
    }
    return rules;
}

class PowerQueryCommands : public ::testing::Test {
protected:
    // The rules go into the sandbox before anything is created in it. The commands object must be
    // installed as implementer before the first call, and the placeable stands in the same area as
    // the creatures to serve as the object of the wrong kind.
    PowerQueryCommands() : sandbox(PowerRules()) {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        caster = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        target = sandbox.NewCreature(sandbox.Area(), 3.0f, 1.0f);
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(5.0f, 1.0f, 0.0f), 0);
    }
    // The body runs before the sandbox member is destroyed, so the virtual machine is still there
    // to drop its implementer. Reseeding with 1 keeps the seeds chosen in a test from reaching the
    // tests that run after it.
    ~PowerQueryCommands() override {
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
        srand_wincompatible(1);
    }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    // The argument count of -1 leaves the count to the harness. The last value passed on is the
    // caller flag, 1 for a real id and 0 for kPowerQueryCommandsNone.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args,
                              uint32_t caller = kPowerQueryCommandsNone) {
        return qeltest::CallCommand(Commands(), id, args, -1, caller,
                                    caller != kPowerQueryCommandsNone ? 1 : 0);
    }
    // The expectations do not stop the test, so a failed pop returns -12345, which no check here
    // expects, and the comparison at the call site fails as well.
    int Int(int id, const std::vector<CommandArg>& args, uint32_t caller = kPowerQueryCommandsNone) {
        EXPECT_EQ(Call(id, args, caller).code, 0) << id;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    // A failed pop returns 0 here, which differs from kPowerQueryCommandsNone, so it cannot pass
    // for the answer that there is no object.
    uint32_t Object(int id, const std::vector<CommandArg>& args, uint32_t caller = kPowerQueryCommandsNone) {
        EXPECT_EQ(Call(id, args, caller).code, 0) << id;
        uint32_t value = 0;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{Id(o)}; }
    static uint32_t Id(const CGameObject* o) { return static_cast<uint32_t>(o->m_idSelf); }

    qeltest::CreatureSandbox sandbox;
    CQVSCreature* caster = nullptr;
    CQVSCreature* target = nullptr;
    CQVSPlaceable* placeable = nullptr;
};

// The getters of this family answer their fallback for an id of no object
// and for an object of another kind, and never fail for a wrong object.
TEST_F(PowerQueryCommands, GettersAnswerTheirFallbacksForOtherObjects) {
    // The first id belongs to no object in the sandbox, the second to an object that exists but is
    // no creature. Both must lead to the same fallback.
    const uint32_t none[] = {kPowerQueryCommandsUnknown, Id(placeable)};
    for (uint32_t id : none) {
        EXPECT_EQ(Int(84, {ObjectArg{id}}), 0) << id;
        EXPECT_EQ(Int(169, {ObjectArg{id}, ObjectArg{id}}), 0) << id;
        EXPECT_EQ(Int(725, {ObjectArg{id}}), 0) << id;
        EXPECT_EQ(Int(824, {ObjectArg{id}}), 0) << id;
        EXPECT_EQ(Object(211, {ObjectArg{id}}), kPowerQueryCommandsNone) << id;
        EXPECT_EQ(Object(486, {ObjectArg{id}}), kPowerQueryCommandsNone) << id;
    }
    // Commands that read the caller: no caller, and a caller of another kind.
    for (uint32_t caller : {kPowerQueryCommandsNone, Id(placeable)}) {
        EXPECT_EQ(Object(336, {}, caller), kPowerQueryCommandsNone) << caller;
        EXPECT_EQ(Int(776, {}, caller), 0) << caller;
    }
    EXPECT_EQ(Object(47, {}), kPowerQueryCommandsNone);
    // A failed pop is an error, not a fallback.
    EXPECT_EQ(Call(84, {}).code, CQVVirtualMachineCommands::kPopFailed);
    // The command takes two objects and gets one, so the failure comes from the second pop rather
    // than the first.
    EXPECT_EQ(Call(169, {O(caster)}).code, CQVVirtualMachineCommands::kPopFailed);
}

// GetSpellCasterItem (438): the item the calling creature's current power
// is used from, as its power use recorded it; the invalid id for no item
// and for a caller that is no creature.
TEST_F(PowerQueryCommands, SpellCasterItemIsTheRecordedItem) {
    EXPECT_EQ(Object(438, {}, Id(caster)), kPowerQueryCommandsNone) << "no power used from an item";
    // The record is written by hand, so no power has to be used. Any object id will do for the
    // comparison, which is why a creature can stand in for the item.
    caster->m_oidLastSpellItem = Id(target);
    EXPECT_EQ(Object(438, {}, Id(caster)), Id(target));
    for (uint32_t caller : {kPowerQueryCommandsNone, Id(placeable)})
        EXPECT_EQ(Object(438, {}, caller), kPowerQueryCommandsNone) << caller;
}

// Each record gets its own value before the commands read it back. The command that takes no
// argument, 336, finds its creature through the caller, while 211, 486 and 725 are given it.
TEST_F(PowerQueryCommands, CombatRecordsAndRunning) {
    caster->m_oidGoingToBeAttackedBy = target->m_idSelf;
    caster->m_oidLastMineDetected = placeable->m_idSelf;
    caster->m_oidBlockingDoor = placeable->m_idSelf;
    caster->m_nLastAttackResult = 3;
    EXPECT_EQ(Object(211, {O(caster)}), Id(target));
    EXPECT_EQ(Object(486, {O(caster)}), Id(placeable));
    EXPECT_EQ(Object(336, {}, Id(caster)), Id(placeable));
    EXPECT_EQ(Int(725, {O(caster)}), 3);

    ASSERT_EQ(caster->GetClientCreature(), nullptr);
    EXPECT_EQ(Int(824, {O(caster)}), 0) << "no twin, no running";
    // The test owns the twin and the creature is only attached to it. The running state is read
    // through that attachment, so changing the twin's field changes the next answer without
    // touching the server creature.
    auto twin = std::make_unique<CQVCCreature>();
    caster->AttachmentFromClientObject(twin.get());
    for (uint8_t running : {0, 1}) {
        twin->m_bDriveRunning = running;
        EXPECT_EQ(Int(824, {O(caster)}), running);
    }
    // The twin is destroyed when this scope ends, while the creature lives until the sandbox goes.
    // Without the detach the creature would keep pointing at a dead object.
    caster->DetachFromClientObject();
}

// The level has several sources, and m_nLastSpellClass chooses among them: 255 takes it from the
// power, 254 from a special ability, and a slot number from that class. The set-up gives each
// source a different level, so the answer shows which one was used.
TEST_F(PowerQueryCommands, CasterLevelByCasterKindAndClass) {
    CQVSCreatureStats* stats = caster->m_pStats;
    stats->m_nNumMultiClasses = 1;
    stats->m_ClassInfo[0].m_nLevel = 4;
    CQVSCreatureStats_SpecialAbility ability;
    ability.m_nPower = kInnate7;
    ability.m_nCasterLevel = 8;
    stats->m_lstSpecialAbilities.push_back(ability);
    const struct {
        int32_t power;
        uint8_t casterClass;
        int32_t itemPower, itemLevel;
        int level;
    } cases[] = {
        {kInnate3, 255, 0, -1, 10},  // the power decides: max(10, 2 x 3 - 1)
        {kInnate7, 255, 0, -1, 13},
        {99, 255, 0, -1, 0},       // not in the table
        {kInnate7, 254, 0, -1, 8},  // a special ability's own level
        {kInnate7, 0, 0, -1, 4},    // the level of class slot 0
        {kInnate7, 0, 1, 6, 6},     // an item power's level overrides
    };
    // Each row sets all four fields, so no row depends on what the one before it left behind.
    for (const auto& c : cases) {
        caster->m_nCurrentPowerId = c.power;
        caster->m_nLastSpellClass = c.casterClass;
        caster->m_bItemPower = c.itemPower;
        caster->m_nItemCasterLevel = c.itemLevel;
        EXPECT_EQ(Int(84, {O(caster)}), c.level) << c.power << " " << int(c.casterClass);
    }
    // The last row left an item power of level 6 switched on. It must be off before the zone
    // checks below, which ask this same creature for its level.
    caster->m_bItemPower = 0;

    placeable->m_nLastSpellId = kInnate7;
    EXPECT_EQ(Int(84, {O(placeable)}), 13);

    // A zone asks its creator, but looks a special ability up by its own power.
    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    zone->AddToArea(sandbox.Area(), 8.0f, 1.0f, 0.0f, 0);
    zone->m_oidCreator = caster->m_idSelf;
    zone->SetEffectSpellId(kInnate7);
    caster->m_nCurrentPowerId = kInnate3;
    caster->m_nLastSpellClass = 254;
    // The ability list holds kInnate7 at level 8, while the creature's current power is kInnate3.
    // The answer 8 is therefore reached only by looking the ability up with the zone's power.
    EXPECT_EQ(Int(84, {O(zone)}), 8);
    zone->m_oidCreator = placeable->m_idSelf;
    // A creator that is no creature takes the level from the power: 2 x 7 - 1 = 13. An unknown
    // creator below gives 0.
    EXPECT_EQ(Int(84, {O(zone)}), 13);
    zone->m_oidCreator = kPowerQueryCommandsUnknown;
    EXPECT_EQ(Int(84, {O(zone)}), 0);
}

// The save DC follows the caller: a creature's current power, a zone's own power
// through its creating creature, a zone's stored DC, and the base DC otherwise.
TEST_F(PowerQueryCommands, SaveDcOfTheCallersPower) {
    caster->m_nCurrentPowerId = kInnate3;
    // The expected value is computed from the creature itself, so the checks hold whatever
    // statistics the sandbox gives it. The later ones compare differences from this number.
    const int plain = caster->CalculateSpellSaveDC(kInnate3);
    EXPECT_EQ(Int(111, {}, Id(caster)), plain);
    caster->m_nCurrentPowerId = 159;
    EXPECT_EQ(Int(111, {}, Id(caster)), plain + 5) << "powers 159-161 add 10 instead of 5";

    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    zone->AddToArea(sandbox.Area(), 8.0f, 1.0f, 0.0f, 0);
    zone->m_nSpellSaveDC = 21;
    // Power 160 lies in the range that gets the extra 5, while the creator's current power is put
    // back to kInnate3. The two candidates thus give different DCs.
    zone->SetEffectSpellId(160);
    caster->m_nCurrentPowerId = kInnate3;
    zone->m_oidCreator = caster->m_idSelf;
    EXPECT_EQ(Int(111, {}, Id(zone)), plain + 5) << "the zone's power, not the creator's current one";
    zone->m_oidCreator = placeable->m_idSelf;
    EXPECT_EQ(Int(111, {}, Id(zone)), 21);
    zone->m_oidCreator = kPowerQueryCommandsUnknown;
    EXPECT_EQ(Int(111, {}, Id(zone)), 21);
    for (uint32_t caller : {kPowerQueryCommandsNone, Id(placeable)}) {
        EXPECT_EQ(Int(111, {}, caller), 14) << caller;
    }
}

TEST_F(PowerQueryCommands, PowerRecordsOfTheCaller) {
    caster->m_oidLastSpellTarget = target->m_idSelf;
    caster->m_vLastSpellTargetPosition = Vector(4.0f, 5.0f, 6.0f);
    caster->m_nLastSpellPsiCost = 12;
    // Facing along +y makes the y component 1, so the location check below can tell the creature's
    // orientation from a zero vector.
    caster->SetOrientation(Vector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Object(47, {}, Id(caster)), Id(target));
    EXPECT_EQ(Int(776, {}, Id(caster)), 12);

    placeable->m_oidLastSpellTarget = caster->m_idSelf;
    placeable->m_vLastSpellTarget = Vector(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(Object(47, {}, Id(placeable)), Id(caster));

    const struct {
        uint32_t caller;
        Vector position, orientation;
    } cases[] = {
        {Id(caster), Vector(4.0f, 5.0f, 6.0f), caster->m_vOrientation},
        {Id(placeable), Vector(7.0f, 8.0f, 9.0f), placeable->m_vOrientation},
        {kPowerQueryCommandsNone, Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Call(222, {}, c.caller).code, 0);
        void* popped = nullptr;
        // The popped structure has to be handed back to DestroyGameDefinedStructure, which the
        // loop does after the last comparison. The structure number must be the same in both
        // calls.
        ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, &popped));
        auto* location = static_cast<CScriptLocation*>(popped);
        EXPECT_EQ(location->m_vPosition.x, c.position.x) << c.caller;
        EXPECT_EQ(location->m_vPosition.z, c.position.z) << c.caller;
        EXPECT_EQ(location->m_vOrientation.y, c.orientation.y) << c.caller;
        Commands()->DestroyGameDefinedStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, popped);
    }
}

TEST_F(PowerQueryCommands, ResistSpellRollsAgainstPsiResistance) {
    // Both creatures need a player, because the messages about the roll are counted per player:
    // two players with two messages each give four.
    sandbox.MakePlayer(caster->m_idSelf);
    sandbox.MakePlayer(target->m_idSelf);
    auto& sent = sandbox.m_pMessage->m_lSent;
    caster->m_nLastSpellClass = 255;
    target->m_pStats->SetPsiResistance(25);

    // Caster level 3 (2 x 2 - 1) cannot reach 25 with one d20: always resisted.
    caster->m_nCurrentPowerId = kInnate2Resistible;
    // The best roll gives 3 + 20 = 23, still below 25, so the result is the same for each seed and
    // only the rolled number in the message varies.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        srand_wincompatible(seed);
        sent.clear();
        EXPECT_EQ(Int(169, {O(caster), O(target)}), 1) << seed;
        ASSERT_EQ(sent.size(), 4u) << "two messages to each of the two players";
        EXPECT_EQ(sent[0].minor, 10);
        EXPECT_EQ(sent[1].minor, 10);
        EXPECT_EQ(sent[2].minor, 17);
        EXPECT_EQ(sent[3].minor, 17);
        EXPECT_NE(sent[0].playerId, sent[1].playerId);
        EXPECT_GE(sent[2].int0, 1);
        EXPECT_LE(sent[2].int0, 20);
        EXPECT_EQ(sent[2].int1, 3) << "the caster level";
    }

    // Without resistance nothing is rolled; kinds that are never rolled for.
    const int next = [] {
        srand_wincompatible(9);
        const int n = rand_wincompatible();
        srand_wincompatible(9);
        return n;
    }();
    target->m_pStats->SetPsiResistance(0);
    sent.clear();
    EXPECT_EQ(Int(169, {O(caster), O(target)}), 0);
    EXPECT_EQ(rand_wincompatible(), next) << "no die was rolled";
    EXPECT_TRUE(sent.empty());

    // The resistance is back at 25, so an answer of 0 below comes from the kind of power or target
    // and not from a missing resistance.
    target->m_pStats->SetPsiResistance(25);
    const struct {
        int32_t power;
        int result;
    } kinds[] = {{kNeverResisted, 0}, {kNotRolled, -1}, {99, 0}};
    for (const auto& k : kinds) {
        caster->m_nCurrentPowerId = k.power;
        EXPECT_EQ(Int(169, {O(caster), O(target)}), k.result) << k.power;
    }
    caster->m_nCurrentPowerId = kInnate2Resistible;
    EXPECT_EQ(Int(169, {O(caster), O(placeable)}), 0) << "only a creature resists";

    // An immunity to the power answers 2 before any roll.
    CGameEffect* immunity = new CGameEffect(1);
    immunity->m_nType = 50;
    immunity->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    // The number of integers is set before integer 0 is written, which holds the power the target
    // is immune to.
    immunity->SetNumIntegers(8);
    immunity->SetInteger(0, kInnate2Resistible);
    target->ApplyEffect(immunity, 0, 0);
    caster->m_nLastSpellId = kInnate2Resistible;  // as the impact records it
    // The earlier comparison used up the first number of the sequence, so the generator has to be
    // seeded again for the same proof.
    srand_wincompatible(9);
    EXPECT_EQ(Int(169, {O(caster), O(target)}), 2);
    EXPECT_EQ(rand_wincompatible(), next) << "no die was rolled";
    // With the immunity still in place the last check would answer 2 instead of 0.
    target->RemoveEffectById(immunity->m_nID);

    // A high caster level always gets through.
    caster->m_nLastSpellClass = 0;
    caster->m_pStats->m_nNumMultiClasses = 1;
    caster->m_pStats->m_ClassInfo[0].m_nLevel = 30;
    EXPECT_EQ(Int(169, {O(caster), O(target)}), 0);
}

// 306 asks whether the creature can use a talent; 307 and 308 pick one and
// hand it back whole, a default talent (id -1) without a creature.
TEST_F(PowerQueryCommands, TalentQueriesAskTheCreaturesStatistics) {
    CQVSCreatureStats* stats = caster->m_pStats;
    stats->m_nNumMultiClasses = 1;
    stats->m_ClassInfo[0].m_nClass = 3;  // a Psi class
    stats->m_ClassInfo[0].m_lstKnownPowers[0] = {kInnate3};
    // The power costs 4 points in the table, so 20 points pay for it and the 3 points set further
    // down do not.
    stats->m_nCurrentPsiPoints = 20;
    CScriptTalent known;
    known.m_nType = 0;
    known.m_nId = kInnate3;
    // The argument carries a pointer to known, which therefore has to outlive the calls that use
    // it. The 3 is the structure number that Picked pops with.
    const qeltest::StructArg talent{3, &known};
    EXPECT_EQ(Int(306, {talent}), 0) << "the talent alone names no creature";
    EXPECT_EQ(Int(306, {talent, O(caster)}), 1);
    EXPECT_EQ(Int(306, {talent, O(placeable)}), 0);
    EXPECT_EQ(Int(306, {talent, ObjectArg{kPowerQueryCommandsUnknown}}), 0);
    stats->m_nCurrentPsiPoints = 3;
    EXPECT_EQ(Int(306, {talent, O(caster)}), 0) << "not affordable now";
    stats->m_nCurrentPsiPoints = 20;

    // Copies the talent out before the popped structure is destroyed, so the caller gets a value
    // it can keep. A null structure leaves the default talent.
    auto Picked = [&](int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        void* structure = nullptr;
        EXPECT_TRUE(g_pVirtualMachine->StackPopEngineStructure(3, &structure)) << id;
        CScriptTalent out;
        if (structure != nullptr) {
            out.CopyScriptTalent(static_cast<CScriptTalent*>(structure));
        }
        Commands()->DestroyGameDefinedStructure(3, structure);
        return out;
    };
    const CScriptTalent byCategory = Picked(307, {0xFFFF, O(caster)});
    EXPECT_EQ(byCategory.m_nType, 0);
    EXPECT_EQ(byCategory.m_nId, kInnate3);
    EXPECT_EQ(byCategory.m_nMultiClass, 0) << "the class slot that knows it";
    EXPECT_EQ(byCategory.m_oidItem, kPowerQueryCommandsNone);
    const CScriptTalent byRating = Picked(308, {0xFFFF, 5, O(caster)});
    EXPECT_EQ(byRating.m_nId, kInnate3);
    // 308 may exclude a talent: power kInnate3 (kind 0) leaves nothing.
    const CScriptTalent excluded = Picked(308, {0xFFFF, 5, O(caster), 0, 0, static_cast<int>(kInnate3)});
    EXPECT_EQ(excluded.m_nType, -1);
    EXPECT_EQ(excluded.m_nId, -1);
    EXPECT_EQ(excluded.m_nMultiClass, 255);
    // The two lists reach the same default talent in different ways: the first leaves the creature
    // out, the second names a placeable.
    for (const std::vector<CommandArg>& args :
         {std::vector<CommandArg>{0xFFFF}, std::vector<CommandArg>{0xFFFF, O(placeable), 0}}) {
        const CScriptTalent none = Picked(307, args);
        EXPECT_EQ(none.m_nType, -1);
        EXPECT_EQ(none.m_nId, -1);
    }
    EXPECT_EQ(Call(306, {}).code, CQVVirtualMachineCommands::kPopFailed);
    EXPECT_EQ(Call(308, {0xFFFF}).code, CQVVirtualMachineCommands::kPopFailed);
}

}  // namespace
