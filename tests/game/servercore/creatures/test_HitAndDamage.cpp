// Effect bonus totals, attack rolls, armour class, damage rolls and attack
// resolution of creatures, with the Psi jump and combat steps of the attack
// action. Dice come from the program's generator, seeded so that the rolls
// a case needs come up.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CCombatInformation.h"
#include "CGameEffect.h"
#include "CQVBaseItemArray.h"
#include "CQVCCMessageData.h"
#include "CQVCCreature.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVVisibilityNode.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;
using H = CQVSEffectListHandler;

// EquipableSlots in the BASEITEMS table uses the same bits: 48 is 0x10 + 0x20, so a sword or
// dagger fits either hand, while 16 is the main hand alone.
constexpr uint32_t kMainHand = 0x10;
constexpr uint32_t kOffHand = 0x20;
// The values are row numbers of the BASEITEMS table built below. Its rows 4 to 7 are fillers that
// keep the two Glowblades at 8 and 9, so a row added or removed in between shifts what these names
// point at.
enum HitAndDamageBaseItem {
    kHitSword = 0,
    kHitGreatsword = 1,
    kHitBeam = 2,
    kHitDagger = 3,
    kHitGlowblade = 8,
    kHitShortGlowblade = 9
};

// Starts from the sandbox's default rules and replaces four tables. They are plain text at this
// point; the loaders called in SetUp turn them into what the combat code reads.
qeltest::SandboxRules HitAndDamageRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    TwoDATable items;
    // The cells below follow this order by position. CritThreat counts the die faces that
    // threaten: 2 means 19-20, so the lowest threatening roll is 21 - 2 = 19.
    items.columns = {"label", "ItemType", "WeaponWield", "WeaponType", "DamageFlags", "RangedWeapon",
                     "NumDice", "DieToRoll", "CritThreat", "CritHitMult", "WeaponSize", "EquipableSlots"};
    items.cells = {
        {"sword", "4", "1", "1", "4", "0", "1", "8", "2", "2", "2", "48"},
        {"greatsword", "4", "2", "1", "4", "0", "2", "6", "1", "2", "3", "16"},
        {"beam", "5", "5", "2", "1", "1", "1", "6", "1", "2", "2", "16"},
        {"dagger", "4", "1", "1", "2", "0", "1", "4", "1", "2", "1", "48"},
        {"x", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"x", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"x", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"x", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"glowblade", "4", "1", "1", "4", "0", "2", "8", "2", "2", "2", "48"},
        {"short_glowblade", "4", "1", "1", "4", "0", "1", "8", "1", "2", "2", "48"},
    };
    // Row labels are generated from the position, so they stay in step with HitAndDamageBaseItem
    // however many rows the table has.
    for (size_t i = 0; i < items.cells.size(); ++i) {
        items.rowLabels.push_back(std::to_string(i));
    }
    rules.tables["BASEITEMS"] = items;
    TwoDATable cost;
    cost.columns = {"Label", "NumDice", "Die", "Rank"};
    // Codes 6 to 9 carry dice, (code - 6)d6: 7 is 1d6 and 8 is 2d6. Lower codes have no dice, and
    // code 3 shows up as a flat 3 in the damage text checked further down. The damage cases depend
    // on codes 3 and 8.
    for (int code = 0; code <= 9; ++code) {
        cost.rowLabels.push_back(std::to_string(code));
        const bool dice = code >= 6;
        const std::string number = std::to_string(code);
        cost.cells.push_back({number, dice ? std::to_string(code - 6) : "0", dice ? "6" : "0", number});
    }
    rules.tables["IPRP_DAMAGECOST"] = cost;
    TwoDATable discharge;
    discharge.columns = {"Shots", "Hits", "SwitchMask", "Automech", "Time0", "Time1", "Time2"};
    // The label is the animation number that the volley test sets on the attacker.
    // CombatAnimations below must carry the same one, since the scripted blow takes its impact
    // time from there.
    discharge.rowLabels = {"10009"};
    // Three shots at 100, 200 and 300 ms. The middle digit of the mask 010 makes the second shot
    // come from the other hand.
    discharge.cells = {{"3", "3", "010", "0", "100", "200", "300"}};
    rules.tables["WeaponDischarge"] = discharge;
    TwoDATable animations;
    animations.columns = {"Name", "Hit0", "Hit1"};
    animations.rowLabels = {"10009"};
    animations.cells = {{"attack", "600", "900"}};
    rules.tables["CombatAnimations"] = animations;
    return rules;
}

// Gives each case a fresh sandbox with the tables above, and helpers that place creatures on a
// line, arm them, put effects on them and fix the dice. Creatures come from the sandbox, while
// items are made here and belong to the items list. The usual order in a case is to clear the
// attack record, seed the rolls, run the action and then read the record.
class HitAndDamageTest : public ::testing::Test {
protected:
    // The sandbox has to be built first, because the loads go through g_pRules and must find the
    // replaced tables. A table added to HitAndDamageRules may need its own load call here.
    void SetUp() override {
        sandbox.reset(new CreatureSandbox(HitAndDamageRules()));
        g_pRules->m_pBaseItemArray->Load();
        CTwoDimArrays* tables = g_pRules->m_p2DArrays;
        tables->Load2DArrays_IPRPDamage();
        tables->Load2DArrays_WeaponDischarge();
        tables->Load2DArrays_CombatAnimations();
    }
    void TearDown() override {
        // Items go before the sandbox they were made in. The inventory was only handed their ids,
        // so this list holds the pointers to delete.
        for (CQVSItem* item : items) {
            delete item;
        }
        sandbox.reset();
        // Cases leave the generator at whatever seed they used; going back to a fixed one keeps
        // the next case from depending on this one.
        srand_wincompatible(1);
    }

    // With the default y, creatures stand on one line, so the difference of their x values is
    // their distance in metres.
    CQVSCreature* Fighter(float x, float y = 5.0f) { return sandbox->NewCreature(sandbox->Area(), x, y); }
    // Puts the item's id into the slot and keeps the pointer for TearDown. An item replaced in its
    // slot therefore stays alive until the case ends.
    CQVSItem* Equip(CQVSCreature* c, uint32_t slot, int baseItem) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = baseItem;
        items.push_back(item);
        c->m_pInventory->PutItemInSlot(slot, item->m_idSelf);
        return item;
    }
    // 0x7F000000 is the id for no object; the sheet test expects the same value for an empty left
    // hand. Both slots are cleared whether or not they held something.
    static void Unequip(CQVSCreature* c) {
        c->m_pInventory->PutItemInSlot(kMainHand, 0x7F000000);
        c->m_pInventory->PutItemInSlot(kOffHand, 0x7F000000);
    }
    // An effect of the type with the integers, applied the production way.
    static CGameEffect* Give(CQVSObject* o, uint16_t type, std::initializer_list<int32_t> ints, int32_t power = -1,
                             uint64_t creator = 0x7F000000) {
        CGameEffect* e = new CGameEffect(1);
        e->m_nType = type;
        e->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        // Room for the integers is made before they are set. Eight is enough for the lists in this
        // file, the longest of which has six.
        e->SetNumIntegers(8);
        int i = 0;
        for (int32_t v : ints) {
            e->SetInteger(i++, v);
        }
        // The power and the creator decide stacking: effects of one power do not add up, while the
        // default -1 means no power and lets them.
        e->m_nSpellId = power;
        e->m_oidCreator = creator;
        o->ApplyEffect(e, 0, 0);
        return e;
    }
    // Asks for one kind of total: 1 is attack, 3 saving throws and 4 abilities. The number of the
    // save or ability goes in through which, passed in three argument places so that one helper
    // serves both. Damage, kind 2, is called directly in the cases because it also needs the
    // spread pointer that is null here.
    static int Bonus(CQVSCreature* c, uint8_t kind, CQVSObject* versus = nullptr, uint8_t which = 0) {
        return c->GetTotalEffectBonus(kind, versus, nullptr, 0, 0, which, 0, which, which, 0, nullptr);
    }
    // Seeds the program's generator so that its next d20 rolls are these.
    static void SeedRolls(std::initializer_list<int> rolls) {
        // Tries seeds in turn and compares real RollDice results, so it holds for whatever way the
        // rules draw a d20. Three given rolls match about one seed in 20 x 20 x 20 = 8000, far
        // inside the limit. Call it right before the action under test: another draw in between
        // would use up the first roll.
        for (unsigned seed = 1; seed < 5000000; ++seed) {
            srand_wincompatible(seed);
            bool ok = true;
            for (int r : rolls) {
                if (g_pRules->RollDice(1, 20) != r) {
                    ok = false;
                    break;
                }
            }
            if (ok) {
                // The comparison has consumed the rolls, so the generator is set back to the start
                // of the sequence.
                srand_wincompatible(seed);
                return;
            }
        }
        // FAIL leaves only this helper. The calling case is marked as failed but runs on with
        // unplanned rolls.
        FAIL() << "no seed gives these rolls";
    }
    // The record belongs to the creature's combat round, so fetch it again after StartCombatRound
    // rather than keeping an older pointer.
    static CQVSCombatAttackData* Record(CQVSCreature* c) { return c->m_pcCombatRound->GetCurrentAttack(); }

    std::unique_ptr<CreatureSandbox> sandbox;
    std::vector<CQVSItem*> items;
};

TEST_F(HitAndDamageTest, EffectTotalsStackByPowerAndSourceWithinTheirCaps) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    CQVSCreature* c = Fighter(5.0f);
    // The race count itself, one past the last race number, serves as the filter that matches any
    // opponent. Numbers above it, such as any + 7, match only a creature given that race by hand.
    const int any = g_pRules->m_nNumRaces;

    // Attack: one power's +2 and +3 count +3; without a power they add up.
    Give(a, H::EFFECT_ATTACK_INCREASE, {2, 0, any}, 5);
    Give(a, H::EFFECT_ATTACK_INCREASE, {3, 0, any}, 5);
    EXPECT_EQ(Bonus(a, 1), 3);
    Give(b, H::EFFECT_ATTACK_INCREASE, {2, 0, any});
    Give(b, H::EFFECT_ATTACK_INCREASE, {3, 0, any});
    EXPECT_EQ(Bonus(b, 1), 5);
    // 70 up and 5 down: the increases stop at 60.
    Give(c, H::EFFECT_ATTACK_INCREASE, {40, 0, any});
    Give(c, H::EFFECT_ATTACK_INCREASE, {30, 0, any});
    Give(c, H::EFFECT_ATTACK_DECREASE, {5, 0, any});
    // The cap is applied to the increases before the decreases are taken off: 40 + 30 stops at 60,
    // then 60 - 5 = 55. Capping the difference instead would give 60.
    EXPECT_EQ(Bonus(c, 1), 55);
    // A race filter never counts without an opponent; it does against that race.
    Give(a, H::EFFECT_ATTACK_INCREASE, {4, 0, any + 7});
    EXPECT_EQ(Bonus(a, 1), 3);
    b->m_pStats->m_nRace = static_cast<uint16_t>(any + 7);
    // The filtered +4 has no power, so it adds to the 3 that power 5 yields: 3 + 4 = 7.
    EXPECT_EQ(Bonus(a, 1, b), 7);

    // Ability: decreases of one item add up, its increases keep the largest;
    // decreases stop at 90.
    CQVSItem* ring = new CQVSItem();
    items.push_back(ring);
    for (int i = 0; i < 3; ++i) {
        Give(a, H::EFFECT_ABILITY_DECREASE, {1, 2}, -1, ring->m_idSelf);
        Give(a, H::EFFECT_ABILITY_INCREASE, {1, 1 + i}, -1, ring->m_idSelf);
    }
    // The ring's increases to ability 1 are 1, 2 and 3, of which 3 counts. Its three decreases of
    // 2 add up to 6, which leaves -3.
    EXPECT_EQ(Bonus(a, 4, nullptr, 1), 3 - 6);
    Give(b, H::EFFECT_ABILITY_DECREASE, {0, 50});
    Give(b, H::EFFECT_ABILITY_DECREASE, {0, 45});
    // 50 + 45 = 95 is held at 90.
    EXPECT_EQ(Bonus(b, 4, nullptr, 0), -90);

    // Saves: the last-stand feat by the share of hit points left; a creature
    // without maximum hit points gets nothing instead of a division by 0.
    c->m_pStats->m_lstFeats.push_back(199);
    struct Case {
        int maximum, current, bonus;
    } cases[] = {{100, 45, 1}, {100, 5, 5}, {100, 100, 0}, {0, 0, 0}, {0, 5, 0}};
    // The maximum of a creature that is no player character is its base
    // hit points; only one without a level can have none.
    c->m_pStats->m_bIsPC = 0;
    // The class count and the multiplier set are changed for the loop only and put back after it,
    // so the save effect below is measured without these changes.
    const uint8_t classes = c->m_pStats->m_nNumMultiClasses;
    const uint8_t balance = c->m_nMultiplierSet;
    c->m_nMultiplierSet = 0;
    for (const Case& t : cases) {
        // Taking away the classes is how a case reaches a maximum of 0. The classes return for the
        // next case that has a maximum.
        c->m_pStats->m_nNumMultiClasses = t.maximum > 0 ? classes : 0;
        c->m_nBaseHitPoints = t.maximum;
        c->m_nCurrentHitPoints = t.current;
        EXPECT_EQ(Bonus(c, 3, nullptr, 1), t.bonus) << t.current << "/" << t.maximum;
    }
    c->m_pStats->m_nNumMultiClasses = classes;
    c->m_nMultiplierSet = balance;
    Give(c, H::EFFECT_SAVING_THROW_INCREASE, {2, 1, 0, any});
    // At full hit points the feat adds nothing, as the 100 of 100 case shows, so the 2 expected
    // next comes from the effect alone.
    c->m_nCurrentHitPoints = c->m_nBaseHitPoints = 100;
    EXPECT_EQ(Bonus(c, 3, nullptr, 1), 2);
    EXPECT_EQ(Bonus(c, 3, nullptr, 2), 0) << "restricted to Fortitude";

    // Damage: a dice code maximized gives count x sides and the spread; a
    // bonus without any damage type has no damage kind and counts nothing.
    CQVSCreature* d = Fighter(7.0f);
    Give(d, H::EFFECT_DAMAGE_INCREASE, {8, 4, any, 0, 0, 7});
    int spread = 0;
    EXPECT_EQ(d->GetTotalEffectBonus(2, nullptr, &spread, 0, 1, 0, 0, 255, 255, 0, nullptr), 12);
    // The spread is the lowest result less the highest. For 2d6 that is 2 - 12 = -10, so adding it
    // to the maximized total of 12 gives the lowest roll, 2.
    EXPECT_EQ(spread, 2 - 12);
    CQVSCreature* e = Fighter(9.0f);
    Give(e, H::EFFECT_DAMAGE_INCREASE, {3, 0, any, 0, 0, 7});
    EXPECT_EQ(e->GetTotalEffectBonus(2, nullptr, &spread, 1, 1, 0, 0, 255, 255, 0, nullptr), 0);
    EXPECT_EQ(Bonus(a, 6), 0) << "no such kind";
}

// The shown damage range takes a dice bonus effect at its lowest and its
// highest roll: 1d4 unarmed and 2d6 make 3 to 16.
TEST_F(HitAndDamageTest, ShownDamageRangeSpansTheEffectDice) {
    CQVSCreature* c = Fighter(1.0f);
    // Strength 10 has a modifier of 0, which leaves the bare 1d4 and the effect dice as the only
    // parts of the range.
    c->m_pStats->SetSTRBase(10);
    Give(c, H::EFFECT_DAMAGE_INCREASE, {8, 4, g_pRules->m_nNumRaces, 0, 0, 7});
    int minimum = 0;
    int maximum = 0;
    c->m_pStats->GetTotalDamageRange(c, nullptr, minimum, maximum, 0, 1);
    EXPECT_EQ(minimum, 3);
    EXPECT_EQ(maximum, 16);
    // With the last argument 0 the effect is left out and the range is that of the unarmed die.
    c->m_pStats->GetTotalDamageRange(c, nullptr, minimum, maximum, 0, 0);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 4);
}

TEST_F(HitAndDamageTest, AttackRollHitsThreatsConfirmsAndCrits) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(2.5f);
    CQVSCombatAttackData* r = Record(a);
    // A reference into the record, so it shows the result of the latest roll without being fetched
    // again.
    const CQVSCombatSubAttackThreat& threat = r->m_cBreakdown.m_cThreat;
    // The first number is the attack roll and the second the confirmation of a threat. Clearing
    // comes first so that nothing of the previous roll is left, and seeding comes last so that the
    // attack draws exactly these numbers.
    auto roll = [&](std::initializer_list<int> rolls) {
        r->ClearAttackData();
        SeedRolls(rolls);
        a->ResolveAttackRoll(b, 0, 4);
    };

    // A natural 20 hits an armour class it cannot reach and threatens.
    b->m_pStats->m_nNaturalBaseAC = 100;
    roll({20, 5});
    // The results met in this file are 1 for a hit, 2 for a confirmed critical hit, 4 for a miss,
    // 8 for a deflected bolt and 9 for one sent back. Here the confirmation roll of 5 falls short
    // of the armour class, so the threat stays a plain hit.
    EXPECT_EQ(r->m_nAttackResult, 1);
    EXPECT_EQ(threat.m_bThreat, 1);
    EXPECT_EQ(threat.m_nThreatRange, 20) << "unarmed";
    EXPECT_EQ(r->m_cBreakdown.m_nAttack[19], 1) << "natural 20";
    b->m_pStats->m_nNaturalBaseAC = 0;
    // A natural 1 misses whatever the modifier.
    a->m_pStats->m_nBaseAttackBonusOverride = 100;
    roll({1});
    EXPECT_EQ(r->m_nAttackResult, 4);
    EXPECT_EQ(r->m_cBreakdown.m_nAttack[20], 1) << "natural 1";
    a->m_pStats->m_nBaseAttackBonusOverride = 0;

    // Glowblade forms move the threat range.
    struct Form {
        // The range is the lowest natural roll that threatens. The long blade starts at 19; form
        // 260 narrows it to 20 and form 261 widens it to 18. The short blade already stands at 20,
        // and form 260 does not push it beyond the die.
        int item, form, range;
    } forms[] = {{kHitGlowblade, 0, 19},
                 {kHitGlowblade, 260, 20},
                 {kHitGlowblade, 261, 18},
                 {kHitShortGlowblade, 260, 20}};
    for (const Form& f : forms) {
        Unequip(a);
        Equip(a, kMainHand, f.item);
        a->m_nCurrentForm = f.form;
        roll({20, 20});
        EXPECT_EQ(threat.m_nThreatRange, f.range) << f.item << " form " << f.form;
    }

    // Form 264 adds 4 to the confirmation roll only.
    Unequip(a);
    Equip(a, kMainHand, kHitGlowblade);
    a->m_nCurrentForm = 0;
    // Read in form 0 and with the blade in hand, the state in which the first of the two attacks
    // is made.
    const int mod = a->m_pStats->GetAttackModifierVersus(b);
    // Puts the target exactly at the edge: a 20 reaches 20 + mod, while a confirmation of 17 + mod
    // is 3 short. The 4 from form 264 lifts it to 21 + mod, which confirms.
    b->m_pStats->m_nNaturalBaseAC = static_cast<int8_t>(10 + mod);  // AC 20 + mod
    roll({20, 17});
    EXPECT_EQ(r->m_nAttackResult, 1) << "17 does not confirm";
    a->m_nCurrentForm = 264;
    roll({20, 17});
    EXPECT_EQ(r->m_nAttackResult, 2);
    EXPECT_EQ(threat.m_nConfirmRoll, 17) << "the roll itself is kept";
    EXPECT_EQ(r->m_cBreakdown.m_nAttack[0], 20 + mod) << "the attack roll is not raised";
    EXPECT_EQ(threat.m_nMultiplier, 2);
    a->m_nCurrentForm = 0;

    // A target immune to critical hits takes a plain hit and says so.
    b->m_pStats->m_nNaturalBaseAC = 0;
    Give(b, H::EFFECT_IMMUNITY, {31, g_pRules->m_nNumRaces, 0});
    // The same pair of rolls would confirm against this low armour class, so only the immunity can
    // keep the result at 1.
    roll({20, 20});
    EXPECT_EQ(r->m_nAttackResult, 1);
    ASSERT_EQ(r->m_lstFeedback.size(), 1u);
    EXPECT_EQ(r->m_lstFeedback[0]->GetInteger(0), 126);
    EXPECT_EQ(r->m_lstFeedback[0]->GetObjectID(0), b->m_idSelf);
}

// A flanked target that is immune to sneak attacks stays immune (the
// flanking path tests immunity like the others).
TEST_F(HitAndDamageTest, SneakAttacksNeedAnOpeningAndNoImmunity) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    a->m_pStats->m_lstFeats.push_back(60);
    CQVSCombatAttackData* r = Record(a);
    // The immune case has to stay last, because its effect is never taken off the target again.
    // The two bolt cases put the range limit for ranged sneak attacks between 8 and 12 m.
    struct Case {
        const char* name;
        float distance;
        bool ranged, seen, facing, immune;
        int sneak;
    } cases[] = {
        {"flanked", 1.5f, false, true, false, false, 1},
        {"faced", 1.5f, false, true, true, false, 0},
        {"unseen though faced", 1.5f, false, false, true, false, 1},
        {"flanked by a bolt at 8 m", 8.0f, true, true, false, false, 1},
        {"flanked by a bolt at 12 m", 12.0f, true, true, false, false, 0},
        {"flanked, immune", 1.5f, false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target stands on the +x side of the attacker, so looking at the attacker means (-1,
        // 0, 0). The other vector has -0.2588 along x, and 0.2588 is the cosine of 75 degrees.
        b->m_vPosition = a->m_vPosition + Vector(c.distance, 0.0f, 0.0f);
        // Facing the attacker, or 75 degrees off it.
        b->m_vOrientation = c.facing ? Vector(-1.0f, 0.0f, 0.0f) : Vector(-0.2588f, 0.9659f, 0.0f);
        // The target's list keeps its entry from the case before, so it is emptied first and
        // filled only if the target is to see the attacker.
        b->RemoveFromVisibleList(a->m_idSelf);
        if (c.seen) {
            b->AddToVisibleList(a->m_idSelf, CQVVisibilityNode::kSeen);
        }
        if (c.immune) {
            Give(b, H::EFFECT_IMMUNITY, {30, g_pRules->m_nNumRaces, 0});
        }
        r->ClearAttackData();
        // Set after ClearAttackData, since the clearing resets the record this flag lives in.
        r->m_bRangedAttack = c.ranged;
        a->ResolveSneakAttack(b);
        EXPECT_EQ(r->m_bSneakAttack, c.sneak);
        ASSERT_EQ(r->m_lstFeedback.size(), c.immune ? 1u : 0u);
        if (c.immune) {
            EXPECT_EQ(r->m_lstFeedback[0]->GetInteger(0), 134);
        }
    }
}

TEST_F(HitAndDamageTest, BoltsAreDeflectedOnATieAndBackWithSixMore) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(6.0f);
    Equip(a, kMainHand, kHitBeam);
    a->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    // The defender's client-side counterpart, turned towards the attacker at the smaller x.
    CQVCCreature twin;
    twin.m_vOrientation = Vector(-1.0f, 0.0f, 0.0f);
    b->AttachmentFromClientObject(&twin);
    CQVSCombatAttackData* r = Record(a);
    r->m_bRangedAttack = 1;
    // Taken with the beam in hand and the ranged flag set, as in the attacks below, because the
    // needed deflection rolls are worked out from it.
    const int mod = a->m_pStats->GetAttackModifierVersus(b);

    struct Case {
        const char* name;
        bool blade;    // feat 1 (+3) and a Glowblade
        int power;     // a known deflection power instead
        int over;      // deflection total less the attack total
        int result;
    } cases[] = {
        {"tie", true, 0, 0, 8},
        {"six more", true, 0, 6, 9},
        {"one less", true, 0, -1, 1},
        {"power 162 alone", false, 162, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unequip(b);
        // Feats, class and known powers are rebuilt for each case, so that a blade case's feat or
        // a power learned earlier cannot deflect in the next one.
        b->m_pStats->m_lstFeats.clear();
        b->m_pStats->m_nNumMultiClasses = 1;
        b->m_pStats->m_ClassInfo[0] = CQVSCreatureStats_ClassInfo();
        b->m_pStats->m_ClassInfo[0].m_nClass = 0;
        int bonus = 0;
        if (c.blade) {
            Equip(b, kMainHand, kHitGlowblade);
            b->m_pStats->m_lstFeats.push_back(1);
            bonus = 3;
        } else {
            // The power deflects without a bonus to the roll, hence bonus stays 0. It also never
            // sends the bolt back here: six more gives 8, where the blade gives 9.
            b->m_pStats->m_ClassInfo[0].AddKnownSpell(0, c.power);
        }
        const int attack = 12;
        // Solves roll + bonus = attack + mod + over for the roll. A tie with the blade needs 12 +
        // mod + 0 - 3 = 9 + mod, and six more needs 15 + mod.
        const int deflect = attack + mod + c.over - bonus;
        // A d20 can show only 1 to 20. Outside that range SeedRolls would search all its seeds in
        // vain, so a changed modifier is reported here first.
        ASSERT_GE(deflect, 1);
        ASSERT_LE(deflect, 20);
        r->ClearAttackData();
        r->m_bRangedAttack = 1;
        SeedRolls({attack, deflect, 1});
        a->ResolveAttackRoll(b, 0, 4);
        // For a failed deflection only the two deflection results are ruled out; whether the bolt
        // then hits depends on the armour class, which this case does not test.
        if (c.result == 1) {
            EXPECT_NE(r->m_nAttackResult, 8);
            EXPECT_NE(r->m_nAttackResult, 9);
        } else {
            EXPECT_EQ(r->m_nAttackResult, c.result);
            EXPECT_EQ(r->m_cBreakdown.m_nDeflect[3], deflect);
        }
    }
    // The twin is a local of this function while the creature lives until TearDown, so the link
    // has to be cut before returning.
    b->DetachFromClientObject();
}

TEST_F(HitAndDamageTest, ArmourClassFollowsSightTouchAndTwoWeaponFeats) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(3.0f);
    CQVSCreatureStats* s = b->m_pStats;
    s->m_nACModifiers[4][0] = 15;  // dodge: at most 10 counts
    // Seen, the value is 10 + 10 dodge + 2 Dexterity = 22. An unseen attacker takes away dodge and
    // Dexterity, even a negative modifier, which leaves 10. An invisible one on the visible list
    // takes away dodge and a Dexterity bonus but leaves a penalty: 10 - 2 = 8. The invisible cases
    // come last because the effect stays on the attacker.
    struct Case {
        const char* name;
        int dexterity;
        bool seen, invisible, nullAttacker;
        int ac;
    } cases[] = {
        {"seen", 2, true, false, false, 22},
        {"no attacker: the general value", 2, false, false, true, 22},
        {"unseen", 2, false, false, false, 10},
        {"unseen, clumsy", -2, false, false, false, 10},
        {"invisible, clumsy", -2, true, true, false, 8},
        {"invisible", 2, true, true, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->m_nDexterityModifier = static_cast<int8_t>(c.dexterity);
        b->RemoveFromVisibleList(a->m_idSelf);
        if (c.seen) {
            b->AddToVisibleList(a->m_idSelf, CQVVisibilityNode::kSeen);
        }
        // The effect is given once and is still there for the second invisible case; the check
        // below makes sure the state is the one the case names.
        if (c.invisible && !a->GetInvisible(b)) {
            Give(a, H::EFFECT_INVISIBILITY, {1, g_pRules->m_nNumRaces, 0, 0});
        }
        ASSERT_EQ(a->GetInvisible(b) != 0, c.invisible);
        EXPECT_EQ(s->GetArmorClassVersus(c.nullAttacker ? nullptr : a, 0), c.ac);
    }

    // Touch attacks pass natural armour, worn armour and shield.
    CQVSCreature* d = Fighter(5.0f);
    d->m_pStats->m_nNaturalBaseAC = 3;
    d->m_pStats->m_nArmourBaseAC = 4;
    d->m_pStats->m_nShieldBaseAC = 2;
    // 10 + 3 natural + 4 armour + 2 shield = 19. A touch attack passes all three and meets the
    // bare 10.
    EXPECT_EQ(d->m_pStats->GetArmorClassVersus(a, 0), 19);
    EXPECT_EQ(d->m_pStats->GetArmorClassVersus(a, 1), 10);

    // Off-hand penalty by the two-weapon feats.
    Equip(a, kMainHand, kHitSword);
    Equip(a, kOffHand, kHitDagger);
    struct Feats {
        std::vector<uint16_t> feats;
        int penalty;
    } feats[] = {{{}, -10}, {{3}, -6}, {{85, 161}, -1}, {{85, 160}, -2}};
    for (const Feats& f : feats) {
        a->m_pStats->m_lstFeats = f.feats;
        CQVSCombatAttackData* r = Record(a);
        r->ClearAttackData();
        // Marks the blow as one of the off-hand weapon and has to follow the clearing. The
        // modifier is then computed only for the terms it writes to the record, and its return
        // value is dropped.
        r->m_nWeaponAttackType = 2;
        a->m_pStats->GetAttackModifierVersus(b);
        EXPECT_EQ(r->m_cBreakdown.m_nAttack[18] + r->m_cBreakdown.m_nAttack[9], f.penalty) << f.feats.size();
    }
    // Feats and weapons go, so that the threat rolls below are those of bare hands.
    a->m_pStats->m_lstFeats.clear();
    Unequip(a);

    // The threat roll of bare hands by special attack.
    struct Threat {
        // Bare hands threaten on a 20; the listed special attacks lower that by 1, 2 or 3.
        uint16_t attackType;
        int roll;
    } threats[] = {{0, 20}, {8, 19}, {31, 19}, {19, 18}, {20, 18}, {77, 17}, {81, 17}};
    for (const Threat& t : threats) {
        Record(a)->m_nAttackType = t.attackType;
        EXPECT_EQ(a->m_pStats->GetCriticalHitRoll(0), t.roll) << t.attackType;
    }
}

// Armour-class effects restricted to an opponent count only against a
// matching attacker: dodge and natural ones add up, of the others the best
// bonus above the record's and the worst penalty beyond the record's count.
// Touch attacks pass natural armour, armour and shield with their effects.
TEST_F(HitAndDamageTest, VersusArmourClassEffectsJoinTheirKinds) {
    CQVSCreature* a = Fighter(1.0f);  // unarmed: bludgeoning
    const int any = g_pRules->m_nNumRaces;
    const int race = any + 1;
    a->m_pStats->m_nRace = static_cast<uint16_t>(race);
    a->m_pStats->m_nGoodEvil = 20;  // alignment group 3
    // The bits 1, 2 and 4 of the physical damage types plus 0x4000. It contains the attacker's
    // bludgeoning bit, so effects with these flags are not ruled out by the weapon.
    constexpr int32_t kPhysical = 0x4007;
    constexpr int32_t kBludgeoning = 1;
    constexpr int32_t kSlashing = 4;
    constexpr uint16_t kUp = H::EFFECT_AC_INCREASE;
    constexpr uint16_t kDown = H::EFFECT_AC_DECREASE;
    // The defender's record: armour enhancement +2 -1, shield +1, deflection
    // +1, so 13 against ordinary attacks and 11 against touch attacks.
    struct Case {
        // Armour and shield effects add only what goes beyond the record: a bonus of 4 over the
        // recorded 2 gives + 2, and a penalty of 3 over the recorded 1 gives -2. Deflection shows
        // its whole sum instead, record included: a bonus of 4 replaces the 1, so 12 + 4 = 16, and
        // a penalty of 2 gives 1 - 2 = -1, so 12 - 1 = 11. Group 0 sets no alignment condition.
        const char* name;
        uint16_t type;
        int kind, amount, race, group;
        int32_t flags;
        int ac, touchAC;
        const char* text;  // the effect's term in the debug text
    } cases[] = {
        {"dodge bonus", kUp, H::AC_DODGE, 3, race, 0, kPhysical, 16, 14, " + 3 (Effect AC Dodge Bonus)"},
        {"dodge penalty", kDown, H::AC_DODGE, 3, race, 0, kPhysical, 10, 8, " + -3 (Effect AC Dodge Bonus)"},
        {"natural bonus", kUp, H::AC_NATURAL, 2, race, 0, kPhysical, 15, 11,
         " + 2 (Effect AC Natural Bonus)"},
        {"natural penalty", kDown, H::AC_NATURAL, 2, any, 3, kPhysical, 11, 11,
         " + -2 (Effect AC Natural Bonus)"},
        {"armour bonus above the record's", kUp, H::AC_ARMOUR_BONUS, 4, race, 0, kPhysical, 15, 11,
         " + 2 (Effect AC Armor Bonus)"},
        {"armour bonus below the record's", kUp, H::AC_ARMOUR_BONUS, 1, race, 0, kPhysical, 13, 11, nullptr},
        {"armour penalty beyond the record's", kDown, H::AC_ARMOUR_BONUS, 3, race, 0, kPhysical, 11, 11,
         " + -2 (Effect AC Armor Bonus)"},
        {"armour penalty within the record's", kDown, H::AC_ARMOUR_BONUS, 1, race, 0, kPhysical, 13, 11,
         nullptr},
        {"shield bonus", kUp, H::AC_SHIELD_BONUS, 3, any, 3, kPhysical, 15, 11,
         " + 2 (Effect AC Shield Bonus)"},
        {"shield penalty", kDown, H::AC_SHIELD_BONUS, 2, any, 3, kPhysical, 11, 11,
         " + -2 (Effect AC Shield Bonus)"},
        {"deflection bonus", kUp, H::AC_DEFLECTION, 4, race, 0, kPhysical, 16, 14,
         " + 4 (Effect AC Deflection Bonus)"},
        {"deflection penalty", kDown, H::AC_DEFLECTION, 2, race, 0, kPhysical, 11, 9,
         " + -1 (Effect AC Deflection Bonus)"},
        {"another race", kUp, H::AC_ARMOUR_BONUS, 4, race + 1, 0, kPhysical, 13, 11, nullptr},
        {"another alignment", kUp, H::AC_ARMOUR_BONUS, 4, any, 1, kPhysical, 13, 11, nullptr},
        {"another weapon", kUp, H::AC_ARMOUR_BONUS, 4, any, 0, kSlashing, 13, 11, nullptr},
        {"the attacker's weapon", kUp, H::AC_ARMOUR_BONUS, 4, any, 0, kBludgeoning, 15, 11,
         " + 2 (Effect AC Armor Bonus)"},
        {"race, alignment and weapon", kDown, H::AC_SHIELD_BONUS, 2, race, 3, kBludgeoning, 11, 11,
         " + -2 (Effect AC Shield Bonus)"},
    };
    // A global switch that makes the attack write its debug text. It is turned off after the loop
    // so that later cases run without it.
    g_bEnableCombatDebugging = 1;
    float x = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new defender for each case, so that the effects of earlier cases do not add up.
        CQVSCreature* d = Fighter(x += 1.0f);
        Give(d, c.type, {c.kind, c.amount, c.race, 0, c.group, c.flags});
        CQVSCreatureStats* s = d->m_pStats;
        // Written after the effect is applied, so the record holds exactly these values whatever
        // applying the effect did to it. They sum to 10 + 2 - 1 + 1 + 1 = 13.
        s->m_nACModifiers[0][0] = 2;
        s->m_nACModifiers[0][1] = 1;
        s->m_nACModifiers[2][0] = 1;
        s->m_nACModifiers[1][0] = 1;
        CQVSCombatAttackData* r = Record(a);
        r->ClearAttackData();
        r->m_sAttackDebugText = CQelString("");
        EXPECT_EQ(s->GetArmorClassVersus(a, 0), c.ac);
        // Copied now, before the touch attack below works on the same record.
        const std::string text = r->m_sAttackDebugText.CStr();
        if (c.text != nullptr) {
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
        } else {
            // The cases without a text are all armour effects, so the armour term is the only one
            // that has to be absent.
            EXPECT_EQ(text.find("(Effect AC Armor Bonus)"), std::string::npos) << text;
        }
        EXPECT_EQ(s->GetArmorClassVersus(a, 1), c.touchAC);
        EXPECT_EQ(s->GetArmorClassVersus(nullptr, 0), 13) << "no attacker, no versus effects";
    }
    g_bEnableCombatDebugging = 0;
}

TEST_F(HitAndDamageTest, DamageRollsRecordTheirTerms) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreatureStats* s = a->m_pStats;
    CQVSCombatAttackData* r = Record(a);
    // Points into the record itself, so the checks below read the values of the latest roll.
    const int32_t* dmg = r->m_cBreakdown.m_nDamage;

    // Whatever the sum, at least 1 is recorded and dealt before the target's filters.
    s->m_nStrengthModifier = -10;
    r->ClearAttackData();
    EXPECT_EQ(s->GetDamageRoll(nullptr, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(dmg[0], 1);
    s->m_nStrengthModifier = 0;

    // An unarmed critical rolls one die per point of the multiplier.
    for (uint16_t attackType : {uint16_t{0}, uint16_t{17}}) {
        r->ClearAttackData();
        r->m_nAttackType = attackType;
        // Read after the attack type is set, because the special attack can change the multiplier.
        const int multiplier = s->GetCriticalHitMultiplier(0);
        // The same seed is used twice: first to add up the d4 rolls by hand, then for the real
        // call. This works only as long as GetDamageRoll draws nothing before its weapon dice.
        srand_wincompatible(77);
        int expected = 0;
        for (int i = 0; i < multiplier; ++i) {
            expected += rand_wincompatible() % 4 + 1;
        }
        srand_wincompatible(77);
        s->GetDamageRoll(nullptr, 0, 1, 0, 0, 1);
        EXPECT_EQ(dmg[0], expected) << "multiplier " << multiplier;
    }
    r->m_nAttackType = 0;

    // The Strength part of two-handed, one-handed and off-hand blows.
    struct Case {
        // Two hands give one and a half times a Strength bonus, rounded down, so 3 becomes 4, but
        // a penalty stays at -2. The off hand gets half, so 3 becomes 1. The off-hand case is
        // chosen by the argument alone; the sword stays in the main-hand slot.
        int item;
        int offHand, strength, recorded;
    } cases[] = {
        {kHitGreatsword, 0, 3, 4}, {kHitGreatsword, 0, -2, -2}, {kHitSword, 0, 3, 3}, {kHitSword, 1, 3, 1}};
    for (const Case& c : cases) {
        Unequip(a);
        Equip(a, kMainHand, c.item);
        s->m_nStrengthModifier = static_cast<int8_t>(c.strength);
        r->ClearAttackData();
        s->GetDamageBonus(nullptr, c.offHand);
        EXPECT_EQ(dmg[1], c.recorded) << c.item << " off " << c.offHand << " str " << c.strength;
    }
    // What the target's filters report joins the attack's feedback.
    CQVSCreature* b = Fighter(3.0f);
    r->ClearAttackData();
    Give(b, H::EFFECT_DAMAGE_REDUCTION, {5, 20, 0});
    // 12 less the reduction of 5 leaves 7. The call is made on the target, yet the message lands
    // in the attacker's current record, which was cleared just before so that it is the only one.
    EXPECT_EQ(b->DoDamageReduction(a, 12, 0, 0, 1), 7);
    ASSERT_EQ(r->m_lstFeedback.size(), 1u);
    EXPECT_EQ(r->m_lstFeedback[0]->GetInteger(0), 64);
    EXPECT_EQ(r->m_lstFeedback[0]->GetObjectID(0), b->m_idSelf);

    // Maximized, the weapon's dice are not rolled.
    Unequip(a);
    Equip(a, kMainHand, kHitSword);
    s->m_nStrengthModifier = 0;
    r->ClearAttackData();
    // The sword's 1d8 at its top with no Strength modifier, so no seed is needed.
    EXPECT_EQ(s->GetDamageRoll(nullptr, 0, 0, 0, 1, 1), 8);

    // A critical blow's debug text names the multiplier beside the effect
    // damage, which is added once and shown as it is.
    Give(a, H::EFFECT_DAMAGE_INCREASE, {3, H::DAMAGE_FLAG_BLUDGEONING, g_pRules->m_nNumRaces, 0, 0, 0});
    g_bEnableCombatDebugging = 1;
    r->ClearAttackData();
    r->m_sDamageDebugText = CQelString("");
    // The bonus uses cost code 3, a flat 3. Multiplied with the blow it would read 6 at x2, so the
    // text shows that it is kept out of the multiplication.
    s->GetDamageRoll(nullptr, 0, 1, 0, 0, 1);
    g_bEnableCombatDebugging = 0;
    const std::string text = r->m_sDamageDebugText.CStr();
    const std::string expected =
        " + 3 (Effect Damage Bonus) (Critical x" + std::to_string(s->GetCriticalHitMultiplier(0)) + ")";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(HitAndDamageTest, VolleysAndBlowsBecomeTimedSubAttacks) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSCreature* b = Fighter(8.0f);
    CQVSCombatRound* round = a->m_pcCombatRound;
    Equip(a, kMainHand, kHitBeam);
    a->m_nAnimation = 10009;
    // Enough hit points to live through the 24 volleys below; a target that died midway would
    // change the later rounds.
    b->m_nBaseHitPoints = b->m_nCurrentHitPoints = 1000;

    // min(attacks, shots) shots carry attacks, spread at random.
    for (int attacks : {2, 4}) {
        // The seeds vary which shots carry an attack, while the number that do must stay the same.
        for (unsigned seed = 1; seed <= 12; ++seed) {
            srand_wincompatible(seed);
            round->StartCombatRound(b->m_idSelf, 0, 0, 0, 0);
            // The counts are set by hand after the round starts, so that exactly this many attacks
            // are there to be shared out.
            round->m_nOnHandAttacks = attacks;
            round->m_nOffHandAttacks = 0;
            CQVSCombatAttackData* r = Record(a);
            r->ClearAttackData();
            a->m_nAnimation = 10009;
            a->ResolveAttack(b->m_idSelf, attacks, 1500, 0, 0, 4, 0);
            // The number of sub-attacks comes from the discharge table, not from the attacks: with
            // 2 attacks there are still 3 shots, one of them just for show.
            ASSERT_EQ(r->GetSubAttackCount(), 3);
            int shots = 0;
            for (int i = 0; i < 3; ++i) {
                shots += r->m_lstSubAttacks[i].m_bAttackShot != 0;
                EXPECT_EQ(r->m_lstSubAttacks[i].m_nTime, 100u * (i + 1));
                EXPECT_EQ(r->m_lstSubAttacks[i].m_nHand, i == 1 ? 1 : 0);
            }
            EXPECT_EQ(shots, std::min(attacks, 3)) << "seed " << seed;
            EXPECT_EQ(r->m_nAnimationLength, 1500);
            round->EndCombatRound(0);
        }
    }

    // A miss that ends 21 m away flies 500 ms.
    sandbox->Area()->m_fnLineOfSight = [](const Vector&, const Vector&, Vector* hit, uint64_t*) {
        *hit = Vector(22.0f, 5.0f, 0.0f);
        return 0;
    };
    a->ResolveRangedMiss(b);
    // The attacker stands at x = 1 and the stub reports the impact at x = 22. 21 m in 500 ms is a
    // flight of 42 m per second.
    EXPECT_EQ(Record(a)->m_nReaxnDelay, 500);
    sandbox->Area()->m_fnLineOfSight = nullptr;

    // A scripted blow deals exactly its damage of the weapon's type at the
    // animation's impact time; killing blows feed fury up to 6.
    Unequip(a);
    // Less than the 7 points of the blow, so it kills.
    b->m_nCurrentHitPoints = 5;
    // A count of 5 rises to 6, 6 is the top, and a negative count is not raised by a kill.
    struct Fury {
        int before, after;
    } furies[] = {{5, 6}, {6, 6}, {-1, -1}};
    for (const Fury& f : furies) {
        a->m_pStats->m_nFuryDamageBonus = static_cast<int8_t>(f.before);
        round->StartCombatRound(b->m_idSelf, 0, 0, 0, 1);
        round->m_nOnHandAttacks = 1;
        CQVSCombatAttackData* r = Record(a);
        r->ClearAttackData();
        // 1500 is the animation length, 10009 picks the table row whose first impact is at 600 ms,
        // and the final 7 is the damage to deal.
        a->ResolveAttack(b->m_idSelf, 1, 1500, 1, 10009, 1, 7);
        ASSERT_EQ(r->GetSubAttackCount(), 1);
        const CQVSCombatSubAttack& hit = r->m_lstSubAttacks[0];
        EXPECT_EQ(hit.m_nAttackResult, 1);
        EXPECT_EQ(hit.m_nTime, 600u);
        EXPECT_EQ(hit.m_nDamage[0], 7) << "bludgeoning, bare hands";
        // The damage is kept twice, under its type and in the base damage entry, and both must
        // agree.
        EXPECT_EQ(hit.m_nDamage[CQVSCombatAttackData::kBaseDamageIndex], 7);
        EXPECT_EQ(a->m_pStats->m_nFuryDamageBonus, f.after);
        round->EndCombatRound(0);
    }
}

TEST_F(HitAndDamageTest, SheetSummaryIsFilled) {
    CQVSCreature* a = Fighter(1.0f);
    CQVSItem* sword = Equip(a, kMainHand, kHitSword);
    const int any = g_pRules->m_nNumRaces;
    Give(a, H::EFFECT_ATTACK_INCREASE, {2, 0, any});
    // Restricted to weapon wield 1 and to one race, so that the list has an entry whose conditions
    // must be carried over.
    Give(a, H::EFFECT_ATTACK_DECREASE, {1, 1, any + 5});
    a->m_pStats->UpdateCombatInformation();
    const CCombatInformation* info = a->m_pStats->m_pCombatInformation;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_nNumAttacks, 1);
    // The sheet holds the number of threatening faces, not the lowest roll as the attack record
    // does: 2 here is the same range that m_nThreatRange gives as 19.
    EXPECT_EQ(info->m_nOnHandCriticalRange, 2) << "19-20";
    EXPECT_EQ(info->m_nOnHandCriticalMultiplier, 2);
    EXPECT_EQ(info->m_nRightEquip, static_cast<uint32_t>(sword->m_idSelf));
    EXPECT_EQ(info->m_nLeftEquip, 0x7F000000u);
    EXPECT_EQ(info->m_nUnarmedDamageDie, 4);
    ASSERT_EQ(info->m_lAttackList.size(), 2u);
    EXPECT_EQ(info->m_lAttackList[0].m_nModifier, 2);
    // An effect with wield 0 has no weapon condition and is listed as 6; a real condition such as
    // 1 is kept as it is.
    EXPECT_EQ(info->m_lAttackList[0].m_nWeaponWield, 6) << "any hand";
    EXPECT_EQ(info->m_lAttackList[1].m_nModifier, -1);
    EXPECT_EQ(info->m_lAttackList[1].m_nWeaponWield, 1);
    EXPECT_EQ(info->m_lAttackList[1].m_nVersusRace, any + 5);
}

TEST_F(HitAndDamageTest, PsiJumpNeedsTenMetres) {
    // Exactly 10 m is enough; the limit itself counts.
    struct Case {
        float distance;
        int jumps;
    } cases[] = {{10.0f, 1}, {9.9f, 0}};
    float y = 2.0f;
    for (const Case& c : cases) {
        CQVSCreature* a = Fighter(2.0f, y);
        CQVSCreature* b = Fighter(2.0f + c.distance, y);
        // The next pair stands 3 m to the side, clear of the one before.
        y += 3.0f;
        a->m_pStats->m_lstFeats.push_back(101);
        Equip(a, kMainHand, kHitGlowblade);
        uint16_t feat = 0;
        EXPECT_EQ(a->ResolveMoveToPsiJump(b->m_idSelf, &feat), c.jumps) << c.distance;
        // The feat number is written only for a jump that happens; a refusal leaves the 0 it was
        // started with.
        EXPECT_EQ(feat, c.jumps ? 101 : 0);
        bool effect = false;
        for (int i = 0; i < a->m_appliedEffects.m_nCount; ++i) {
            effect = effect || a->m_appliedEffects[i]->m_nType == H::EFFECT_PSIJUMP;
        }
        EXPECT_EQ(effect, c.jumps == 1);
    }
}

TEST_F(HitAndDamageTest, CombatStepsMoveAroundTheTarget) {
    // A step is 0.8 m: towards the target 3.0 becomes 2.2, away from it 3.8. Kinds 4 and 5 circle
    // the target and keep the distance.
    struct Case {
        int kind;
        float distance;
        bool moves;
        float after;  // distance from the target after the step
    } cases[] = {
        {2, 3.0f, true, 2.2f},   // towards
        {3, 3.0f, true, 3.8f},   // away
        {4, 2.0f, true, 2.0f},   // round, at the same distance
        {5, 2.0f, true, 2.0f},
        {4, 0.3f, false, 0.3f},  // too close to step round: refused
    };
    float x = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CQVSCreature* a = Fighter(x);
        CQVSCreature* b = Fighter(x + c.distance);
        x += 6.0f;
        // The pause has to be on before the step, since the check below is whether the step keeps
        // it or ends it.
        a->m_pcCombatRound->SetRoundPaused(1, a->m_idSelf);
        const Vector before = a->m_vPosition;
        // The result is 1 for a refused step too: it says that the kind is known, not that the
        // creature moved. Kind 6 at the end gives 0.
        EXPECT_EQ(a->DoCombatStep(c.kind, 0, b->m_idSelf), 1);
        const Vector d = a->m_vPosition - b->m_vPosition;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), c.after, 0.01f);
        const Vector moved = a->m_vPosition - before;
        // Compares squares, so the creature counts as moved beyond 0.1 m. The distance alone would
        // not show it for the steps round the target.
        EXPECT_EQ(moved.x * moved.x + moved.y * moved.y > 0.01f, c.moves);
        EXPECT_EQ(a->m_pcCombatRound->m_bRoundPaused, c.moves ? 1 : 0) << "a refused step ends the pause";
    }
    CQVSCreature* a = Fighter(20.0f);
    CQVSCreature* b = Fighter(22.0f);
    EXPECT_EQ(a->DoCombatStep(6, 0, b->m_idSelf), 0) << "no such step";
}

}  // namespace
