/*
 * Routes an effect that is put on or taken off an object to the code for that effect's type.
 * Callers can work through the abstract applier and remover, whose implementation finds the
 * handler in one of two tables of member function pointers, with the type as the index. Handler
 * names are written once, in macro lists split by family, and the class expands those lists to
 * declare a method for each name. InitializeEffects has to fill the tables before the first effect
 * is applied or removed. The nested constants supply the type numbers that index the tables, along
 * with codes for damage, armour class, bonuses and immunities.
 */
#pragma once
#include <cstdint>

// Forward declarations are enough because the header only passes these two classes by pointer; a
// source file that reads their members has to include the full definitions itself.
class CGameEffect;
class CQVSObject;

// What applies and removes effects for the server's objects.
class CGameEffectApplierRemover {
public:
    // Virtual so that an implementation can be deleted through a pointer to this base and still
    // run its own destructor.
    virtual ~CGameEffectApplierRemover() = default;
    virtual void InitializeEffects() = 0;
    // The int result decides the fate of the effect, so a caller must not ignore it: once the
    // answer is to delete, the effect pointer must not be kept.
    virtual int OnEffectApplied(CQVSObject* target, CGameEffect* effect, int loading) = 0;
    // Takes no loading argument, unlike the apply call, so an implementation cannot tell from the
    // arguments whether a removal happens during a restore.
    virtual int OnEffectRemoved(CQVSObject* target, CGameEffect* effect) = 0;
};

// Handler lists by family (generated from the effect table).
#define QEL_EFFECT_APPLY_HANDLERS_DAMAGE(X) \
    X(OnApplyResurrection) \
    X(OnApplyDeath) \
    X(OnApplyDamage) \
    X(OnApplyHeal) \

// Empty on purpose of the pattern: the list exists so that each family has both an apply and a
// remove macro, and it expands to nothing. The trailing backslash joins the blank line below to
// the macro. Keep that blank line, here and after the other lists, or the next #define would be
// swallowed into this one.
#define QEL_EFFECT_REMOVE_HANDLERS_DAMAGE(X) \

// OnApplyDamageResistance and OnApplyDamageReduction have no counterpart in the remove list below;
// the other names here do. When adding a name that changes the target on apply, check whether it
// also needs a remove entry to undo the change.
#define QEL_EFFECT_APPLY_HANDLERS_MODIFIER(X) \
    X(OnApplyDamageResistance) \
    X(OnApplyAttackIncrease) \
    X(OnApplyAttackDecrease) \
    X(OnApplyDamageReduction) \
    X(OnApplyDamageIncrease) \
    X(OnApplyDamageDecrease) \
    X(OnApplyTemporaryHitpoints) \
    X(OnApplyDamageImmunityIncrease) \
    X(OnApplyDamageImmunityDecrease) \
    X(OnApplyEnemyAttackBonus) \
    X(OnApplySavingThrowIncrease) \
    X(OnApplySavingThrowDecrease) \
    X(OnApplyPsiResistanceIncrease) \
    X(OnApplyPsiResistanceDecrease) \
    X(OnApplyAbilityIncrease) \
    X(OnApplyAbilityDecrease) \
    X(OnApplyACIncrease) \
    X(OnApplyACDecrease) \
    X(OnApplySpellImmunity) \
    X(OnApplyDamageShield) \
    X(OnApplySpellLevelAbsorption) \

// Each entry pairs with an apply handler of the same suffix in the list above. The lists only
// declare methods; a name added here does nothing until it is also put in the remove table under
// its type.
#define QEL_EFFECT_REMOVE_HANDLERS_MODIFIER(X) \
    X(OnRemoveAttackIncrease) \
    X(OnRemoveAttackDecrease) \
    X(OnRemoveDamageIncrease) \
    X(OnRemoveDamageDecrease) \
    X(OnRemoveTemporaryHitpoints) \
    X(OnRemoveDamageImmunityIncrease) \
    X(OnRemoveDamageImmunityDecrease) \
    X(OnRemoveEnemyAttackBonus) \
    X(OnRemoveSavingThrowIncrease) \
    X(OnRemoveSavingThrowDecrease) \
    X(OnRemovePsiResistanceIncrease) \
    X(OnRemovePsiResistanceDecrease) \
    X(OnRemoveAbilityIncrease) \
    X(OnRemoveAbilityDecrease) \
    X(OnRemoveACIncrease) \
    X(OnRemoveACDecrease) \
    X(OnRemoveSpellImmunity) \
    X(OnRemoveDamageShield) \
    X(OnRemoveSpellLevelAbsorption) \

// OnApplyDeaf is the one name here without a matching entry in the remove list that follows.
#define QEL_EFFECT_APPLY_HANDLERS_CONDITION(X) \
    X(OnApplySetState) \
    X(OnApplyEntangled) \
    X(OnApplyKnockdown) \
    X(OnApplyDeaf) \
    X(OnApplySetAIState) \
    X(OnApplyNegativeLevel) \
    X(OnApplyDisarm) \

// Row order carries no meaning in these lists, since they expand to declarations; the slot a
// handler serves comes from the effect type, not from its position here.
#define QEL_EFFECT_REMOVE_HANDLERS_CONDITION(X) \
    X(OnRemoveSetState) \
    X(OnRemoveEntangled) \
    X(OnRemoveKnockdown) \
    X(OnRemoveSetAIState) \
    X(OnRemoveNegativeLevel) \
    X(OnRemoveDisarm) \

// OnApplyHasteOrSlow has its counterpart in the remove list of the state family, not in the
// ongoing one, so a change to how haste or slow is applied has to be matched over there.
// OnApplyRegenerate has no remove handler in any list.
#define QEL_EFFECT_APPLY_HANDLERS_ONGOING(X) \
    X(OnApplyHasteOrSlow) \
    X(OnApplyDisease) \
    X(OnApplySummonCreature) \
    X(OnApplyRegenerate) \
    X(OnApplyMovementSpeedIncrease) \
    X(OnApplyMovementSpeedDecrease) \
    X(OnApplyVisualEffect) \
    X(OnApplyAreaOfEffect) \
    X(OnApplyBeam) \
    X(OnApplyPoison) \

// One entry shorter on two counts than the apply list: regenerate has no remove handler, and the
// one for haste or slow is listed with the state family.
#define QEL_EFFECT_REMOVE_HANDLERS_ONGOING(X) \
    X(OnRemoveDisease) \
    X(OnRemoveSummonCreature) \
    X(OnRemoveMovementSpeedIncrease) \
    X(OnRemoveMovementSpeedDecrease) \
    X(OnRemoveVisualEffect) \
    X(OnRemoveAreaOfEffect) \
    X(OnRemoveBeam) \
    X(OnRemovePoison) \

// OnApplyDisappear and OnApplyAppear have no remove counterpart, while the combined
// OnApplyDisappearAppear does, so the three are not interchangeable.
#define QEL_EFFECT_APPLY_HANDLERS_VISIBILITY(X) \
    X(OnApplyInvisibility) \
    X(OnApplyDisguise) \
    X(OnApplySanctuary) \
    X(OnApplyVision) \
    X(OnApplySeeInvisible) \
    X(OnApplyUltraVision) \
    X(OnApplyTrueSeeing) \
    X(OnApplyBlindness) \
    X(OnApplyDarkness) \
    X(OnApplyMissChance) \
    X(OnApplyConcealment) \
    X(OnApplyDisappearAppear) \
    X(OnApplyDisappear) \
    X(OnApplyAppear) \

// Covers the apply list above except for its last two names.
#define QEL_EFFECT_REMOVE_HANDLERS_VISIBILITY(X) \
    X(OnRemoveInvisibility) \
    X(OnRemoveDisguise) \
    X(OnRemoveSanctuary) \
    X(OnRemoveVision) \
    X(OnRemoveSeeInvisible) \
    X(OnRemoveUltraVision) \
    X(OnRemoveTrueSeeing) \
    X(OnRemoveBlindness) \
    X(OnRemoveDarkness) \
    X(OnRemoveMissChance) \
    X(OnRemoveConcealment) \
    X(OnRemoveDisappearAppear) \

// OnApplyLink, the two dispel handlers and OnApplyVampiricRegeneration have no entry in the remove
// list below. OnApplySetStateInternal, OnApplyHasteInternal and OnApplySlowInternal are separate
// methods from the handlers without the Internal suffix, which sit in other families.
#define QEL_EFFECT_APPLY_HANDLERS_STATE(X) \
    X(OnApplySetStateInternal) \
    X(OnApplyEffectImmunity) \
    X(OnApplyArcaneSpellFailure) \
    X(OnApplyLink) \
    X(OnApplyHasteInternal) \
    X(OnApplySlowInternal) \
    X(OnApplyModifyNumAttacks) \
    X(OnApplyCurse) \
    X(OnApplySilence) \
    X(OnApplyDispelAllMagic) \
    X(OnApplyDispelBestMagic) \
    X(OnApplyTaunt) \
    X(OnApplyLight) \
    X(OnApplySkillIncrease) \
    X(OnApplySkillDecrease) \
    X(OnApplyHitPointChangeWhenDying) \
    X(OnApplySpecialWalkAnimation) \
    X(OnApplyLimitMovementSpeed) \
    X(OnApplyTimestop) \
    X(OnApplyEffectIcon) \
    X(OnApplyRacialType) \
    X(OnApplyTurnResistance) \
    X(OnApplyBonusSpellOfLevel) \
    X(OnApplyBonusFeat) \
    X(OnApplyWounding) \
    X(OnApplyVampiricRegeneration) \
    X(OnApplySummonParty) \

// Begins with OnRemoveHasteOrSlow, whose apply half is in the ongoing family. A name may stand in
// only one remove list: a second entry would declare the same member twice and the class would not
// compile.
#define QEL_EFFECT_REMOVE_HANDLERS_STATE(X) \
    X(OnRemoveHasteOrSlow) \
    X(OnRemoveSetStateInternal) \
    X(OnRemoveEffectImmunity) \
    X(OnRemoveArcaneSpellFailure) \
    X(OnRemoveHasteInternal) \
    X(OnRemoveSlowInternal) \
    X(OnRemoveModifyNumAttacks) \
    X(OnRemoveCurse) \
    X(OnRemoveSilence) \
    X(OnRemoveTaunt) \
    X(OnRemoveLight) \
    X(OnRemoveSkillIncrease) \
    X(OnRemoveSkillDecrease) \
    X(OnRemoveHitPointChangeWhenDying) \
    X(OnRemoveSpecialWalkAnimation) \
    X(OnRemoveLimitMovementSpeed) \
    X(OnRemoveTimestop) \
    X(OnRemoveEffectIcon) \
    X(OnRemoveRacialType) \
    X(OnRemoveTurnResistance) \
    X(OnRemoveBonusSpellOfLevel) \
    X(OnRemoveBonusFeat) \
    X(OnRemoveWounding) \
    X(OnRemoveSummonParty) \

// Seven names here have no remove counterpart: OnApplyPsiDrain, OnApplyDamagePsiPoints,
// OnApplyHealPsiPoints, OnApplyPsiResisted, OnApplyPsiFizzle, OnApplyDestroyShields and
// OnApplyAssassinate.
#define QEL_EFFECT_APPLY_HANDLERS_PSI(X) \
    X(OnApplyAutomechStun) \
    X(OnApplyPsiPush) \
    X(OnApplyWhirlWind) \
    X(OnApplyPsiDrain) \
    X(OnApplyTemporaryPsi) \
    X(OnApplyBeamDeflectionIncrease) \
    X(OnApplyBeamDeflectionDecrease) \
    X(OnApplyHorrified) \
    X(OnApplyDamagePsiPoints) \
    X(OnApplyHealPsiPoints) \
    X(OnApplyChoke) \
    X(OnApplyBodyFuel) \
    X(OnApplyPsychicStatic) \
    X(OnApplyGlowbladeThrow) \
    X(OnApplyAssuredHit) \
    X(OnApplyPsiJump) \
    X(OnApplyPsiJumpDelayed) \
    X(OnApplyAssuredDeflection) \
    X(OnApplyPsiResisted) \
    X(OnApplyPsiFizzle) \
    X(OnApplyPsiShield) \
    X(OnApplyPureGoodPowers) \
    X(OnApplyPureEvilPowers) \
    X(OnApplyPsiBody) \
    X(OnApplyFury) \
    X(OnApplyFPRegenModifier) \
    X(OnApplyVPRegenModifier) \
    X(OnApplyPsiSight) \
    X(OnApplyFactionModifier) \
    X(OnApplyDestroyShields) \
    X(OnApplyAssassinate) \

// Every entry matches an apply handler of the same suffix in the list above.
#define QEL_EFFECT_REMOVE_HANDLERS_PSI(X) \
    X(OnRemoveAutomechStun) \
    X(OnRemovePsiPush) \
    X(OnRemoveWhirlWind) \
    X(OnRemoveTemporaryPsi) \
    X(OnRemoveBeamDeflectionIncrease) \
    X(OnRemoveBeamDeflectionDecrease) \
    X(OnRemoveHorrified) \
    X(OnRemoveChoke) \
    X(OnRemoveBodyFuel) \
    X(OnRemovePsychicStatic) \
    X(OnRemoveGlowbladeThrow) \
    X(OnRemoveAssuredHit) \
    X(OnRemovePsiJump) \
    X(OnRemovePsiJumpDelayed) \
    X(OnRemoveAssuredDeflection) \
    X(OnRemovePsiShield) \
    X(OnRemovePureGoodPowers) \
    X(OnRemovePureEvilPowers) \
    X(OnRemovePsiBody) \
    X(OnRemoveFury) \
    X(OnRemoveFPRegenModifier) \
    X(OnRemoveVPRegenModifier) \
    X(OnRemovePsiSight) \
    X(OnRemoveFactionModifier) \

// Applies and removes effects by effect type: one apply and one remove
// handler per type, in two tables indexed by the type and filled once. An
// apply handler answers 0 to keep the effect in the object's list and
// DELETE_EFFECT to have it destroyed; a remove handler answers DELETE_EFFECT
// to let the effect go. Types without a handler are dropped when applied and
// may always be removed. Owned by the AI master. Game thread only.
//
// The handlers of each family live in their own file.
class CQVSEffectListHandler : public CGameEffectApplierRemover {
public:
    using ApplyHandler = int (CQVSEffectListHandler::*)(CQVSObject* target, CGameEffect* effect, int loading);
    using RemoveHandler = int (CQVSEffectListHandler::*)(CQVSObject* target, CGameEffect* effect);

    // The same value means "destroy it" from an apply handler and "let it go" from a remove
    // handler, so 0 keeps the effect in both cases. The shared helpers name the two answers kKeep
    // and kDrop, and kDrop is defined from this constant.
    static const int DELETE_EFFECT = 1;
    // One more than the highest type, EFFECT_ASSASSINATE at 117, so valid indexes run from 0 to
    // 117. Adding type 118 means raising this to 119, or the new type falls outside both tables.
    static const int MAX_EFFECTS = 118;

    // These numbers are table indexes, so renumbering one moves it to another handler's slot. The
    // 16-bit base matches the type argument of the shared helpers Derive, NewEffect and
    // CountOthers, and as an unscoped enum it converts to the int that the handler getters take.
    enum EffectType : uint16_t {
        // Type 0 takes a slot of its own, which lets a type index the tables directly with no
        // offset.
        EFFECT_INVALIDEFFECT = 0,
        EFFECT_HASTE = 1,
        EFFECT_DAMAGE_RESISTANCE = 2,
        EFFECT_SLOW = 3,
        EFFECT_RESURRECTION = 4,
        EFFECT_DISEASE = 5,
        EFFECT_SUMMON_CREATURE = 6,
        EFFECT_REGENERATE = 7,
        EFFECT_SETSTATE = 8,
        // A different type from EFFECT_SETSTATE. Helpers such as CountOthers and FirstOther
        // compare the type exactly, so a search for 8 does not find an effect of type 9.
        EFFECT_SETSTATE_INTERNAL = 9,
        EFFECT_ATTACK_INCREASE = 10,
        EFFECT_ATTACK_DECREASE = 11,
        EFFECT_DAMAGE_REDUCTION = 12,
        EFFECT_DAMAGE_INCREASE = 13,
        EFFECT_DAMAGE_DECREASE = 14,
        EFFECT_TEMPORARY_HITPOINTS = 15,
        EFFECT_DAMAGE_IMMUNITY_INCREASE = 16,
        EFFECT_DAMAGE_IMMUNITY_DECREASE = 17,
        EFFECT_ENTANGLE = 18,
        EFFECT_DEATH = 19,
        EFFECT_KNOCKDOWN = 20,
        EFFECT_DEAF = 21,
        EFFECT_IMMUNITY = 22,
        EFFECT_SET_AI_STATE = 23,
        EFFECT_ENEMY_ATTACK_BONUS = 24,
        EFFECT_ARCANE_SPELL_FAILURE = 25,
        EFFECT_SAVING_THROW_INCREASE = 26,
        EFFECT_SAVING_THROW_DECREASE = 27,
        EFFECT_MOVEMENT_SPEED_INCREASE = 28,
        EFFECT_MOVEMENT_SPEED_DECREASE = 29,
        EFFECT_VISUALEFFECT = 30,
        EFFECT_AREA_OF_EFFECT = 31,
        EFFECT_BEAM = 32,
        EFFECT_PSI_RESISTANCE_INCREASE = 33,
        EFFECT_PSI_RESISTANCE_DECREASE = 34,
        EFFECT_POISON = 35,
        EFFECT_ABILITY_INCREASE = 36,
        EFFECT_ABILITY_DECREASE = 37,
        EFFECT_DAMAGE = 38,
        EFFECT_HEAL = 39,
        EFFECT_LINK = 40,
        // Types 41 and 42 are distinct from EFFECT_HASTE (1) and EFFECT_SLOW (3); code that looks
        // for either form of haste has to test both numbers.
        EFFECT_HASTE_INTERNAL = 41,
        EFFECT_SLOW_INTERNAL = 42,
        // The numbering skips 43 here, and later 53, 66, 69, 77 to 80, 85 to 88, 94 and 97. Those
        // numbers have no name in this enum but still lie inside the tables, so the range check
        // alone does not show that a type is named.
        EFFECT_MODIFYNUMATTACKS = 44,
        EFFECT_CURSE = 45,
        EFFECT_SILENCE = 46,
        EFFECT_INVISIBILITY = 47,
        EFFECT_AC_INCREASE = 48,
        EFFECT_AC_DECREASE = 49,
        EFFECT_SPELL_IMMUNITY = 50,
        EFFECT_DISPEL_ALL_MAGIC = 51,
        EFFECT_DISPEL_BEST_MAGIC = 52,
        EFFECT_LIGHT = 54,
        EFFECT_SKILL_INCREASE = 55,
        EFFECT_SKILL_DECREASE = 56,
        EFFECT_HITPOINTCHANGEWHENDYING = 57,
        EFFECT_SETWALKANIMATION = 58,
        EFFECT_LIMIT_MOVEMENT_SPEED = 59,
        EFFECT_PSIPUSHED = 60,
        EFFECT_DAMAGE_SHIELD = 61,
        EFFECT_DISGUISE = 62,
        EFFECT_SANCTUARY = 63,
        EFFECT_TIMESTOP = 64,
        EFFECT_SPELL_LEVEL_ABSORPTION = 65,
        EFFECT_EFFECT_ICON = 67,
        EFFECT_RACIAL_TYPE = 68,
        EFFECT_SEEINVISIBLE = 70,
        EFFECT_ULTRAVISION = 71,
        EFFECT_TRUESEEING = 72,
        EFFECT_BLINDNESS = 73,
        EFFECT_DARKNESS = 74,
        EFFECT_MISS_CHANCE = 75,
        EFFECT_CONCEALMENT = 76,
        EFFECT_APPEAR = 81,
        EFFECT_NEGATIVE_LEVEL = 82,
        EFFECT_BONUSFEAT = 83,
        EFFECT_WOUNDING = 84,
        EFFECT_SUMMON_PARTY = 89,
        EFFECT_FORCEDRAIN = 90,
        EFFECT_TEMPORARY_PSI = 91,
        EFFECT_BEAMDEFLECTIONINCREASE = 92,
        EFFECT_BEAMDEFLECTIONDECREASE = 93,
        EFFECT_DAMAGEPSIPOINTS = 95,
        EFFECT_HEALPSIPOINTS = 96,
        EFFECT_BODYFUEL = 98,
        EFFECT_PSYCHICSTATIC = 99,
        EFFECT_GLOWBLADETHROW = 100,
        EFFECT_ASSUREDHIT = 101,
        EFFECT_PSIJUMP = 102,
        EFFECT_PSIJUMP_DELAYED = 103,
        EFFECT_ASSUREDDEFLECTION = 104,
        EFFECT_PSIRESISTED = 105,
        EFFECT_PSIFIZZLE = 106,
        EFFECT_PSISHIELD = 107,
        EFFECT_PUREGOODPOWERS = 108,
        EFFECT_PUREEVILPOWERS = 109,
        EFFECT_PSI_BODY = 110,
        EFFECT_FURY = 111,
        EFFECT_FPREGENMODIFIER = 112,
        EFFECT_VPREGENMODIFIER = 113,
        EFFECT_PSI_SIGHT = 114,
        EFFECT_FACTION_MODIFIER = 115,
        EFFECT_DESTROY_SHIELDS = 116,
        // The highest type; MAX_EFFECTS has to stay above it.
        EFFECT_ASSASSINATE = 117,
    };

    // Consecutive numbers from 0 to 5, not bits, so they cannot be combined into a mask.
    static const int EFFECT_ABILITY_STRENGTH = 0;
    static const int EFFECT_ABILITY_DEXTERITY = 1;
    static const int EFFECT_ABILITY_CONSTITUTION = 2;
    static const int EFFECT_ABILITY_INTELLIGENCE = 3;
    static const int EFFECT_ABILITY_WISDOM = 4;
    static const int EFFECT_ABILITY_CHARISMA = 5;

    // From here to DAMAGE_FLAG_BASE_DAMAGE each flag is a single bit, so kinds combine with a
    // bitwise or: piercing and fire give 2 + 256 = 258.
    static const int DAMAGE_FLAG_BLUDGEONING = 1;
    static const int DAMAGE_FLAG_PIERCING = 2;
    static const int DAMAGE_FLAG_SLASHING = 4;
    static const int DAMAGE_FLAG_UNIVERSAL = 8;
    static const int DAMAGE_FLAG_ACID = 16;
    static const int DAMAGE_FLAG_COLD = 32;
    static const int DAMAGE_FLAG_LIGHT_PATH = 64;
    static const int DAMAGE_FLAG_ELECTRICAL = 128;
    static const int DAMAGE_FLAG_FIRE = 256;
    static const int DAMAGE_FLAG_DARK_PATH = 512;
    static const int DAMAGE_FLAG_SONIC = 1024;
    static const int DAMAGE_FLAG_ION = 2048;
    static const int DAMAGE_FLAG_BEAM = 4096;
    static const int DAMAGE_FLAG_POISON = 8192;
    static const int DAMAGE_FLAG_BASE_DAMAGE = 16384;
    // Base damage plus the three weapon kinds: 16384 + 4 + 2 + 1 = 16391. A non-zero test against
    // this mask is therefore also true for the base damage bit alone; to test only for
    // bludgeoning, piercing or slashing, use the low three bits, 7.
    static const int DAMAGE_FLAG_PHYSICAL = 16391;
    // The fourteen bits from 1 to 8192, which add up to 16383. The base damage bit, 16384, is left
    // out, so this mask does not contain DAMAGE_FLAG_PHYSICAL: 16391 masked with 16383 leaves 7.
    static const int DAMAGE_FLAG_ALL = 16383;
    // Plain values rather than bits of the mask above, where 6 would read as piercing and slashing
    // together.
    static const int DAMAGE_POWER_NORMAL = 0;
    static const int DAMAGE_POWER_ENERGY = 6;

    // Numbered kinds, one per bonus, not flags: 3 is the shield bonus, not natural and armour
    // combined.
    static const int AC_DODGE = 0;
    static const int AC_NATURAL = 1;
    static const int AC_ARMOUR_BONUS = 2;
    static const int AC_SHIELD_BONUS = 3;
    static const int AC_DEFLECTION = 4;

    // The value 6 is unused, so unarmed is 7 and a loop over these kinds cannot assume they are
    // contiguous.
    static const int ATTACK_BONUS_MISC = 0;
    static const int ATTACK_BONUS_ONHAND = 1;
    static const int ATTACK_BONUS_OFFHAND = 2;
    static const int ATTACK_BONUS_CWEAPON1 = 3;
    static const int ATTACK_BONUS_CWEAPON2 = 4;
    static const int ATTACK_BONUS_CWEAPON3 = 5;
    static const int ATTACK_BONUS_UNARMED = 7;
    // Uses the same numbers as the attack bonus kinds, gap at 6 included. Keep the two sets in
    // step if a kind is added.
    static const int DAMAGE_BONUS_MISC = 0;
    static const int DAMAGE_BONUS_ONHAND = 1;
    static const int DAMAGE_BONUS_OFFHAND = 2;
    static const int DAMAGE_BONUS_CWEAPON1 = 3;
    static const int DAMAGE_BONUS_CWEAPON2 = 4;
    static const int DAMAGE_BONUS_CWEAPON3 = 5;
    static const int DAMAGE_BONUS_UNARMED = 7;

    // Zero is a kind of its own here, not an unset value, and the kinds are numbers rather than
    // bits. The shared Immune helper narrows the kind to eight bits, so values must stay below
    // 256.
    static const int IMMUNITY_TYPE_ALL = 0;
    static const int IMMUNITY_TYPE_MIND_AFFECTING = 1;
    static const int IMMUNITY_TYPE_POISON = 2;
    static const int IMMUNITY_TYPE_DISEASE = 3;
    static const int IMMUNITY_TYPE_FEAR = 4;
    static const int IMMUNITY_TYPE_MINE = 5;
    static const int IMMUNITY_TYPE_PARALYSIS = 6;
    static const int IMMUNITY_TYPE_BLINDNESS = 7;
    static const int IMMUNITY_TYPE_DEAFNESS = 8;
    static const int IMMUNITY_TYPE_SLOW = 9;
    static const int IMMUNITY_TYPE_ENTANGLE = 10;
    static const int IMMUNITY_TYPE_SILENCE = 11;
    static const int IMMUNITY_TYPE_STUN = 12;
    static const int IMMUNITY_TYPE_SLEEP = 13;
    // Jumps from 13 to 16; 14 and 15 have no name here.
    static const int IMMUNITY_TYPE_CONFUSED = 16;
    static const int IMMUNITY_TYPE_CURSED = 17;
    static const int IMMUNITY_TYPE_DAZED = 18;
    static const int IMMUNITY_TYPE_ABILITY_DECREASE = 19;
    static const int IMMUNITY_TYPE_ATTACK_DECREASE = 20;
    static const int IMMUNITY_TYPE_DAMAGE_DECREASE = 21;
    static const int IMMUNITY_TYPE_DAMAGE_IMMUNITY_DECREASE = 22;
    static const int IMMUNITY_TYPE_AC_DECREASE = 23;
    static const int IMMUNITY_TYPE_SAVING_THROW_DECREASE = 25;
    static const int IMMUNITY_TYPE_PSI_RESISTANCE_DECREASE = 26;
    // Listed out of numeric order: 24 belongs between armour class decrease (23) and saving throw
    // decrease (25). Choose a new kind by its number, not by its place in the list; 27 is the
    // other value without a name.
    static const int IMMUNITY_TYPE_MOVEMENT_SPEED_DECREASE = 24;
    static const int IMMUNITY_TYPE_KNOCKDOWN = 28;
    static const int IMMUNITY_TYPE_NEGATIVE_LEVEL = 29;
    static const int IMMUNITY_TYPE_BACKSTAB = 30;
    static const int IMMUNITY_TYPE_CRITICAL_HITS = 31;
    static const int IMMUNITY_TYPE_DEATH_MAGIC = 32;
    static const int IMMUNITY_TYPE_AUTOMECH_CONFUSED = 33;
    // One past the highest kind, 33, so it is a bound and not a kind to test for.
    static const int IMMUNITY_TYPE_MAX = 34;
    static const int MISS_CHANCE_TYPE_NORMAL = 0;

    // Construction alone does not make the handler usable, because the tables are allocated in
    // InitializeEffects.
    CQVSEffectListHandler();
    ~CQVSEffectListHandler() override;
    // Copying is disabled because the object owns its tables through raw pointers; a
    // member-by-member copy would leave two owners for the same arrays.
    CQVSEffectListHandler(const CQVSEffectListHandler&) = delete;
    CQVSEffectListHandler& operator=(const CQVSEffectListHandler&) = delete;

    // Allocates and fills both tables; called once, by the AI master.
    void InitializeEffects() override;
    // loading is 1 while the effect is restored from a saved game.
    int OnEffectApplied(CQVSObject* target, CGameEffect* effect, int loading) override;
    // A result other than DELETE_EFFECT means the effect is not released and stays with the
    // object.
    int OnEffectRemoved(CQVSObject* target, CGameEffect* effect) override;
    // 1 when the effect outlives its creature's death (the "removefxondeath"
    // rule table names it, by its script type).
    int IsEffectToIgnoreOnDeath(CGameEffect* effect);

    // Ends the time stop that an object being destroyed holds: its removal
    // handler never runs then, and the world would stay frozen.
    static void EndTimeStopOfDestroyed(CQVSObject* object);

    // The handler in a slot; null for an empty slot or a type outside the tables.
    ApplyHandler GetApplyHandler(int type) const;
    // Test the result before calling through it, since calling a null member pointer is undefined.
    // The handler also needs an object to run on, as in (handler.*pointer)(target, effect).
    RemoveHandler GetRemoveHandler(int type) const;

// Carries its own semicolon because the lists put no separator between entries, which also lets an
// empty list expand cleanly. The signature must match ApplyHandler exactly, or the method's
// address will not fit in the apply table.
#define QEL_DECLARE_APPLY(name) int name(CQVSObject* target, CGameEffect* effect, int loading);
// Must match RemoveHandler in the same way; the missing loading argument is what keeps the two
// kinds of handler from being mixed up in the tables.
#define QEL_DECLARE_REMOVE(name) int name(CQVSObject* target, CGameEffect* effect);
    // Expands in the public section, so the handlers can be called directly as well as through the
    // tables. A new family needs both of its lists expanded here before its methods exist.
    QEL_EFFECT_APPLY_HANDLERS_DAMAGE(QEL_DECLARE_APPLY)
    QEL_EFFECT_APPLY_HANDLERS_MODIFIER(QEL_DECLARE_APPLY)
    QEL_EFFECT_APPLY_HANDLERS_CONDITION(QEL_DECLARE_APPLY)
    QEL_EFFECT_APPLY_HANDLERS_ONGOING(QEL_DECLARE_APPLY)
    QEL_EFFECT_APPLY_HANDLERS_VISIBILITY(QEL_DECLARE_APPLY)
    QEL_EFFECT_APPLY_HANDLERS_STATE(QEL_DECLARE_APPLY)
    QEL_EFFECT_APPLY_HANDLERS_PSI(QEL_DECLARE_APPLY)
    QEL_EFFECT_REMOVE_HANDLERS_DAMAGE(QEL_DECLARE_REMOVE)
    QEL_EFFECT_REMOVE_HANDLERS_MODIFIER(QEL_DECLARE_REMOVE)
    QEL_EFFECT_REMOVE_HANDLERS_CONDITION(QEL_DECLARE_REMOVE)
    QEL_EFFECT_REMOVE_HANDLERS_ONGOING(QEL_DECLARE_REMOVE)
    QEL_EFFECT_REMOVE_HANDLERS_VISIBILITY(QEL_DECLARE_REMOVE)
    QEL_EFFECT_REMOVE_HANDLERS_STATE(QEL_DECLARE_REMOVE)
    QEL_EFFECT_REMOVE_HANDLERS_PSI(QEL_DECLARE_REMOVE)
#undef QEL_DECLARE_APPLY
#undef QEL_DECLARE_REMOVE

private:
    // An array of member function pointers indexed by effect type. An entry is called on this
    // object, as in (this->*m_pApplyTable[type])(target, effect, loading), after the type has been
    // checked against MAX_EFFECTS and the slot against null.
    ApplyHandler* m_pApplyTable;    // MAX_EFFECTS slots, owned
    // Indexed by the same type numbers as the apply table. A null slot here is a normal case, as a
    // type may have an apply handler and nothing to undo.
    RemoveHandler* m_pRemoveTable;  // MAX_EFFECTS slots, owned
};
