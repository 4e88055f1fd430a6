// The condition, ongoing, state and Psi effects on sandbox creatures,
// applied and removed the production way (through the object's effect list
// and the AI master's handler table).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CEffectIconObject.h"
#include "CFactionManager.h"
#include "CQVSFaction.h"
#include "CPathfindInformation.h"
#include "CGameEffect.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSpellArray.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;
using H = CQVSEffectListHandler;

// The slot that Arm fills and TearDown empties; both must name the same one.
constexpr uint32_t kMainHand = 0x10;
constexpr uint16_t kEffectDisarm = 87;

// Builds a table whose row labels are the row numbers, so that an effect's integer picks a row by
// its index.
TwoDATable Table(std::vector<std::string> columns, std::vector<std::vector<std::string>> cells) {
    TwoDATable table;
    table.columns = std::move(columns);
    table.cells = std::move(cells);
    for (size_t i = 0; i < table.cells.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    return table;
}

// Starts from the default creature rules and replaces the tables these effects read with small
// ones. The expected numbers in the tests come from these cells.
qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    // Rows 0 and 2 share priority 5 and row 1 has 1, which gives the sort both a difference and a
    // tie. Row 3 has no icon, the **** cell, and must be refused.
    rules.tables["EffectIcon"] = Table({"Label", "IconResRef", "Good", "Priority", "NameStrRef"},
                                       {{"a", "ic_a", "1", "5", "100"},
                                        {"b", "ic_b", "0", "1", "101"},
                                        {"c", "ic_c", "1", "5", "102"},
                                        {"d", "****", "1", "5", "103"}});
    // The general visual is 700, and appearance 3 has its own, 701, so the test can see which one
    // was picked.
    rules.tables["PsiShields"] = Table({"Label", "VisualEffectDef", "Appearance_01", "VisualEffect_01", "DamageFlags",
                                        "VulnerFlags", "Resistance", "Amount"},
                                       {{"s", "700", "3", "701", "4096", "0", "10", "50"}});
    // A save DC of 200 is far beyond a d20 save, so the poison takes hold without depending on
    // luck. It lasts 30 with a period of 6.
    rules.tables["poison"] = Table({"Label", "Name", "DC_SAVE", "DURATION", "PERIOD"},
                                   {{"weak", "500", "200", "30", "6"}});
    // All cast times are 0 except row 49's 1000. The timed glowblade throw needs that row, and the
    // throw with power 4 needs a row at 0.
    std::vector<std::vector<std::string>> spells(50, std::vector<std::string>{"x", "0"});
    spells[49][1] = "1000";
    spells[4][1] = "0";
    rules.tables["SPELLS"] = Table({"Label", "CastTime"}, spells);
    return rules;
}

// Gives each test a fresh sandbox with the tables loaded. Effects go in through Give or
// ApplyEffect, their parts are counted in the object's list, and what they schedule is read from
// the AI master's queue.
class ConditionAndPsiEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // The sandbox comes first because the tables below are loaded through the global rules it
        // was given.
        sandbox = std::make_unique<CreatureSandbox>(Rules());
        g_pRules->m_p2DArrays->Load2DArrays_EffectIcon();
        g_pRules->m_p2DArrays->Load2DArrays_PsiShields();
        g_pRules->m_p2DArrays->Load2DArrays_Poison();
        g_pRules->m_pSpellArray->Load();
        sandbox->SetWorldTime(1, 0);
    }
    void TearDown() override {
        // The slot is emptied before the item is deleted, so the creature does not keep the id of
        // a dead item. Both steps must come before the sandbox goes, as the creatures belong to
        // it.
        for (auto& [creature, item] : items) {
            creature->m_pInventory->PutItemInSlot(kMainHand, 0x7F000000);
            delete item;
        }
        sandbox.reset();
    }

    CQVSCreature* Creature(float x, float y = 5.0f) { return sandbox->NewCreature(sandbox->Area(), x, y); }

    // An effect of the type with the integers, applied the production way.
    static CGameEffect* Give(CQVSObject* o, uint16_t type, std::initializer_list<int32_t> ints,
                             uint64_t creator = 0x7F000000,
                             uint16_t duration = CGameEffect::DURATION_TYPE_PERMANENT, float seconds = 0.0f) {
        // The effect is handed over by ApplyEffect and not deleted here. The returned pointer may
        // be followed only while the effect stays in the object's list, so not after a refusal or
        // for an effect that acts once and is dropped.
        CGameEffect* e = new CGameEffect(1);
        e->m_nType = type;
        e->SetDurationType(duration);
        e->m_fDuration = seconds;
        // Eight integers are made whatever the list holds, so a handler can read the ones a test
        // leaves out. A list longer than eight needs a larger number here.
        e->SetNumIntegers(8);
        int i = 0;
        for (int32_t v : ints) {
            e->SetInteger(i++, v);
        }
        e->m_oidCreator = creator;
        o->ApplyEffect(e, 0, 0);
        return e;
    }
    // Counts the applied effects of one type, which is 0 for an effect that was refused or not
    // kept.
    static int Count(CQVSObject* o, uint16_t type) {
        int n = 0;
        for (int i = 0; i < o->m_appliedEffects.m_nCount; ++i) {
            n += o->m_appliedEffects[i]->m_nType == type;
        }
        return n;
    }
    // Counts by id, not type. The parts that an effect brings along carry its id, so this gives
    // the size of the whole group.
    static int CountId(CQVSObject* o, uint64_t id) {
        int n = 0;
        for (int i = 0; i < o->m_appliedEffects.m_nCount; ++i) {
            n += o->m_appliedEffects[i]->m_nID == id;
        }
        return n;
    }
    // Returns the earliest applied effect of the type, or null. After a removal it finds the next
    // one.
    static CGameEffect* First(CQVSObject* o, uint16_t type) {
        for (int i = 0; i < o->m_appliedEffects.m_nCount; ++i) {
            if (o->m_appliedEffects[i]->m_nType == type) {
                return o->m_appliedEffects[i];
            }
        }
        return nullptr;
    }
    void Arm(CQVSCreature* c) {
        CQVSItem* item = new CQVSItem();
        // The item is remembered with its creature because the fixture, not the inventory, deletes
        // it.
        items.push_back({c, item});
        c->m_pInventory->PutItemInSlot(kMainHand, item->m_idSelf);
    }
    // A copy of one pending event that stays valid after the event's data is deleted. The type is
    // -1 unless the event applies an effect.
    struct Queued {
        uint32_t time;
        uint32_t kind;
        uint64_t caller;
        uint64_t target;
        int type;
        int32_t int0;
        int32_t int12;
    };
    // Empties the queue and returns what was in it. Tests also call it just to discard events left
    // from their setup.
    std::vector<Queued> TakeQueue() {
        std::vector<Queued> out;
        uint32_t day = 0, time = 0, kind = 0;
        uint64_t caller = 0, target = 0;
        void* data = nullptr;
        CServerAIMaster* master = sandbox->Internal()->m_pServerAIMaster;
        while (master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
            Queued q{time, kind, caller, target, -1, 0, 0};
            // The data is an effect for this kind of event alone, so the cast must stay behind the
            // check.
            if (kind == CServerAIMaster::EVENT_APPLY_EFFECT && data != nullptr) {
                const CGameEffect* e = static_cast<CGameEffect*>(data);
                q.type = e->m_nType;
                q.int0 = e->GetInteger(0);
                q.int12 = e->GetInteger(12);
            }
            out.push_back(q);
            // The data belongs to whoever takes the event. It is released after the fields above
            // have been copied.
            CServerAIMaster::DeleteEventData(kind, data);
        }
        return out;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
    std::vector<std::pair<CQVSCreature*, CQVSItem*>> items;
};

// An effect may add further effects, and removing by id must take the whole group. Leftovers would
// show in the state mask or the movement factor, so these are checked as well as the counts.
TEST_F(ConditionAndPsiEffects, RemovalByIdTakesEveryDerivedPart) {
    CQVSCreature* c = Creature(2.0f);
    const uint64_t entangle = Give(c, H::EFFECT_ENTANGLE, {})->m_nID;
    EXPECT_EQ(CountId(c, entangle), 4) << "entangle, attack, Dexterity and AI-state parts";
    // A cleared bit in the mask means a blocked ability. With no effect left the mask is back at
    // 0xFFFF.
    EXPECT_EQ(c->m_nAIStateMask & 0x2, 0);
    c->RemoveEffectById(entangle);
    EXPECT_EQ(CountId(c, entangle), 0);
    EXPECT_EQ(c->m_nAIStateMask, 0xFFFF);

    Give(c, H::EFFECT_HASTE, {});
    CGameEffect* internal = First(c, H::EFFECT_HASTE_INTERNAL);
    ASSERT_NE(internal, nullptr);
    // The haste effect itself is one thing and the internal effect it brings another. The internal
    // one has parts of its own under its id, three effects in all.
    const uint64_t internalId = internal->m_nID;
    EXPECT_EQ(CountId(c, internalId), 3) << "speed and armour parts";
    c->RemoveEffectById(internalId);
    EXPECT_EQ(CountId(c, internalId), 0);
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.0f);

    // Set before the shield is given, since the matching visual is chosen when the effect is
    // applied.
    c->m_nAppearance = 3;
    const uint64_t shield = Give(c, H::EFFECT_PSISHIELD, {0})->m_nID;
    CGameEffect* resistance = First(c, H::EFFECT_DAMAGE_RESISTANCE);
    ASSERT_NE(resistance, nullptr);
    EXPECT_EQ(resistance->m_nID, shield);
    // The resistance takes its figures from the shield table: the damage flags 4096 and the amount
    // 50.
    EXPECT_EQ(resistance->GetInteger(0), 4096);
    EXPECT_EQ(resistance->GetInteger(2), 50);
    EXPECT_EQ(resistance->GetInteger(4), 1);
    ASSERT_NE(First(c, H::EFFECT_VISUALEFFECT), nullptr);
    EXPECT_EQ(First(c, H::EFFECT_VISUALEFFECT)->GetInteger(0), 701) << "the appearance's own visual";
    Give(c, H::EFFECT_DESTROY_SHIELDS, {});
    EXPECT_EQ(CountId(c, shield), 0) << "destroying shields takes the shield and its visual";

    // Pure good powers on the creature its player steers: a Strength part
    // for a warden, and the icon; all go with the parent's id.
    c->m_pStats->m_nNumMultiClasses = 1;
    c->m_pStats->m_ClassInfo[0].m_nClass = 3;
    c->m_pStats->m_ClassInfo[0].m_nLevel = 2;
    sandbox->MakePlayer(c->m_idSelf);
    const uint64_t pure = Give(c, H::EFFECT_PUREGOODPOWERS, {})->m_nID;
    EXPECT_EQ(Count(c, H::EFFECT_ABILITY_INCREASE), 1);
    EXPECT_EQ(CountId(c, pure), 2) << "the ability part; the icon row 60 is missing here";
    c->RemoveEffectById(pure);
    EXPECT_EQ(CountId(c, pure), 0);
}

// Hastes count +1 and slows -1, and the sign of the sum decides which single internal effect
// exists. For the first creature the balance goes 2 - 1 = 1, 2, 1 and then 0, where the internal
// effect goes away.
TEST_F(ConditionAndPsiEffects, HasteAndSlowKeepOneInternalEffectBySign) {
    CQVSCreature* c = Creature(2.0f);
    CGameEffect* h1 = Give(c, H::EFFECT_HASTE, {});
    Give(c, H::EFFECT_HASTE, {});
    CGameEffect* s1 = Give(c, H::EFFECT_SLOW, {});
    EXPECT_EQ(Count(c, H::EFFECT_HASTE_INTERNAL), 1);
    EXPECT_EQ(Count(c, H::EFFECT_SLOW_INTERNAL), 0);
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.5f);
    c->RemoveEffect(s1);
    EXPECT_EQ(Count(c, H::EFFECT_HASTE_INTERNAL), 1) << "balance 2 changes nothing";
    Give(c, H::EFFECT_SLOW, {});
    c->RemoveEffect(h1);
    EXPECT_EQ(Count(c, H::EFFECT_HASTE_INTERNAL), 0) << "balance 0";
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.0f);

    // The mirror case: -2 + 1 = -1 keeps one slow, which also brings the movement limit, and one
    // more haste brings the balance to 0 and lifts both.
    CQVSCreature* d = Creature(4.0f);
    Give(d, H::EFFECT_SLOW, {});
    Give(d, H::EFFECT_SLOW, {});
    Give(d, H::EFFECT_HASTE, {});
    EXPECT_EQ(Count(d, H::EFFECT_SLOW_INTERNAL), 1);
    EXPECT_EQ(Count(d, H::EFFECT_LIMIT_MOVEMENT_SPEED), 1);
    EXPECT_TRUE(d->GetMovementSpeedLimited());
    Give(d, H::EFFECT_HASTE, {});
    EXPECT_EQ(Count(d, H::EFFECT_SLOW_INTERNAL), 0);
    EXPECT_FALSE(d->GetMovementSpeedLimited());
    EXPECT_EQ(d->m_fMovementRateFactor, 1.0f);
}

// The factor follows the effects present: 1.5 x 1.2 x 0.8 = 1.44, then 1.2 x 0.8 = 0.96 without
// the first, and 1.2 without the decrease.
TEST_F(ConditionAndPsiEffects, MovementFactorIsTheProductOfWhatRemains) {
    CQVSCreature* c = Creature(2.0f);
    CGameEffect* fast = Give(c, H::EFFECT_MOVEMENT_SPEED_INCREASE, {50});
    // An increase of 50 is stored as 150 percent, while 120 is already taken as a percentage.
    EXPECT_EQ(fast->GetInteger(0), 150);
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.5f);
    CGameEffect* stored = Give(c, H::EFFECT_MOVEMENT_SPEED_INCREASE, {120});
    EXPECT_EQ(stored->GetInteger(0), 120) << "given as 120 it is stored unchanged";
    CGameEffect* slow = Give(c, H::EFFECT_MOVEMENT_SPEED_DECREASE, {20});
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.44f);
    Give(c, H::EFFECT_MOVEMENT_SPEED_DECREASE, {100});
    EXPECT_EQ(Count(c, H::EFFECT_MOVEMENT_SPEED_DECREASE), 1) << "a decrease above 99 is refused";
    c->RemoveEffect(fast);
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 0.96f);
    c->RemoveEffect(slow);
    EXPECT_FLOAT_EQ(c->m_fMovementRateFactor, 1.2f);
    c->RemoveEffect(stored);
    // Compared exactly, not as a near float. Dividing each factor back out could leave a rounding
    // error, so the product has to be formed anew from what remains.
    EXPECT_EQ(c->m_fMovementRateFactor, 1.0f) << "exactly back";
}

// Several states may be applied at once, but the creature shows the highest number through a
// single internal effect. When state 6 goes, 5 takes over, and the last removal frees the
// creature.
TEST_F(ConditionAndPsiEffects, SetStateKeepsTheStrongestAndKnockdownFacesItsCreator) {
    CQVSCreature* c = Creature(2.0f);
    CGameEffect* sleep = Give(c, H::EFFECT_SETSTATE, {6});
    // The weaker state is kept in the list even though it does not show, or there would be nothing
    // to fall back to.
    Give(c, H::EFFECT_SETSTATE, {5});
    EXPECT_EQ(c->GetSetState(), 6);
    EXPECT_EQ(Count(c, H::EFFECT_SETSTATE_INTERNAL), 1);
    c->RemoveEffectById(sleep->m_nID);
    EXPECT_EQ(c->GetSetState(), 5);
    ASSERT_EQ(Count(c, H::EFFECT_SETSTATE_INTERNAL), 1);
    EXPECT_EQ(First(c, H::EFFECT_SETSTATE_INTERNAL)->GetInteger(0), 5);
    EXPECT_EQ(c->m_bCommandable, 0);
    EXPECT_EQ(c->m_nAIStateMask & 0x2, 0) << "the paralysis mask";
    c->RemoveEffectById(First(c, H::EFFECT_SETSTATE)->m_nID);
    EXPECT_EQ(c->GetSetState(), 0);
    EXPECT_EQ(Count(c, H::EFFECT_SETSTATE_INTERNAL), 0);
    EXPECT_EQ(c->m_nAIStateMask, 0xFFFF) << "the internal effect's parts went with it";
    EXPECT_EQ(c->m_bCommandable, 1);

    // A stun lands through a feat only when its integer 1 bypasses it.
    c->m_pStats->AddFeat(99);
    // This part runs only if the sandbox creature accepted the feat; otherwise the stun cases are
    // passed over.
    if (c->m_pStats->HasFeat(99)) {
        sandbox->m_pMessage->m_lSent.clear();
        Give(c, H::EFFECT_SETSTATE, {4});
        EXPECT_EQ(c->GetSetState(), 0);
        Give(c, H::EFFECT_SETSTATE, {4, 1});
        EXPECT_EQ(c->GetSetState(), 4);
    }

    // The victim stands at x = 2 and faces +x. A creator at 8 is in front of it and one at -4
    // behind, and each side has its own falling animation.
    struct Case {
        float creatorX;
        int32_t animation;
    };
    for (const Case& k : {Case{8.0f, 10007}, Case{-4.0f, 10005}}) {
        CQVSCreature* victim = Creature(2.0f, 8.0f);
        victim->SetOrientation(Vector(1.0f, 0.0f, 0.0f));
        CQVSCreature* creator = Creature(k.creatorX, 8.0f);
        const uint64_t id = Give(victim, H::EFFECT_KNOCKDOWN, {}, creator->m_idSelf,
                                 CGameEffect::DURATION_TYPE_TEMPORARY, 3.0f)->m_nID;
        EXPECT_EQ(victim->m_nAnimation, k.animation) << k.creatorX;
        EXPECT_EQ(victim->GetSetState(), 14);
        // The same effect again while the first lasts. It must leave no second entry, or removing
        // the first id would not let the victim stand up.
        Give(victim, H::EFFECT_KNOCKDOWN, {}, creator->m_idSelf, CGameEffect::DURATION_TYPE_TEMPORARY, 3.0f);
        EXPECT_EQ(Count(victim, H::EFFECT_KNOCKDOWN), 1) << "a second knockdown is dropped";
        victim->RemoveEffectById(id);
        EXPECT_EQ(victim->GetSetState(), 0);
        EXPECT_EQ(victim->m_bCommandable, 1);
        EXPECT_EQ(victim->m_nAIStateMask, 0xFFFF);
    }
}

// The count of negative levels is a byte, so 250 + 10 = 260 is held at 255. The creature has 3
// levels, fewer than that, and dies. An effect of more than 100 levels is refused outright.
TEST_F(ConditionAndPsiEffects, NegativeLevelsSaturateAndCanKill) {
    CQVSCreature* c = Creature(2.0f);
    CQVSCreature* creator = Creature(4.0f);
    c->m_pStats->m_nNumMultiClasses = 1;
    c->m_pStats->m_ClassInfo[0].m_nClass = 0;
    c->m_pStats->m_ClassInfo[0].m_nLevel = 3;
    Give(c, H::EFFECT_NEGATIVE_LEVEL, {101});
    EXPECT_EQ(Count(c, H::EFFECT_NEGATIVE_LEVEL), 0);
    c->m_pStats->m_ClassInfo[0].m_nNegativeLevels = 250;
    CGameEffect* drain = Give(c, H::EFFECT_NEGATIVE_LEVEL, {10}, creator->m_idSelf);
    EXPECT_EQ(c->m_pStats->m_ClassInfo[0].m_nNegativeLevels, 255) << "held at the byte's top";
    // The drain also pays its creator, who receives temporary hit points.
    EXPECT_EQ(Count(creator, H::EFFECT_TEMPORARY_HITPOINTS), 1);
    EXPECT_NE(c->GetDead(), 0) << "no level left";
    c->RemoveEffect(drain);
    // The removal takes off the effect's own 10, counted from the held value: 255 - 10 = 245.
    EXPECT_EQ(c->m_pStats->m_ClassInfo[0].m_nNegativeLevels, 245);
}

// The current pool is clamped on both sides and the temporary pool is not touched: a drain of 30
// from 10 stops at 0 without using the 5 temporary points, and a heal of 20 from 10 below the
// maximum stops at the maximum. A negative amount does nothing.
TEST_F(ConditionAndPsiEffects, PsiPointsAreDrainedAndHealedInTheirOwnPool) {
    CQVSCreature* c = Creature(2.0f);
    CQVSCreatureStats* s = c->m_pStats;
    struct Case {
        uint16_t type;
        int32_t amount;
        int16_t current, temporary;
        int16_t expectCurrent;
    };
    // Read from the creature so that the rows fit whatever maximum the sandbox gives it. The last
    // row allows for a maximum under 3.
    const int16_t max = c->GetMaxPsiPoints();
    const Case cases[] = {
        {H::EFFECT_FORCEDRAIN, 30, 10, 5, 0},
        {H::EFFECT_FORCEDRAIN, 2, 10, 5, 8},
        {H::EFFECT_DAMAGEPSIPOINTS, -4, 10, 5, 10},
        {H::EFFECT_HEALPSIPOINTS, 20, static_cast<int16_t>(max - 10), 0, max},
        {H::EFFECT_HEALPSIPOINTS, 3, 0, 7, static_cast<int16_t>(max < 3 ? max : 3)},
    };
    for (const Case& k : cases) {
        s->m_nCurrentPsiPoints = k.current;
        s->m_nTemporaryPsiPoints = k.temporary;
        Give(c, k.type, {k.amount});
        EXPECT_EQ(s->m_nCurrentPsiPoints, k.expectCurrent) << k.type << " " << k.amount;
        EXPECT_EQ(s->m_nTemporaryPsiPoints, k.temporary) << k.type;
        // These effects act once and are not kept in the list, unlike the temporary points below,
        // which last as long as their effect.
        EXPECT_EQ(Count(c, k.type), 0);
    }
    s->m_nTemporaryPsiPoints = 0;
    CGameEffect* temporary = Give(c, H::EFFECT_TEMPORARY_PSI, {6});
    EXPECT_EQ(s->m_nTemporaryPsiPoints, 6);
    c->RemoveEffect(temporary);
    EXPECT_EQ(s->m_nTemporaryPsiPoints, 0);
}

// The throw schedules its visuals and its damage as events in the queue. With a cast time of 1000
// each leg takes half, 500, so the queue can be checked by time and target.
TEST_F(ConditionAndPsiEffects, GlowbladeThrowTimesItsLegsByTheCastTime) {
    CQVSCreature* thrower = Creature(2.0f);
    CQVSCreature* target = Creature(10.0f);
    Arm(thrower);
    // Drops what the setup posted, so that the queue afterwards holds the throw alone.
    TakeQueue();
    Give(thrower, H::EFFECT_GLOWBLADETHROW, {0}, 0x7F000000);
    CGameEffect* throwEffect = First(thrower, H::EFFECT_GLOWBLADETHROW);
    ASSERT_NE(throwEffect, nullptr);
    EXPECT_EQ(thrower->IsGlowbladeThrown(), 1) << "no object named: nothing flies, yet the thrower cannot deflect";
    EXPECT_TRUE(TakeQueue().empty());
    thrower->RemoveEffect(throwEffect);
    EXPECT_EQ(thrower->IsGlowbladeThrown(), 0);

    // Built by hand because Give sets no object ids, and the targets have to be known when the
    // effect is applied.
    CGameEffect* e = new CGameEffect(1);
    e->m_nType = H::EFFECT_GLOWBLADETHROW;
    e->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    e->SetObjectID(0, target->m_idSelf);
    e->SetObjectID(1, 0x7F000000);
    e->SetObjectID(2, 0x7F000000);
    thrower->ApplyEffect(e, 0, 0);
    EXPECT_FLOAT_EQ(thrower->m_fGlowBladeThrowRate, 32.0f);
    std::vector<Queued> queue = TakeQueue();
    ASSERT_EQ(queue.size(), 4u);
    const uint32_t now = sandbox->Time();
    int damage = 0;
    // The order in the queue is not assumed; each event is recognised by its type, its visual and
    // its target. One goes to the target at once, one to the thrower after 500, and the other two
    // to the target at that same time.
    for (const Queued& q : queue) {
        EXPECT_EQ(q.kind, CServerAIMaster::EVENT_APPLY_EFFECT);
        if (q.type == H::EFFECT_VISUALEFFECT && q.int0 == 6000 && q.target == target->m_idSelf) {
            EXPECT_EQ(q.time, now) << "the blade leaves at once";
        } else if (q.type == H::EFFECT_VISUALEFFECT && q.int0 == 6000) {
            EXPECT_EQ(q.target, thrower->m_idSelf);
            EXPECT_EQ(q.time, now + 500) << "and comes back after its first leg";
        } else {
            EXPECT_EQ(q.target, target->m_idSelf);
            EXPECT_EQ(q.time, now + 500);
            // Counts the damage events, as the two events at impact are not told apart otherwise.
            damage += q.type == H::EFFECT_DAMAGE;
        }
    }
    EXPECT_EQ(damage, 1);

    // Power 4 has no cast time here: the throw is skipped, not divided by zero.
    CGameEffect* fast = new CGameEffect(1);
    fast->m_nType = H::EFFECT_GLOWBLADETHROW;
    fast->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    fast->SetNumIntegers(8);
    fast->SetInteger(0, 1);
    fast->SetObjectID(0, target->m_idSelf);
    fast->SetObjectID(1, 0x7F000000);
    fast->SetObjectID(2, 0x7F000000);
    thrower->ApplyEffect(fast, 0, 0);
    EXPECT_TRUE(TakeQueue().empty());
}

// The first part takes a share of the current hit points, rounded down. Strength 2 fits a third,
// 31 / 3 = 10, and strength 3 fits a half, 9 / 2 = 4. Strength 1 on 2 points rounds to nothing,
// and strength 4 changes nothing.
TEST_F(ConditionAndPsiEffects, AssassinateAndMarkersThatRefuseASecond) {
    CQVSCreature* c = Creature(2.0f);
    struct Case {
        int32_t strength;
        int32_t hp;
        int32_t left;
    };
    for (const Case& k : {Case{2, 31, 21}, Case{1, 2, 2}, Case{3, 9, 5}, Case{4, 30, 30}}) {
        // Set again for each row because the previous row has lowered them.
        c->m_nBaseHitPoints = k.hp;
        c->m_nCurrentHitPoints = k.hp;
        Give(c, H::EFFECT_ASSASSINATE, {k.strength});
        EXPECT_EQ(c->m_nCurrentHitPoints, k.left) << k.strength << " on " << k.hp;
        EXPECT_EQ(Count(c, H::EFFECT_ASSASSINATE), 0);
    }
    CGameEffect* hit = Give(c, H::EFFECT_ASSUREDHIT, {});
    // The second assured hit is refused, so removing the first is enough to end the state.
    Give(c, H::EFFECT_ASSUREDHIT, {});
    EXPECT_EQ(Count(c, H::EFFECT_ASSUREDHIT), 1);
    EXPECT_EQ(c->HasAssuredHit(), 1);
    c->RemoveEffect(hit);
    EXPECT_EQ(c->HasAssuredHit(), 0);

    // Two furies, by contrast, are both kept. The bonus is 0 while one is there and changes to -1
    // when the last is removed.
    CGameEffect* fury = Give(c, H::EFFECT_FURY, {});
    Give(c, H::EFFECT_FURY, {});
    EXPECT_EQ(c->m_pStats->m_nFuryDamageBonus, 0);
    c->RemoveEffect(fury);
    EXPECT_EQ(c->m_pStats->m_nFuryDamageBonus, 0) << "one fury remains";
    c->RemoveEffect(First(c, H::EFFECT_FURY));
    EXPECT_EQ(c->m_pStats->m_nFuryDamageBonus, -1);
}

// Icons sort by rising priority, so row 1 comes first, and equal priorities keep their order of
// arrival: 0 before 2. Two effects on row 0 share one icon, which gives four effects but three
// icons.
TEST_F(ConditionAndPsiEffects, IconsSortByPriorityAndCountTheirEffects) {
    CQVSCreature* c = Creature(2.0f);
    CGameEffect* a1 = Give(c, H::EFFECT_EFFECT_ICON, {0});
    Give(c, H::EFFECT_EFFECT_ICON, {1});
    Give(c, H::EFFECT_EFFECT_ICON, {2});
    CGameEffect* a2 = Give(c, H::EFFECT_EFFECT_ICON, {0});
    Give(c, H::EFFECT_EFFECT_ICON, {3});
    EXPECT_EQ(Count(c, H::EFFECT_EFFECT_ICON), 4) << "a row with a missing cell is refused";
    ASSERT_EQ(c->m_lstEffectIcons.m_nCount, 3);
    EXPECT_EQ(c->m_lstEffectIcons[0]->m_nIcon, 1);
    EXPECT_EQ(c->m_lstEffectIcons[1]->m_nIcon, 0);
    EXPECT_EQ(c->m_lstEffectIcons[2]->m_nIcon, 2);
    EXPECT_EQ(c->m_lstEffectIcons[1]->m_nNameStrRef, 100);
    c->RemoveEffect(a1);
    EXPECT_EQ(c->m_lstEffectIcons.m_nCount, 3) << "the second effect of icon 0 holds it";
    // The last effect of icon 0 is gone now, and the icon goes with it.
    c->RemoveEffect(a2);
    EXPECT_EQ(c->m_lstEffectIcons.m_nCount, 2);
    Give(c, H::EFFECT_EFFECT_ICON, {1}, 0x7F000000, CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    EXPECT_EQ(Count(c, H::EFFECT_EFFECT_ICON), 2) << "an instantaneous icon is not kept";
}

// These effects do their work when they are removed: each expiry moves the hit points by one and,
// where it applies, sets up the next turn. Removing one by hand therefore stands for its time
// running out.
TEST_F(ConditionAndPsiEffects, DyingAndWoundsBleedOnePointAtATime) {
    CQVSCreature* c = Creature(2.0f);
    c->m_pStats->m_bIsPC = 1;
    c->m_nBaseHitPoints = 20;
    c->m_nCurrentHitPoints = 10;
    CGameEffect* dying = new CGameEffect(1);
    dying->m_nType = H::EFFECT_HITPOINTCHANGEWHENDYING;
    dying->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    // Half a point per 6 second round makes one whole point every 12 seconds, which fits the
    // duration checked below.
    dying->SetFloat(0, 0.5f);
    c->ApplyEffect(dying, 0, 0);
    ASSERT_EQ(Count(c, H::EFFECT_HITPOINTCHANGEWHENDYING), 2);
    CGameEffect* copy = nullptr;
    // The given effect and its temporary copy have the same type, so the copy is told apart by its
    // duration type.
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        CGameEffect* e = c->m_appliedEffects[i];
        if (e->m_nType == H::EFFECT_HITPOINTCHANGEWHENDYING &&
            e->GetDurationType() == CGameEffect::DURATION_TYPE_TEMPORARY) {
            copy = e;
        }
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->m_fDuration, 12.0f);
    c->RemoveEffect(copy);
    EXPECT_EQ(c->m_nCurrentHitPoints, 11);

    // A wound on a party member at 1 hit point takes it to 0 and kills
    // instead of renewing itself.
    CQVSCreature* member = Creature(4.0f);
    member->m_bPartyMember = 1;
    member->m_nBaseHitPoints = 10;
    member->m_nCurrentHitPoints = 1;
    CGameEffect* wound = Give(member, H::EFFECT_WOUNDING, {}, 0x7F000000, CGameEffect::DURATION_TYPE_TEMPORARY, 6.0f);
    member->RemoveEffect(wound);
    EXPECT_EQ(member->m_nCurrentHitPoints, -11) << "one point down to 0, then dead";
    EXPECT_EQ(member->m_nAIStateMask, 0);
    EXPECT_EQ(Count(member, H::EFFECT_WOUNDING), 0);

    // Here the clock runs. Each step is 6001, just past the wound's 6 seconds, and the list update
    // lets it expire: 5 becomes 4 and then 3, with one wound in the list each time.
    CQVSCreature* other = Creature(6.0f);
    other->m_nBaseHitPoints = 10;
    other->m_nCurrentHitPoints = 5;
    Give(other, H::EFFECT_WOUNDING, {}, 0x7F000000, CGameEffect::DURATION_TYPE_TEMPORARY, 6.0f);
    for (int tick = 1; tick <= 2; ++tick) {
        sandbox->Advance(6001);
        other->UpdateEffectList(sandbox->Day(), sandbox->Time());
        EXPECT_EQ(other->m_nCurrentHitPoints, 5 - tick);
        EXPECT_EQ(Count(other, H::EFFECT_WOUNDING), 1) << "the wound renews itself every 6 s";
    }
    // Clearing the effects also takes a last point, 3 to 2, but the wound must not renew itself
    // while the list is being cleared.
    other->ClearAllEffects(0);
    EXPECT_EQ(Count(other, H::EFFECT_WOUNDING), 0) << "a wound taken off early ends";
    EXPECT_EQ(other->m_nCurrentHitPoints, 2);
}

// The integer is a row of the poison table. Its duration becomes the effect's own, and the
// duration and period are also written into integers 5 and 6.
TEST_F(ConditionAndPsiEffects, PoisonLastsItsTableSecondsAndMarksItsCreature) {
    CQVSCreature* c = Creature(2.0f);
    CGameEffect* poison = Give(c, H::EFFECT_POISON, {0});
    ASSERT_EQ(Count(c, H::EFFECT_POISON), 1);
    EXPECT_EQ(poison->GetDurationType(), CGameEffect::DURATION_TYPE_TEMPORARY);
    EXPECT_FLOAT_EQ(poison->m_fDuration, 30.0f) << "seconds, as every effect duration";
    EXPECT_EQ(poison->GetInteger(5), 30);
    EXPECT_EQ(poison->GetInteger(6), 6);
    EXPECT_EQ(c->m_bPoisoned, 1);
    // Discards the events of the first poison, so the one event found afterwards belongs to the
    // second.
    TakeQueue();
    Give(c, H::EFFECT_POISON, {0});
    std::vector<Queued> queue = TakeQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].kind, CServerAIMaster::EVENT_REMOVE_EFFECT) << "a second poison is removed at once";
    c->RemoveEffect(poison);
    EXPECT_EQ(c->m_bPoisoned, 0);
}

// The effect holds the server in a paused state, which must end however the effect ends. Removal
// is tried first and the deletion of the creature afterwards.
TEST_F(ConditionAndPsiEffects, TimeStopEndsWhenItsTargetIsDestroyed) {
    CServerQelAppInternal* server = sandbox->Internal();
    CQVSCreature* c = Creature(2.0f);
    CGameEffect* stop = Give(c, H::EFFECT_TIMESTOP, {}, 0x7F000000, CGameEffect::DURATION_TYPE_TEMPORARY, 9.0f);
    EXPECT_EQ(server->GetActivePauseState(), 1);
    Give(c, H::EFFECT_TIMESTOP, {}, 0x7F000000, CGameEffect::DURATION_TYPE_TEMPORARY, 20.0f);
    EXPECT_EQ(Count(c, H::EFFECT_TIMESTOP), 1) << "a second one only extends the first";
    c->RemoveEffect(stop);
    EXPECT_EQ(server->GetActivePauseState(), 0);

    CQVSCreature* d = Creature(4.0f);
    Give(d, H::EFFECT_TIMESTOP, {}, 0x7F000000, CGameEffect::DURATION_TYPE_TEMPORARY, 9.0f);
    EXPECT_EQ(server->GetActivePauseState(), 1);
    // Nobody removes the effect here. The destructor has to release the pause, or the server would
    // stay stopped with no effect left to end it.
    delete d;
    EXPECT_EQ(server->GetActivePauseState(), 0);
    // The id 12345 was never excluded by the test, yet it counts as excluded once no time stop is
    // running, so nothing is held back.
    EXPECT_EQ(server->IsOnActiveExclusionList(12345), 1);
}

// A curse carries six ability amounts. Five decreases are applied at once and the sixth waits in
// the queue as an event.
TEST_F(ConditionAndPsiEffects, CurseDelaysConstitutionAndDispelRollsOncePerId) {
    CQVSCreature* c = Creature(2.0f);
    TakeQueue();
    Give(c, H::EFFECT_CURSE, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Count(c, H::EFFECT_ABILITY_DECREASE), 5);
    std::vector<Queued> queue = TakeQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].type, H::EFFECT_ABILITY_DECREASE);

    CQVSCreature* caster = Creature(4.0f);
    caster->m_pStats->m_nNumMultiClasses = 1;
    caster->m_pStats->m_ClassInfo[0].m_nClass = 0;
    // The removal below is queued only if the dispel succeeds, and the high class level is there
    // for that.
    caster->m_pStats->m_ClassInfo[0].m_nLevel = 30;
    CGameEffect* spell = new CGameEffect(1);
    spell->m_nType = H::EFFECT_ATTACK_INCREASE;
    spell->SetSubType(8);
    spell->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    spell->m_fDuration = 60.0f;
    spell->SetInteger(0, 1);
    spell->m_nSpellId = 12;
    CGameEffect* link = new CGameEffect(1);
    link->m_nType = H::EFFECT_LINK;
    link->SetSubType(8);
    link->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    link->m_fDuration = 60.0f;
    // Starts as a copy of the first part, so that both have the same duration, subtype and spell
    // and differ in their type.
    CGameEffect* second = new CGameEffect(spell);
    second->m_nType = H::EFFECT_SAVING_THROW_INCREASE;
    second->SetInteger(0, 1);
    link->SetLinked(spell, second);
    c->ApplyEffect(link, 0, 0);
    // Empties the queue before the dispel, so that the removal is the only event counted.
    TakeQueue();
    EXPECT_EQ(Count(c, H::EFFECT_LINK), 0) << "a link is not kept, its children are";
    EXPECT_EQ(Count(c, H::EFFECT_ATTACK_INCREASE), 1);
    Give(c, H::EFFECT_DISPEL_ALL_MAGIC, {}, caster->m_idSelf);
    queue = TakeQueue();
    ASSERT_EQ(queue.size(), 1u) << "the two parts share one id: one roll, one removal";
    EXPECT_EQ(queue[0].kind, CServerAIMaster::EVENT_REMOVE_EFFECT);
}

// Three separate subjects on two creatures: a push and what follows it, visuals and disarming, and
// a faction change that is undone.
TEST_F(ConditionAndPsiEffects, PushVisualsAndFactionChanges) {
    CQVSCreature* pushed = Creature(5.0f);
    // The push is tested on a creature that no player steers.
    pushed->m_pStats->m_bIsPC = 0;
    CQVSCreature* pusher = Creature(2.0f);
    const uint64_t push = Give(pushed, H::EFFECT_PSIPUSHED, {}, pusher->m_idSelf,
                               CGameEffect::DURATION_TYPE_TEMPORARY, 2.0f)->m_nID;
    CPathfindInformation* path = pushed->m_pcPathfindInformation;
    ASSERT_NE(path, nullptr);
    // The path holds two points as x and y pairs, so entries 2 and 3 are its end. The pusher is at
    // x = 2 and the target at 5, which makes away +x: 5 + 5 = 10.
    ASSERT_EQ(path->m_nWayPoints, 4);
    EXPECT_FLOAT_EQ(path->m_pfWayPoints[2], 10.0f) << "5 m away from the pusher";
    EXPECT_FLOAT_EQ(path->m_pfWayPoints[3], 5.0f);
    EXPECT_FLOAT_EQ(pushed->m_vOrientation.x, -1.0f) << "facing the pusher";
    EXPECT_EQ(pushed->GetSetState(), 9);
    pushed->RemoveEffectById(push);
    EXPECT_EQ(pushed->GetSetState(), 0);
    ASSERT_EQ(Count(pushed, H::EFFECT_SET_AI_STATE), 1) << "the last lock after the push";
    // When the push ends it leaves a short lock on the creature's actions, which is its own effect
    // and outlives the removed id.
    EXPECT_EQ(First(pushed, H::EFFECT_SET_AI_STATE)->GetInteger(0), -351);
    EXPECT_FLOAT_EQ(First(pushed, H::EFFECT_SET_AI_STATE)->m_fDuration, 2.55f);

    // A lasting visual loops on the object; a one-off is not kept.
    CGameEffect* looping = Give(pusher, H::EFFECT_VISUALEFFECT, {1000});
    EXPECT_EQ(pusher->m_lstLoopingVisualEffects.m_nCount, 1);
    Give(pusher, H::EFFECT_VISUALEFFECT, {1001}, 0x7F000000, CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    EXPECT_EQ(pusher->m_lstLoopingVisualEffects.m_nCount, 1);
    EXPECT_EQ(Count(pusher, H::EFFECT_VISUALEFFECT), 1);
    pusher->RemoveEffect(looping);
    EXPECT_EQ(pusher->m_lstLoopingVisualEffects.m_nCount, 0);

    // A creature that may not be disarmed keeps its weapon; the effect is gone.
    Arm(pusher);
    pusher->m_bDisarmable = 0;
    Give(pusher, kEffectDisarm, {});
    EXPECT_NE(pusher->GetItemInSlot(kMainHand), nullptr);
    EXPECT_EQ(Count(pusher, kEffectDisarm), 0);

    CFactionManager* factions = sandbox->Internal()->m_pFactionManager;
    ASSERT_NE(factions, nullptr);
    // The faction test needs factions 1 and 2. They are created only where the sandbox does not
    // have them yet.
    if (factions->GetNumNPCFactions() < 2) {
        factions->CreateDefaultFactions();
    }
    ASSERT_GE(factions->GetNumNPCFactions(), 2);
    ASSERT_NE(factions->GetFaction(2), nullptr);
    // The creature starts in faction 2 so that the change to 1 can be seen and then taken back.
    factions->GetFaction(2)->AddMember(pushed->m_idSelf, 0);
    int32_t before = -1;
    sandbox->Internal()->GetFactionOfObject(pushed->m_idSelf, &before);
    ASSERT_EQ(before, 2);
    const int32_t other = 1;
    CGameEffect* change = Give(pushed, H::EFFECT_FACTION_MODIFIER, {other});
    // The former faction is kept in the effect itself, where the removal reads it to restore the
    // membership.
    EXPECT_EQ(change->GetInteger(1), before);
    EXPECT_EQ(pushed->m_bFactionModified, 1);
    int32_t now = -1;
    sandbox->Internal()->GetFactionOfObject(pushed->m_idSelf, &now);
    EXPECT_EQ(now, other);
    pushed->RemoveEffect(change);
    sandbox->Internal()->GetFactionOfObject(pushed->m_idSelf, &now);
    EXPECT_EQ(now, before);
    EXPECT_EQ(pushed->m_bFactionModified, 0);
    Give(pushed, H::EFFECT_FACTION_MODIFIER, {999});
    EXPECT_EQ(Count(pushed, H::EFFECT_FACTION_MODIFIER), 0) << "no such NPC faction";
}

// Three unrelated rules: an immunity that refuses an effect and tells the player, a Psi gain that
// may pass the maximum, and the landing point of a jump.
TEST_F(ConditionAndPsiEffects, ImmunityRefusesWithFeedbackAndJumpsLandInReach) {
    CQVSCreature* c = Creature(2.0f);
    // The creature needs a player, or there would be nobody to receive the feedback.
    sandbox->MakePlayer(c->m_idSelf);
    // The number of races lies one past the last race index, so the immunity names no single race
    // to be immune against.
    Give(c, H::EFFECT_IMMUNITY, {H::IMMUNITY_TYPE_CONFUSED, g_pRules->m_nNumRaces});
    sandbox->m_pMessage->m_lSent.clear();
    Give(c, H::EFFECT_SETSTATE, {1});
    EXPECT_EQ(Count(c, H::EFFECT_SETSTATE), 0);
    EXPECT_EQ(c->GetSetState(), 0);
    // Other messages may be sent along with it, so the list is searched for the feedback instead
    // of being compared whole.
    bool told = false;
    for (const auto& sent : sandbox->m_pMessage->m_lSent) {
        told = told || (sent.kind == "cc" && sent.feedbackId == 137);
    }
    EXPECT_TRUE(told) << "immune to confusion";
    Give(c, H::EFFECT_SETSTATE, {2});
    EXPECT_EQ(c->GetSetState(), 2) << "fear is another matter";

    // Pure evil powers give an envoy 50 Psi points, past the maximum.
    c->m_pStats->m_nNumMultiClasses = 1;
    c->m_pStats->m_ClassInfo[0].m_nClass = 4;
    c->m_pStats->m_ClassInfo[0].m_nLevel = 1;
    // The pool is filled first. A gain held at the maximum would then show as 0 and not as 50.
    c->m_pStats->m_nCurrentPsiPoints = c->GetMaxPsiPoints();
    const int before = c->m_pStats->m_nCurrentPsiPoints;
    Give(c, H::EFFECT_PUREEVILPOWERS, {});
    EXPECT_EQ(c->m_pStats->m_nCurrentPsiPoints, before + 50);

    // A delayed jump with a safe landing moves only the jumper, to the
    // reach in front of its target.
    CQVSCreature* jumper = Creature(2.0f, 8.0f);
    CQVSCreature* victim = Creature(8.0f, 8.0f);
    CGameEffect* landing = new CGameEffect(1);
    landing->m_nType = H::EFFECT_PSIJUMP_DELAYED;
    landing->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    landing->m_fDuration = 1.0f;
    // The victim must be named before the effect is applied, since the path is laid out during
    // that call.
    landing->SetObjectID(0, victim->m_idSelf);
    jumper->ApplyEffect(landing, 0, 0);
    ASSERT_EQ(jumper->m_pcPathfindInformation->m_nWayPoints, 4);
    // The reach is asked of the jumper, so the expected end of the path, 8 minus the reach,
    // follows its weapon and size.
    const float reach = jumper->DesiredAttackRange(victim->m_idSelf, 1);
    EXPECT_NEAR(jumper->m_pcPathfindInformation->m_pfWayPoints[2], 8.0f - reach, 1e-4);
    EXPECT_EQ(jumper->m_nMovementState, 5);
    // The jumper also stays turned toward its victim while it moves.
    EXPECT_EQ(jumper->GetLockOrientationToObject(), victim->m_idSelf);
    EXPECT_NE(victim->m_nMovementState, 6) << "the target stays";
}

}  // namespace
