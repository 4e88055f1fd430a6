/*
 * Gives the test code a fixed table of effect constructor calls with the results expected of them.
 * A row pairs a constructor name and its arguments with the effect's type, its subtype, a creator
 * letter and the slots to look at. The one-letter helpers build the arguments going in, the
 * three-letter ones build the slots coming out, and both mark their value with a kind letter so
 * that a reader of the row knows which member holds it. The table is built on the first call and
 * shared by later ones, so nothing here runs an effect or depends on a running server.
 */
#include "EffectConstructorRows.h"

namespace qeltest {

namespace {

// Signed on purpose, as many rows pass values outside the accepted range: EffectDamage with I(-5)
// expects an amount of 1 in integers 2 and 14.
EffectRowArg I(int32_t v) {
    EffectRowArg a{'i'};
    a.i = v;
    return a;
}
EffectRowArg F(float v) {
    // The number goes into member a, which L also uses for its x, so only the kind letter tells a
    // plain float from a location.
    EffectRowArg a{'f'};
    a.a = v;
    return a;
}
// Rows pass string literals, which live as long as the program, so the static table can outlast
// the call that built it. In EffectAreaEffect the three texts are expected back in strings 0, 1
// and 2, in argument order.
EffectRowArg S(const char* text) {
    EffectRowArg a{'s'};
    a.text = text;
    return a;
}
EffectRowArg O() {
    EffectRowArg a{'o'};
    a.i = static_cast<int32_t>(kRowObject);
    return a;
}
// One argument carries all three coordinates. For EffectPsiPushTargeted, L(1, 2, 3) is expected
// back as floats 0 to 2, while the integer after it, 4, lands in integer 1 because integer 0 holds
// 1.
EffectRowArg L(float x, float y, float z) {
    EffectRowArg a{'l'};
    a.a = x;
    a.b = y;
    a.c = z;
    return a;
}
// Describes a whole effect by its type number alone. EffectLinkEffects takes E(10) and E(30), the
// types that the EffectAttackIncrease and EffectVisualEffect rows expect, and the link itself has
// type 40.
EffectRowArg E(int32_t type) {
    EffectRowArg a{'e'};
    a.i = type;
    return a;
}

// Slots are numbered separately for each kind, so Int(0, 3), Str(0, "en") and Flt(0, 0.0) in one
// row name three different slots. The value is a double because one member serves integers, floats
// and ids; a double holds any 32-bit integer exactly, including the 2147483647 expected of
// EffectRegenerate.
EffectRowSlot Int(int index, double value) {
    return {'i', index, value};
}
// Compared values should be exact in binary, as 0.5, 1.0, 2.0 and 3.0 are here; a value such as
// 0.1 would differ between the float argument and this double.
EffectRowSlot Flt(int index, double value) {
    return {'f', index, value};
}
EffectRowSlot Obj(int index, uint32_t id) {
    // Taken as unsigned before widening, so an id with its top bit set stays a positive number
    // here rather than turning negative.
    return {'o', index, static_cast<double>(id)};
}
EffectRowSlot Str(int index, const char* text) {
    // The numeric member is filled with 0.0 only to reach the text behind it; for this kind the
    // text is the expectation.
    return {'s', index, 0.0, text};
}

// Short so that it fits in the rows, and a double so that it passes through Int unconverted. It
// marks a slot whose expectation is the race count rather than a number written in the table, as
// in integer 2 of EffectACIncrease.
const double R = kRaceCountSlot;

}  // namespace

// Rows may repeat a constructor to cover its edges, so a name is no unique key. Type 0 is expected
// where the arguments yield no effect, but the subtype then varies: EffectHeal(0) keeps 8,
// EffectModifyAttacks(6) has 0. Other rows expect a corrected value instead: EffectImmunity(40)
// stores 34, and EffectDamageImmunityIncrease turns 150 into 100. For EffectDamage a single-bit
// flag picks the slot of the amount: 8192 is 2 to the 13th, so 9 goes to integer 13, while flag
// 9000 becomes 8 and uses integer 3.
const std::vector<EffectConstructorRow>& EffectConstructorRows() {
    // A local static is built at the first call, so code that runs during start-up in another
    // source file can already use it. A row need not list every slot: the first EffectDamage row
    // gives twelve, the next only three, and a slot left out states no expectation. The number
    // after the slots is optional too.
    static const std::vector<EffectConstructorRow> rows = {
        // Healing and damage.
        {"EffectHeal", {I(5)}, 39, 8, 'C', {Int(0, 5)}},
        {"EffectHeal", {I(0)}, 0, 8, 'C', {Int(0, 0)}},
        {"EffectDamage", {I(7), I(3)}, 38, 8, 'E',
         {Int(0, -1), Int(1, -1), Int(2, 7), Int(3, -1), Int(13, -1), Int(14, 7), Int(15, 0), Int(16, 1000),
          Int(17, 3), Int(18, 0), Int(19, 0), Int(20, 0)},
         21},
        {"EffectDamage", {I(0)}, 38, 8, 'E', {Int(2, 0), Int(14, 0), Int(17, 3)}, 21},
        {"EffectDamage", {I(-5)}, 38, 8, 'E', {Int(2, 1), Int(14, 1)}, 21},
        {"EffectDamage", {I(10001)}, 38, 8, 'E', {Int(2, 1), Int(14, 1)}, 21},
        {"EffectDamage", {I(9), I(8192), I(6)}, 38, 8, 'E', {Int(13, 9), Int(17, 8192), Int(18, 6)}, 21},
        {"EffectDamage", {I(9), I(1), I(7)}, 38, 8, 'E', {Int(0, 9), Int(17, 1), Int(18, 0)}, 21},
        {"EffectDamage", {I(9), I(9000), I(-1)}, 38, 8, 'E', {Int(3, 9), Int(2, -1), Int(17, 8), Int(18, 0)}, 21},
        // A flag of 0 counts as universal damage.
        {"EffectDamage", {I(4), I(0)}, 38, 8, 'E', {Int(3, 4), Int(14, 4), Int(17, 8)}, 21},
        {"EffectResurrection", {I(4)}, 4, 8, 'E', {Int(0, 4)}},
        {"EffectTemporaryHP", {I(6)}, 15, 8, 'C', {Int(0, 6)}},
        {"EffectTemporaryHP", {I(0)}, 0, 8, 'C', {Int(0, 0)}},
        {"EffectTemporaryFP", {I(3)}, 91, 8, 'C', {Int(0, 3)}},
        {"EffectDamagePsiPoints", {I(3)}, 95, 0, '-', {Int(0, 3)}},
        {"EffectHealPsiPoints", {I(3)}, 96, 0, '-', {Int(0, 3)}},
        {"EffectPsiDrain", {I(4)}, 90, 8, 'E', {Int(0, 4)}, 1},
        {"EffectPsiDrain", {I(0)}, 0, 8, 'E', {Int(0, 0)}},
        {"EffectHitPointChangeWhenDying", {F(0.5f)}, 57, 0, 'A', {Flt(0, 0.5)}},
        {"EffectHitPointChangeWhenDying", {F(0.0f)}, 0, 0, '-', {}},
        // Modifiers.
        {"EffectAbilityIncrease", {I(2), I(3)}, 36, 8, 'E', {Int(0, 2), Int(1, 3)}},
        {"EffectAbilityDecrease", {I(9), I(3)}, 37, 8, 'E', {Int(0, 0), Int(1, 3)}},
        {"EffectDamageResistance", {I(9000), I(5), I(20)}, 2, 8, 'E', {Int(0, 8), Int(1, 5), Int(2, 20)}},
        {"EffectACIncrease", {I(2), I(3)}, 48, 8, 'E', {Int(0, 3), Int(1, 2), Int(2, R), Int(5, 16391)}},
        {"EffectACDecrease", {I(2), I(9), I(4)}, 49, 8, 'E', {Int(0, 0), Int(1, 2), Int(2, R), Int(5, 4)}},
        {"EffectSavingThrowIncrease", {I(2), I(4)}, 26, 8, 'E', {Int(0, 4), Int(1, 2), Int(2, 0), Int(3, R)}},
        {"EffectSavingThrowDecrease", {I(5), I(4), I(7)}, 27, 8, 'E', {Int(0, 4), Int(1, 0), Int(2, 7), Int(3, R)}},
        {"EffectAttackIncrease", {I(2), I(1)}, 10, 8, 'E', {Int(0, 2), Int(1, 1), Int(2, R)}},
        {"EffectAttackDecrease", {I(2), I(8)}, 11, 8, 'E', {Int(0, 2), Int(1, 0), Int(2, R)}},
        {"EffectDamageReduction", {I(5), I(3), I(2)}, 12, 8, 'E', {Int(0, 5), Int(1, 3), Int(2, 2)}},
        {"EffectDamageReduction", {I(-1), I(7), I(-3)}, 12, 8, 'E', {Int(0, 0), Int(1, 0), Int(2, 0)}},
        {"EffectDamageIncrease", {I(11), I(16)}, 13, 8, 'E', {Int(0, 0), Int(1, 16), Int(2, R)}},
        {"EffectDamageDecrease", {I(3), I(-1)}, 14, 8, 'E', {Int(0, 3), Int(1, 8), Int(2, R)}},
        {"EffectDamageImmunityIncrease", {I(9000), I(150)}, 16, 8, 'A', {Int(0, 8), Int(1, 100)}},
        {"EffectDamageImmunityDecrease", {I(16), I(-150)}, 17, 8, 'A', {Int(0, 16), Int(1, -100)}},
        {"EffectDamageShield", {I(-1), I(11), I(9000)}, 61, 8, 'A', {Int(0, 1), Int(1, 0), Int(2, 8)}},
        {"EffectDamageShield", {I(10000), I(10), I(4)}, 61, 8, 'A', {Int(0, 10000), Int(1, 10), Int(2, 4)}},
        // Skill 255 is every skill; the rules' skill count bounds the others.
        {"EffectSkillIncrease", {I(255), I(3)}, 55, 8, 'E', {Int(0, 255), Int(1, 3), Int(2, R)}},
        {"EffectSkillIncrease", {I(0), I(3)}, 0, 8, 'E', {}},
        {"EffectSkillDecrease", {I(255), I(1)}, 56, 8, 'E', {Int(0, 255), Int(1, 1)}},
        {"EffectPsiResistanceIncrease", {I(5)}, 33, 8, 'A', {Int(0, 5)}},
        {"EffectPsiResistanceDecrease", {I(5)}, 34, 8, 'A', {Int(0, 5)}},
        {"EffectMovementSpeedIncrease", {I(50)}, 28, 8, 'E', {Int(0, 50)}},
        {"EffectMovementSpeedDecrease", {I(20)}, 29, 8, 'E', {Int(0, 20)}},
        {"EffectModifyAttacks", {I(-3)}, 44, 8, 'A', {Int(0, -3)}},
        {"EffectModifyAttacks", {I(6)}, 0, 0, '-', {}},
        {"EffectBeamDeflectionIncrease", {I(2)}, 92, 0, '-', {Int(0, 2)}},
        {"EffectBeamDeflectionDecrease", {I(2)}, 93, 0, '-', {Int(0, 2)}},
        {"EffectFPRegenModifier", {I(2)}, 112, 0, 'E', {Int(0, 2)}},
        {"EffectVPRegenModifier", {I(2)}, 113, 0, 'E', {Int(0, 2)}},
        {"EffectFactionModifier", {I(3)}, 115, 0, 'E', {Int(0, 3)}},
        // Immunities.
        {"EffectImmunity", {I(40)}, 22, 8, 'A', {Int(0, 34), Int(1, R)}},
        {"EffectImmunity", {I(-2)}, 22, 8, 'A', {Int(0, 0), Int(1, R)}},
        {"EffectSpellImmunity", {I(-1)}, 50, 8, 'A', {Int(0, -1)}},
        {"EffectSpellImmunity", {I(-2)}, 0, 0, '-', {Int(0, -2)}},
        {"EffectSpellLevelAbsorption", {I(3), I(0), I(5)}, 65, 8, 'A', {Int(0, 3), Int(1, 0), Int(2, 5), Int(3, 1)}},
        {"EffectSpellLevelAbsorption", {I(12), I(0), I(0)}, 0, 0, '-', {Int(0, 0), Int(3, 1)}},
        {"EffectPsiShield", {I(4)}, 107, 0, 'A', {Int(0, 4)}},
        // Visibility.
        {"EffectInvisibility", {I(1)}, 47, 8, 'A', {Int(0, 1), Int(1, R)}},
        {"EffectInvisibility", {I(4)}, 47, 8, 'A', {Int(0, 4), Int(1, R)}},
        {"EffectInvisibility", {I(3)}, 0, 0, '-', {}},
        {"EffectConcealment", {I(30)}, 76, 8, 'A', {Int(0, 30), Int(1, R)}},
        {"EffectConcealment", {I(0)}, 0, 0, 'A', {}},
        {"EffectMissChance", {I(30)}, 76, 8, 'A', {Int(0, 30), Int(1, 0)}},
        {"EffectMissChance", {I(101)}, 0, 8, 'A', {}},
        {"EffectTrueSeeing", {}, 72, 8, 'A', {}},
        {"EffectSeeInvisible", {}, 70, 8, 'A', {}},
        {"EffectBlind", {}, 73, 0, 'A', {Int(0, 16)}},
        {"EffectVisualEffect", {I(1000)}, 30, 8, 'E', {Int(0, 1000), Int(2, 0)}},
        // Without a client no frame-buffer visual is offered.
        {"EffectVisualEffect", {I(8000), I(2)}, 30, 8, 'E', {Int(0, 8002), Int(2, 2)}},
        {"EffectBeam", {I(2026), O(), I(1), I(2)}, 32, 8, 'A', {Int(0, 2026), Obj(0, kRowObject), Int(1, 1), Int(2, 2)}},
        {"EffectBeam", {I(1000), O(), I(1), I(2)}, 0, 0, '-', {}},
        // Areas, links and objects.
        {"EffectAreaEffect", {I(3), S("en"), S("hb"), S("ex")}, 31, 8, 'E',
         {Int(0, 3), Str(0, "en"), Str(1, "hb"), Str(2, "ex"), Flt(0, 0.0)}},
        {"EffectLinkEffects", {E(10), E(30)}, 40, 8, 'A', {}},
        {"EffectPsiJump", {O(), I(4)}, 102, 0, 'A', {Obj(0, kRowObject), Int(0, 4)}},
        {"EffectPsiPushTargeted", {L(1.0f, 2.0f, 3.0f), I(4)}, 60, 0, 'A',
         {Int(0, 1), Int(1, 4), Flt(0, 1.0), Flt(1, 2.0), Flt(2, 3.0)}},
        {"EffectPsiPushed", {}, 60, 0, 'A', {}},
        {"EffectGlowbladeThrow", {O()}, 100, 0, '-', {Obj(0, kRowObject), Obj(1, kNoObjectId), Obj(2, kNoObjectId)}},
        {"EffectGlowbladeThrow", {O(), O(), O(), I(9)}, 100, 0, '-',
         {Obj(0, kRowObject), Obj(1, kRowObject), Obj(2, kRowObject), Int(0, 0)}},
        {"EffectPoison", {I(2)}, 35, 8, 'A', {Int(0, 2)}},
        {"EffectBodyFuel", {}, 98, 0, '-', {}},
        {"EffectPsychicStatic", {}, 99, 0, '-', {}},
        {"EffectPsiBody", {I(2)}, 110, 0, 'E', {Int(0, 2)}},
        {"EffectFury", {}, 111, 0, 'E', {}},
        {"EffectPsiSight", {}, 114, 0, 'E', {}},
        // States (type 8): integer 0 the state, integer 1 set by the unresisted ones.
        {"EffectChoke", {}, 8, 0, '-', {Int(0, 7), Int(1, 0)}},
        {"EffectAutomechStun", {}, 8, 0, '-', {Int(0, 3)}},
        {"EffectHorrified", {}, 8, 0, '-', {Int(0, 8), Int(1, 0)}},
        {"EffectWhirlwind", {}, 8, 0, '-', {Int(0, 10)}},
        {"EffectCrush", {}, 8, 0, '-', {Int(0, 15)}},
        // The complex constructors: subtype 8, creator of an existing object.
        {"EffectAssuredHit", {}, 101, 8, 'E', {}},
        {"EffectEntangle", {}, 18, 8, 'E', {}},
        {"EffectDeath", {}, 19, 8, 'E', {Int(0, 0), Int(1, 1), Int(2, 0)}},
        {"EffectDeath", {I(1), I(0), I(1)}, 19, 8, 'E', {Int(0, 1), Int(1, 0), Int(2, 1)}},
        {"EffectKnockdown", {}, 20, 8, 'E', {}},
        {"EffectParalyze", {}, 8, 8, 'E', {Int(0, 5), Int(1, 0)}},
        {"EffectSleep", {}, 8, 8, 'E', {Int(0, 6)}},
        {"EffectConfused", {}, 8, 8, 'E', {Int(0, 1)}},
        {"EffectFrightened", {}, 8, 8, 'E', {Int(0, 2)}},
        {"EffectStunned", {}, 8, 8, 'E', {Int(0, 4), Int(1, 0)}},
        {"EffectRegenerate", {I(3), F(1.5f)}, 7, 8, 'E', {Int(0, 3), Int(1, 1500)}},
        {"EffectRegenerate", {I(3), F(1.0e12f)}, 7, 8, 'E', {Int(1, 2147483647)}},
        {"EffectAssuredDeflection", {I(2)}, 104, 8, 'E', {Int(0, 2)}},
        {"EffectHaste", {}, 1, 8, 'E', {}},
        {"EffectPsiResisted", {O()}, 105, 8, 'E', {Obj(0, kRowObject)}},
        {"EffectPsiFizzle", {}, 106, 8, 'E', {}},
        {"EffectDispelAllMagic", {I(4)}, 51, 8, 'E', {Int(0, 0)}},
        {"EffectDisguise", {I(12)}, 62, 8, 'E', {Int(0, 12), Int(1, 0)}},
        {"EffectTimeStop", {}, 64, 8, 'E', {}},
        {"EffectDispelBestMagic", {I(4)}, 52, 8, 'E', {Int(0, 0)}},
        {"EffectHorrifiedUnresisted", {}, 8, 8, 'E', {Int(0, 8), Int(1, 1)}},
        {"EffectParalyzeUnresisted", {}, 8, 8, 'E', {Int(0, 5), Int(1, 1)}},
        {"EffectStunnedUnresisted", {}, 8, 8, 'E', {Int(0, 4), Int(1, 1)}},
        {"EffectAutomechConfused", {}, 8, 8, 'E', {Int(0, 16)}},
        {"EffectMindStun", {}, 8, 8, 'E', {Int(0, 18)}},
        {"EffectUnresistableStun", {}, 8, 8, 'E', {Int(0, 19)}},
    };
    // Every call returns the same vector, so references to its rows stay valid between calls;
    // being const, it can't be changed by one test to the cost of another.
    return rows;
}

}  // namespace qeltest
