/*
 * Checks the script commands that build, link, apply, walk, change and remove effects. Commands
 * are run by name; Make pops the effect a command leaves and owns it, and Apply sends one back
 * through the script command that puts it on an object. The objects' effect lists are then read
 * either directly or by Walk, which sees them as a script does. Removal by script takes two steps,
 * so those tests call Deliver to run the queued events before they look at the list again. Each
 * test gets a fresh sandbox with one creature and one placeable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSPlaceable.h"
#include "CQVSpellArray.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "EffectConstructorRows.h"

namespace {

using H = CQVSEffectListHandler;
using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

// Besides marking a call without a caller, this is the creator id expected on effects whose
// creator is not set.
const uint32_t kEffectCommandsNone = 0x7F000000;

class EffectCommands : public ::testing::Test {
protected:
    EffectCommands() {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        creature = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        placeable = new CQVSPlaceable();
        placeable->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
        // Setting up the area may queue events. They are dropped here so that a test sees only
        // those it causes itself.
        sandbox.TakeEvents();
    }
    // The machine must drop the command object before the sandbox, through which it is reached, is
    // destroyed as a member.
    ~EffectCommands() override { sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr); }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    // The name must be in the signature table, since the result is used at once.
    static int Id(const std::string& name) { return qeltest::FindCommandSignature(name)->id; }
    static uint32_t O(const CGameObject* o) { return static_cast<uint32_t>(o->m_idSelf); }

    qeltest::CommandCall Call(const std::string& name, const std::vector<CommandArg>& args, int argc = -1,
                              uint32_t caller = kEffectCommandsNone) {
        return qeltest::CallCommand(Commands(), Id(name), args, argc, caller,
                                    caller != kEffectCommandsNone ? 1 : 0);
    }
    // Runs a command that leaves an effect; the effect, or null on a failure.
    std::unique_ptr<CGameEffect> Make(const std::string& name, const std::vector<CommandArg>& args,
                                      int argc = -1, uint32_t caller = kEffectCommandsNone) {
        qeltest::CommandCall call = Call(name, args, argc, caller);
        EXPECT_EQ(call.code, 0) << name;
        // A working constructor takes all its arguments off the stack and pushes exactly one
        // result.
        EXPECT_EQ(call.heightAfter, call.heightBefore + 1) << name;
        void* popped = nullptr;
        // Kind 0 is the engine structure for effects; locations travel as kind 2. After the pop
        // the structure belongs to the test, hence the unique_ptr.
        if (!g_pVirtualMachine->StackPopEngineStructure(0, &popped)) {
            ADD_FAILURE() << name << " left no effect";
            return nullptr;
        }
        return std::unique_ptr<CGameEffect>(static_cast<CGameEffect*>(popped));
    }
    int Int(const std::string& name, const std::vector<CommandArg>& args, int argc = -1) {
        EXPECT_EQ(Call(name, args, argc).code, 0) << name;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << name;
        return value;
    }
    // This wraps a plain pointer and hands over no ownership. The tests go on using the same
    // effect after a call and pass it to several commands in turn.
    static StructArg Fx(CGameEffect* effect) { return StructArg{0, effect}; }

    // A permanent effect of the type, applied to the object by script.
    void Apply(CGameObject* target, CGameEffect* effect, int kind = 2, float duration = 0.0f) {
        EXPECT_EQ(Call("ApplyEffectOnObject", {kind, Fx(effect), ObjectArg{O(target)}, duration}).code, 0);
    }
    // Builds an effect by hand instead of through a constructor command, so a test can pick any
    // type and set fields that no command argument reaches.
    static std::unique_ptr<CGameEffect> Plain(uint16_t type, int32_t int0 = 0) {
        auto effect = std::make_unique<CGameEffect>(1);
        effect->m_nType = type;
        effect->SetInteger(0, int0);
        return effect;
    }
    // Delivers every queued event the way the AI master does.
    void Deliver() {
        uint32_t day = 0, time = 0, kind = 0;
        uint64_t caller = 0, target = 0;
        void* data = nullptr;
        CServerAIMaster* master = sandbox.Internal()->m_pServerAIMaster;
        while (master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
            // The target may be gone, or may not be an object that handles events. Then nobody
            // takes over the event's data and it has to be deleted here; otherwise it goes to the
            // handler.
            CGameObject* object = sandbox.Internal()->GetGameObject(target);
            if (object != nullptr && object->AsQVSObject() != nullptr) {
                object->AsQVSObject()->EventHandler(kind, caller, data, day, time);
            } else {
                CServerAIMaster::DeleteEventData(kind, data);
            }
        }
    }
    // The ids of the effects a script walk returns, in order.
    std::vector<uint64_t> Walk(CGameObject* object) {
        std::vector<uint64_t> ids;
        // The walk ends at an effect of type 0, which the commands return when nothing is left, or
        // at null when Make found no effect to pop.
        for (auto e = Make("GetFirstEffect", {ObjectArg{O(object)}}); e != nullptr && e->m_nType != 0;
             e = Make("GetNextEffect", {ObjectArg{O(object)}})) {
            ids.push_back(e->m_nID);
            // This stops a walk whose cursor never reaches the end, so the test fails on the ids
            // instead of hanging.
            if (ids.size() > 64) {
                break;
            }
        }
        return ids;
    }

    static bool Has(const std::vector<uint64_t>& ids, uint64_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    qeltest::CreatureSandbox sandbox;
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
};

// Turns a row's argument list into command arguments. Effects and locations are passed as plain
// pointers, so the caller's two vectors own them and must outlive the call. They hold unique_ptrs,
// so growing a vector does not move the objects already pointed to.
std::vector<CommandArg> RowArgs(const qeltest::EffectConstructorRow& row, std::vector<std::unique_ptr<CGameEffect>>& keep,
                                std::vector<std::unique_ptr<CScriptLocation>>& locations) {
    std::vector<CommandArg> args;
    for (const qeltest::EffectRowArg& a : row.args) {
        // The kind letter says which field of the row counts: i and o read the integer, f the
        // first float, s the text, and l takes three floats as a position. Any other letter makes
        // an effect whose type is the integer.
        switch (a.kind) {
            case 'i': args.emplace_back(a.i); break;
            case 'f': args.emplace_back(a.a); break;
            case 's': args.emplace_back(std::string(a.text)); break;
            case 'o': args.emplace_back(ObjectArg{static_cast<uint32_t>(a.i)}); break;
            case 'l': {
                locations.push_back(std::make_unique<CScriptLocation>());
                locations.back()->m_vPosition = Vector(a.a, a.b, a.c);
                args.emplace_back(StructArg{2, locations.back().get()});
                break;
            }
            default: {
                keep.push_back(std::make_unique<CGameEffect>(1));
                keep.back()->m_nType = static_cast<uint16_t>(a.i);
                args.emplace_back(StructArg{0, keep.back().get()});
                break;
            }
        }
    }
    return args;
}

// Each row of the constructor contract, called by a creature and by a
// placeable: the type, the subtype bits, the creator rule, the length of
// the integer list and every slot named; every call takes a fresh id.
TEST_F(EffectCommands, EveryConstructorBuildsItsRow) {
    // The commands seen here are compared with the signature table at the end, so a constructor
    // added without a row makes the test fail.
    std::set<std::string> covered;
    std::set<uint64_t> ids;
    int calls = 0;
    for (const qeltest::EffectConstructorRow& row : qeltest::EffectConstructorRows()) {
        covered.insert(row.command);
        for (const CGameObject* caller : {static_cast<CGameObject*>(creature), static_cast<CGameObject*>(placeable)}) {
            std::vector<std::unique_ptr<CGameEffect>> keep;
            std::vector<std::unique_ptr<CScriptLocation>> locations;
            // The row number comes from pointer distance, which needs EffectConstructorRows to
            // return the same contiguous container on each call.
            const std::string what = std::string(row.command) + " #" + std::to_string(&row - &qeltest::EffectConstructorRows()[0]);
            auto e = Make(row.command, RowArgs(row, keep, locations), -1, O(caller));
            ASSERT_NE(e, nullptr) << what;
            ++calls;
            ids.insert(e->m_nID);
            EXPECT_EQ(e->m_nType, row.type) << what;
            EXPECT_EQ(e->GetSubType(), row.subtype) << what;
            EXPECT_EQ(e->GetDurationType(), 0) << what;
            // Creator rules A and E record any caller, C records only a creature, and any other
            // letter records none. A row with C therefore expects the creature's id on the first
            // pass and the no-object id on the second.
            const bool creatorSet = row.creator == 'A' || row.creator == 'E' ||
                                    (row.creator == 'C' && caller == creature);
            EXPECT_EQ(e->m_oidCreator, creatorSet ? caller->m_idSelf : kEffectCommandsNone) << what;
            EXPECT_EQ(e->GetNumIntegers(), row.integers) << what;
            for (const qeltest::EffectRowSlot& s : row.slots) {
                // The number of races depends on the loaded rules, so a row holds a marker in its
                // place and the real count is filled in here.
                const double expected = s.value == qeltest::kRaceCountSlot ? g_pRules->m_nNumRaces : s.value;
                switch (s.kind) {
                    case 'i': EXPECT_EQ(e->GetInteger(s.index), static_cast<int32_t>(expected)) << what << " int " << s.index; break;
                    case 'f': EXPECT_FLOAT_EQ(e->GetFloat(s.index), static_cast<float>(expected)) << what << " float " << s.index; break;
                    case 'o': EXPECT_EQ(e->GetObjectID(s.index), static_cast<uint64_t>(expected)) << what << " obj " << s.index; break;
                    default: EXPECT_STREQ(e->GetString(s.index).CStr(), s.text) << what << " str " << s.index; break;
                }
            }
        }
    }
    // A set drops duplicates, so its size equals the number of calls only if no id came up twice.
    EXPECT_EQ(static_cast<int>(ids.size()), calls) << "every call takes a new id";
    for (const qeltest::CommandSignature& s : qeltest::CommandSignatures()) {
        // rfind with position 0 is a prefix test. Both the script name and the handler name must
        // start with Effect for the command to count as a constructor.
        if (std::string(s.name).rfind("Effect", 0) == 0 && std::string(s.handler).rfind("Effect", 0) == 0) {
            EXPECT_TRUE(s.built) << s.name;
            EXPECT_EQ(covered.count(s.name), 1u) << s.name << " has no row";
        }
    }
}

TEST_F(EffectCommands, ArgumentCountsAndPopFailures) {
    // Exactly one argument or nothing is popped.
    for (const char* name : {"EffectHeal", "EffectMovementSpeedIncrease", "EffectMovementSpeedDecrease"}) {
        // Two integers are passed to commands that take one. The count is refused before anything
        // is popped, so the stack stays as high as it was with the arguments on it.
        qeltest::CommandCall call = Call(name, {5, 6}, 2);
        EXPECT_EQ(call.code, CQVVirtualMachineCommands::kPopFailed) << name;
        EXPECT_EQ(call.heightAfter, call.heightArguments) << name;
        int ignored = 0;
        // Both refused arguments are still on the stack and would otherwise be there for the next
        // command.
        g_pVirtualMachine->StackPopInteger(&ignored);
        g_pVirtualMachine->StackPopInteger(&ignored);
    }
    // A wrong second argument fails the call; an effect popped before is freed.
    CGameEffect child(1);
    EXPECT_EQ(Call("EffectLinkEffects", {Fx(&child), 3}).code, CQVVirtualMachineCommands::kPopFailed);
    int left = 0;
    // The integer that was not an effect is still on the stack; popping it shows so and clears the
    // way for the next call.
    EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&left));
    // EffectImmunity makes its record before it pops: a failed pop uses an id.
    const uint64_t before = CGameEffect::m_nNextID;
    // The count claims one argument but none is pushed, so the pop itself fails.
    EXPECT_EQ(Call("EffectImmunity", {}, 1).code, CQVVirtualMachineCommands::kPopFailed);
    EXPECT_EQ(CGameEffect::m_nNextID, before + 1);
    // This constructor pops before it makes its record, so the same failure leaves the id counter
    // where it was.
    EXPECT_EQ(Call("EffectAbilityIncrease", {}, 2).code, CQVVirtualMachineCommands::kPopFailed);
    EXPECT_EQ(CGameEffect::m_nNextID, before + 1);
}

TEST_F(EffectCommands, SkillAndSpellBoundsFollowTheRules) {
    const int skills = g_pRules->m_nNumSkills;
    // Skill numbers run from 0 to the count less one, so the count itself is the first that is
    // refused, and a refusal shows as type 0.
    EXPECT_EQ(Make("EffectSkillIncrease", {skills, 1})->m_nType, 0);
    if (skills > 1) {
        EXPECT_EQ(Make("EffectSkillIncrease", {skills - 1, 1})->m_nType, 55);
    }
    const int powers = g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->m_nNumSpells : 0;
    // The spell bound is looser than the skill bound: a number equal to the count is still
    // accepted, and the first one refused is the count plus one. Without a spell array the count
    // is taken as 0.
    EXPECT_EQ(Make("EffectSpellImmunity", {powers})->m_nType, 50);
    EXPECT_EQ(Make("EffectSpellImmunity", {powers + 1})->m_nType, 0);
    // NaN is no zero.
    EXPECT_EQ(Make("EffectHitPointChangeWhenDying", {std::numeric_limits<float>::quiet_NaN()})->m_nType, 57);
}

// A link owns both children and stamps its id, creator, subtype and duration
// on them, through nested links too.
TEST_F(EffectCommands, LinksStampTheirChildren) {
    auto attack = Make("EffectAttackIncrease", {2, 0});
    auto visual = Make("EffectVisualEffect", {1000});
    // The inner link is made by the creature and the outer one by the placeable, so the creator on
    // each child tells which link stamped it.
    auto inner = Make("EffectLinkEffects", {Fx(attack.get()), Fx(visual.get())}, -1, O(creature));
    auto poison = Make("EffectPoison", {3});
    auto outer = Make("EffectLinkEffects", {Fx(poison.get()), Fx(inner.get())}, -1, O(placeable));
    ASSERT_EQ(outer->m_nType, 40);
    CGameEffect* left = outer->GetLinkedEffect(0);
    CGameEffect* right = outer->GetLinkedEffect(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->m_nType, 35);
    EXPECT_EQ(right->m_nType, 40);
    // Both direct children carry the outer link's id and creator. For the inner link this replaces
    // the values it was made with.
    for (CGameEffect* e : {left, right}) {
        EXPECT_EQ(e->m_nID, outer->m_nID);
        EXPECT_EQ(e->m_oidCreator, placeable->m_idSelf);
        EXPECT_EQ(e->GetSubType(), 8);
    }
    // A child link stamps its own children before it is stamped itself.
    for (CGameEffect* e : {right->GetLinkedEffect(0), right->GetLinkedEffect(1)}) {
        // The grandchildren keep the inner link's id and the creature as creator: the outer stamp
        // reaches only the direct children.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_nID, inner->m_nID);
        EXPECT_EQ(e->m_oidCreator, creature->m_idSelf);
        EXPECT_EQ(e->GetSubType(), 8);
    }
    EXPECT_EQ(right->GetLinkedEffect(0)->m_nType, 10);
    EXPECT_EQ(right->GetLinkedEffect(1)->m_nType, 30);

    // A subtype change of a link reaches its children.
    auto changed = Make("SetSubType16", {Fx(outer.get())});
    EXPECT_EQ(changed->GetSubType(), 16);
    // Unlike the id and creator stamp, a subtype change goes down the whole tree, here to the
    // attack increase two levels below.
    EXPECT_EQ(changed->GetLinkedEffect(1)->GetLinkedEffect(0)->GetSubType(), 16);
    EXPECT_EQ(Make("SetSubType24", {Fx(attack.get())})->GetSubType(), 24);
    // A wrong argument makes this command report a failed push, not the failed pop that the
    // constructors report. The integer stays on the stack and is popped below.
    EXPECT_EQ(Call("SetSubType8", {3}).code, CQVVirtualMachineCommands::kPushFailed);
    int ignored = 0;
    g_pVirtualMachine->StackPopInteger(&ignored);
}

// A script linking a link with itself doubles it each time: the tree stops
// growing at 512 effects instead of running the server out of memory.
TEST_F(EffectCommands, SelfLinksStopAtTheBound) {
    // Each round turns n effects into 2n + 1: 1, 3, 7, and 511 after eight links. A ninth would
    // make 1023, so the bound holds from there on. Without it, 40 rounds would need 2^41 - 1
    // effects.
    auto link = Make("EffectPoison", {3});
    for (int i = 0; i < 40; ++i) {
        link = Make("EffectLinkEffects", {Fx(link.get()), Fx(link.get())});
        // Reaching the bound is no script error: the command still succeeds and leaves an effect.
        ASSERT_NE(link, nullptr);
    }
    EXPECT_EQ(link->CountLinked(100000), 511);
    // The argument is a ceiling at which counting stops, so 10 comes back although the tree is
    // larger.
    EXPECT_EQ(link->CountLinked(10), 10);
    EXPECT_EQ(link->m_nType, 40);
}

// The duration kind from the script's integer: 0 instantaneous, 1
// temporary with the duration, anything else permanent.
TEST_F(EffectCommands, ApplyingSetsTheDurationKind) {
    // Kind 1 keeps the duration even when it is 0. Kinds 2, 7 and -1 are all stored as permanent,
    // and the 9 seconds passed with them are dropped.
    const struct {
        int kind;
        float duration;
        uint16_t stored;
        float storedDuration;
    } cases[] = {{1, 6.0f, 1, 6.0f}, {1, 0.0f, 1, 0.0f}, {2, 9.0f, 2, 0.0f}, {7, 9.0f, 2, 0.0f}, {-1, 9.0f, 2, 0.0f}};
    for (const auto& c : cases) {
        // Effects of earlier cases stay on the creature, so each case makes a new one and finds it
        // in the list by its id.
        auto effect = Make("EffectDamageIncrease", {0, 8});
        Apply(creature, effect.get(), c.kind, c.duration);
        CGameEffect* applied = nullptr;
        for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
            if (creature->m_appliedEffects[i]->m_nID == effect->m_nID) {
                applied = creature->m_appliedEffects[i];
            }
        }
        ASSERT_NE(applied, nullptr) << c.kind;
        EXPECT_EQ(applied->GetDurationType(), c.stored) << c.kind;
        EXPECT_EQ(applied->m_fDuration, c.storedDuration) << c.kind;
    }
    // Type 0 is refused and freed; so is an effect for no object.
    const int count = creature->m_appliedEffects.m_nCount;
    // An argument of 3 is outside what this constructor accepts, so it leaves an effect of type 0.
    auto invalid = Make("EffectInvisibility", {3});
    Apply(creature, invalid.get());
    // An unknown target is not an error to the script either: the call still returns 0.
    EXPECT_EQ(Call("ApplyEffectOnObject", {2, Fx(invalid.get()), ObjectArg{0x00ABCDEF}, 0.0f}).code, 0);
    EXPECT_EQ(creature->m_appliedEffects.m_nCount, count);
    // A creator using an item power hands on its item caster level.
    creature->m_bItemPower = 1;
    creature->m_nItemCasterLevel = 7;
    auto powered = Make("EffectPoison", {1}, -1, O(creature));
    // The effect goes on the placeable, but the level is read from its creator, the creature, so 7
    // must arrive on an object that has no item power itself.
    Apply(placeable, powered.get());
    ASSERT_EQ(placeable->m_appliedEffects.m_nCount, 1);
    EXPECT_EQ(placeable->m_appliedEffects[0]->m_nCasterLevel, 7);
    creature->m_bItemPower = 0;
}

// A script links an attack increase with a visual effect and applies them
// for 6 seconds: both are on the creature, and both expire on time.
TEST_F(EffectCommands, ALinkedTemporaryEffectExpiresOnTime) {
    // A fixed start makes the sums simple: applied at 1000 ms with 6 seconds to run, the effect
    // ends at 7000 ms.
    sandbox.SetWorldTime(1, 1000);
    auto attack = Make("EffectAttackIncrease", {2, 0});
    auto visual = Make("EffectVisualEffect", {1000});
    auto link = Make("EffectLinkEffects", {Fx(attack.get()), Fx(visual.get())}, -1, O(creature));
    const int before = creature->m_appliedEffects.m_nCount;
    Apply(creature, link.get(), 1, 6.0f);
    int linked = 0;
    for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
        // The parts of a link share its id, so counting entries with that id counts the link's
        // parts. The number is not fixed here; one or more will do, and the check before expiry
        // compares with it.
        linked += creature->m_appliedEffects[i]->m_nID == link->m_nID;
    }
    EXPECT_GE(linked, 1);
    EXPECT_GT(creature->m_appliedEffects.m_nCount, before);
    sandbox.Advance(5900);
    // At 6900 ms, 100 ms before the end, the update must leave the whole link in place.
    creature->UpdateEffectList(sandbox.Day(), sandbox.Time());
    int still = 0;
    for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
        still += creature->m_appliedEffects[i]->m_nID == link->m_nID;
    }
    EXPECT_EQ(still, linked) << "not before 6 s";
    // 5900 + 200 = 6100 ms have now passed, 100 ms beyond the duration, so no entry with the
    // link's id may survive the next update.
    sandbox.Advance(200);
    creature->UpdateEffectList(sandbox.Day(), sandbox.Time());
    for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
        EXPECT_NE(creature->m_appliedEffects[i]->m_nID, link->m_nID) << "expired";
    }
}

// Removing hides the effect from scripts at once and takes it off when the
// remove-effect event fires, on every object kind: doors and triggers too.
TEST_F(EffectCommands, RemovalHidesAtOnceAndRemovesOnTheEvent) {
    auto* door = new CQVSDoor();
    door->AddToArea(sandbox.Area(), 6.0f, 5.0f, 0.0f, 0);
    auto* trigger = new CQVSTrigger();
    trigger->AddToArea(sandbox.Area(), 8.0f, 5.0f, 0.0f, 0);
    // Events queued by placing the door and the trigger are dropped, so Deliver starts with what
    // the loop itself causes.
    sandbox.TakeEvents();
    for (CQVSObject* object : {static_cast<CQVSObject*>(creature), static_cast<CQVSObject*>(placeable),
                               static_cast<CQVSObject*>(door), static_cast<CQVSObject*>(trigger)}) {
        auto kept = Make("EffectPsychicStatic", {});
        auto removed = Make("EffectDamageIncrease", {1, 8});
        Apply(object, kept.get());
        Apply(object, removed.get());
        // Compared as a difference, since an object may already hold effects; the creature and the
        // placeable come from the fixture.
        const int count = object->m_appliedEffects.m_nCount;
        const int kind = object->m_nObjectType;
        ASSERT_TRUE(Has(Walk(object), removed->m_nID)) << kind;
        EXPECT_EQ(Call("RemoveEffect", {ObjectArg{O(object)}, Fx(removed.get())}).code, 0);
        EXPECT_FALSE(Has(Walk(object), removed->m_nID)) << kind << ": hidden at once";
        EXPECT_TRUE(Has(Walk(object), kept->m_nID)) << kind;
        // The walk no longer shows the effect but the list still holds it. Code that counts
        // applied effects between the command and the event sees the old number.
        EXPECT_EQ(object->m_appliedEffects.m_nCount, count) << kind << ": still applied";
        Deliver();
        EXPECT_EQ(object->m_appliedEffects.m_nCount, count - 1) << kind << ": removed by the event";
        EXPECT_TRUE(Has(Walk(object), kept->m_nID)) << kind;
    }
    // Nothing matches: no event.
    auto other = Make("EffectPoison", {1});
    EXPECT_EQ(Call("RemoveEffect", {ObjectArg{O(door)}, Fx(other.get())}).code, 0);
    // Deliver emptied the queue in the last round, so any event here would come from this call.
    // The effect passed has an id that the door does not hold.
    EXPECT_TRUE(sandbox.TakeEvents().empty());
}

TEST_F(EffectCommands, RemovalByIntegerAndByExactMatch) {
    auto zeroA = Make("EffectDamageIncrease", {0, 8});
    auto zeroB = Make("EffectPoison", {0});
    auto one = Make("EffectDamageIncrease", {1, 8});
    for (CGameEffect* e : {zeroA.get(), zeroB.get(), one.get()}) {
        Apply(placeable, e);
    }
    // Integer 0 of 0 matches both effects whose integer 0 is 0, one event each.
    EXPECT_EQ(Call("RemoveEffectByID", {ObjectArg{O(placeable)}, 0}).code, 0);
    // Hiding works at once for both matches, and the damage increase whose integer 0 is 1 stays
    // visible.
    EXPECT_EQ(Walk(placeable), std::vector<uint64_t>{one->m_nID});
    Deliver();
    EXPECT_EQ(placeable->m_appliedEffects.m_nCount, 1);

    // The exact match takes the first effect of the same type and integers 0 and 1.
    auto twin1 = Make("EffectAttackIncrease", {3, 1});
    auto twin2 = Make("EffectAttackIncrease", {3, 1});
    Apply(placeable, twin1.get());
    Apply(placeable, twin2.get());
    // The probe has an id of its own, so the twin can only be found by comparing contents.
    auto probe = Make("EffectAttackIncrease", {3, 1});
    EXPECT_EQ(Call("RemoveEffectByExactMatch", {ObjectArg{O(placeable)}, Fx(probe.get())}).code, 0);
    Deliver();
    // The first twin is gone and the second remains. The attack increase is walked before the
    // damage increase although it was applied later, so the list is not in order of application.
    EXPECT_EQ(Walk(placeable), (std::vector<uint64_t>{twin2->m_nID, one->m_nID}));
}

// The walk skips hidden, icon and non-lasting effects; a cursor beyond the
// list after removals ends the walk instead of reading past it.
TEST_F(EffectCommands, TheEffectWalkAndItsCursor) {
    auto lasting = Plain(H::EFFECT_DAMAGE_INCREASE);
    auto icon = Plain(H::EFFECT_EFFECT_ICON, 3);
    auto hidden = Plain(H::EFFECT_ATTACK_INCREASE);
    for (CGameEffect* e : {lasting.get(), icon.get(), hidden.get()}) {
        Apply(placeable, e);
    }
    // The flag has to be cleared on the entry in the placeable's list, found by id, since that is
    // what the walk reads.
    for (int i = 0; i < placeable->m_appliedEffects.m_nCount; ++i) {
        if (placeable->m_appliedEffects[i]->m_nID == hidden->m_nID) {
            placeable->m_appliedEffects[i]->m_bExpose = 0;
        }
    }
    auto instant = std::make_unique<CGameEffect>(1);
    instant->m_nType = H::EFFECT_POISON;
    // release hands the effect over for good, unlike Apply, where the test keeps its own. Its
    // duration type was never set and stays 0.
    placeable->ApplyEffect(instant.release(), 0, 0);  // instantaneous
    EXPECT_EQ(Walk(placeable), std::vector<uint64_t>{lasting->m_nID});

    // Nothing on the object: an invalid effect, and the cursor stays 0.
    auto* door = new CQVSDoor();
    door->AddToArea(sandbox.Area(), 6.0f, 5.0f, 0.0f, 0);
    // GetNextEffect is called without GetFirstEffect before it, on a door that has no effects.
    auto none = Make("GetNextEffect", {ObjectArg{O(door)}});
    EXPECT_EQ(door->m_nEffectCursor, 0);
    EXPECT_EQ(none->m_nType, 0);
    EXPECT_EQ(Int("IsEffectValid", {Fx(none.get())}), 0);

    std::vector<std::unique_ptr<CGameEffect>> many;
    for (int i = 0; i < 4; ++i) {
        many.push_back(Plain(H::EFFECT_POISON, i + 1));
        Apply(creature, many.back().get());
    }
    Make("GetFirstEffect", {ObjectArg{O(creature)}});
    Make("GetNextEffect", {ObjectArg{O(creature)}});
    Make("GetNextEffect", {ObjectArg{O(creature)}});
    const uint16_t cursor = creature->m_nEffectCursor;
    // Three effects have been returned, so the cursor is at 3, or further if the walk passed over
    // other entries.
    EXPECT_GE(cursor, 3);
    while (creature->m_appliedEffects.m_nCount > 0) {
        // Taking the entries off by id leaves the cursor alone, so it now points well past the end
        // of an empty list.
        creature->RemoveEffectById(creature->m_appliedEffects[0]->m_nID);
    }
    auto end = Make("GetNextEffect", {ObjectArg{O(creature)}});
    EXPECT_EQ(end->m_nType, 0);
    // The walk that ran off the end also sets the cursor back to 0.
    EXPECT_EQ(creature->m_nEffectCursor, 0);
}

TEST_F(EffectCommands, ReadingAndChangingEffects) {
    auto e = Make("EffectAttackIncrease", {2, 1}, -1, O(creature));
    // Scripts see their own type numbers: an attack increase is 40 here but 10 in m_nType, where
    // 40 stands for a link.
    EXPECT_EQ(Int("GetEffectType", {Fx(e.get())}), 40);
    EXPECT_EQ(Int("GetEffectSubType", {Fx(e.get())}), 8);
    EXPECT_EQ(Int("GetEffectDurationType", {Fx(e.get())}), 0);
    EXPECT_EQ(Int("GetEffectSpellId", {Fx(e.get())}), -1);
    EXPECT_EQ(Int("IsEffectValid", {Fx(e.get())}), 1);
    EXPECT_EQ(Call("GetEffectCreator", {Fx(e.get())}).code, 0);
    uint32_t creator = 0;
    EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&creator));
    EXPECT_EQ(creator, O(creature));

    // Versus qualifiers: race 0..7 and alignment 0..3 are written, others
    // leave the effect unchanged.
    EXPECT_EQ(Make("VersusRacialTypeEffect", {Fx(e.get()), 5})->GetInteger(2), 5);
    // Race 8 is out of range, so slot 2 keeps the race count that the constructor put there.
    EXPECT_EQ(Make("VersusRacialTypeEffect", {Fx(e.get()), 8})->GetInteger(2), g_pRules->m_nNumRaces);
    auto aligned = Make("VersusAlignmentEffect", {Fx(e.get()), 2, 3});
    EXPECT_EQ(aligned->GetInteger(3), 2);
    EXPECT_EQ(aligned->GetInteger(4), 3);
    // One value out of range, here 4, is enough: the valid 3 is not written either. Slots 3 and 4
    // read 0 although the call before wrote 2 and 3, so these commands change the returned effect
    // and not the one passed in.
    auto unchanged = Make("VersusAlignmentEffect", {Fx(e.get()), 4, 3});
    EXPECT_EQ(unchanged->GetInteger(3), 0);
    EXPECT_EQ(unchanged->GetInteger(4), 0);
    // The slots depend on the effect type: a saving throw increase takes the alignment pair in
    // slots 4 and 5, one further on than an attack increase.
    auto save = Make("EffectSavingThrowIncrease", {1, 2});
    auto saveAligned = Make("VersusAlignmentEffect", {Fx(save.get()), 1, 2});
    EXPECT_EQ(saveAligned->GetInteger(4), 1);
    EXPECT_EQ(saveAligned->GetInteger(5), 2);
    auto invisible = Make("EffectInvisibility", {1});
    auto invisibleAligned = Make("VersusAlignmentEffect", {Fx(invisible.get()), 1, 2});
    EXPECT_EQ(invisibleAligned->GetInteger(2), 0);
    EXPECT_EQ(invisibleAligned->GetInteger(3), 2);
    auto heal = Make("EffectHeal", {3});
    // A heal is not qualified by race, so the command returns it with slot 2 still 0.
    EXPECT_EQ(Make("VersusRacialTypeEffect", {Fx(heal.get()), 2})->GetInteger(2), 0);
    EXPECT_EQ(Make("VersusEffectUnchanged", {Fx(e.get())})->GetInteger(2), g_pRules->m_nNumRaces);

    // An icon: a link of an icon effect and the effect, all with its id.
    auto iconed = Make("SetEffectIcon", {Fx(e.get()), 12}, -1, O(placeable));
    ASSERT_EQ(iconed->m_nType, 40);
    // A link made this way takes over the id of the effect given, where EffectLinkEffects takes a
    // new one. A script that remembers the old id can still match the result.
    EXPECT_EQ(iconed->m_nID, e->m_nID);
    ASSERT_NE(iconed->GetLinkedEffect(0), nullptr);
    EXPECT_EQ(iconed->GetLinkedEffect(0)->m_nType, 67);
    EXPECT_EQ(iconed->GetLinkedEffect(0)->GetInteger(0), 12);
    EXPECT_EQ(iconed->GetLinkedEffect(1)->m_nType, 10);
    EXPECT_EQ(iconed->GetLinkedEffect(1)->m_nID, e->m_nID);
    // The creator is the caller of SetEffectIcon, not the creature that made the attack increase.
    EXPECT_EQ(iconed->m_oidCreator, placeable->m_idSelf);
}

TEST_F(EffectCommands, ImmunityPoisonAndSpellQueries) {
    for (int type : {0, 34, 40, -1}) {
        EXPECT_EQ(Int("GetIsImmune", {ObjectArg{O(creature)}, type}, 2), 0) << type;
    }
    EXPECT_EQ(Int("GetIsImmune", {ObjectArg{O(placeable)}, 5}, 2), 0);
    EXPECT_EQ(Int("GetIsPoisoned", {ObjectArg{O(creature)}}), 0);
    creature->m_bPoisoned = 1;
    EXPECT_EQ(Int("GetIsPoisoned", {ObjectArg{O(creature)}}), 1);
    // The creature's flag is still set here, so the 0 shows that the query goes by the object
    // asked about.
    EXPECT_EQ(Int("GetIsPoisoned", {ObjectArg{O(placeable)}}), 0);
    creature->m_bPoisoned = 0;
    EXPECT_EQ(Int("GetIsDebilitated", {ObjectArg{O(placeable)}}), 0);

    auto spelled = Plain(H::EFFECT_DAMAGE_INCREASE);
    // The spell id is set by hand before applying, and the query finds it on the placeable, so
    // applying keeps it. The spell comes first among the arguments and the object second.
    spelled->m_nSpellId = 9;
    Apply(placeable, spelled.get());
    EXPECT_EQ(Int("GetHasSpellEffect", {9, ObjectArg{O(placeable)}}), 1);
    EXPECT_EQ(Int("GetHasSpellEffect", {8, ObjectArg{O(placeable)}}), 0);
    // -1 is what an effect without a spell reports, and asking for it finds nothing.
    EXPECT_EQ(Int("GetHasSpellEffect", {-1, ObjectArg{O(creature)}}), 0);
    EXPECT_EQ(Int("GetHasFeatEffect", {60000, ObjectArg{O(placeable)}}), 0);

    // The link-immunity effect pop fails with the push failure.
    EXPECT_EQ(Call("GetIsLinkImmune", {ObjectArg{O(creature)}, 3}).code, CQVVirtualMachineCommands::kPushFailed);
    int ignored = 0;
    g_pVirtualMachine->StackPopInteger(&ignored);
    auto plain = Plain(H::EFFECT_DAMAGE_INCREASE);
    EXPECT_EQ(Int("GetIsLinkImmune", {ObjectArg{O(placeable)}, Fx(plain.get())}), 0);
}

// ClearAllEffects clears the caller's own effects only, keeping equipped
// and innate ones.
TEST_F(EffectCommands, ClearAllEffectsClearsTheCaller) {
    auto a = Plain(H::EFFECT_DAMAGE_INCREASE);
    Apply(placeable, a.get());
    auto innate = std::make_unique<CGameEffect>(1);
    innate->m_nType = H::EFFECT_POISON;
    // The script command stores only kinds 0 to 2, so an innate effect has to be applied directly.
    innate->SetDurationType(CGameEffect::DURATION_TYPE_INNATE);
    placeable->ApplyEffect(innate.release(), 0, 0);
    // Without a caller the command succeeds and clears nothing, so both effects are still there.
    EXPECT_EQ(Call("ClearAllEffects", {}).code, 0);
    EXPECT_EQ(placeable->m_appliedEffects.m_nCount, 2) << "no caller";
    EXPECT_EQ(Call("ClearAllEffects", {}, 0, O(placeable)).code, 0);
    // This must stop the test on failure, as the next line reads entry 0.
    ASSERT_EQ(placeable->m_appliedEffects.m_nCount, 1);
    EXPECT_EQ(placeable->m_appliedEffects[0]->GetDurationType(), CGameEffect::DURATION_TYPE_INNATE);
}

}  // namespace
