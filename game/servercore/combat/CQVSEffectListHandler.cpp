/*
 * Maps effect type numbers to member functions that apply and remove an effect on a game object,
 * and dispatches to them. A static list of rows is copied into two heap arrays indexed by type,
 * and both arrays must be built before an effect can reach its handler. Applying or removing then
 * looks up the effect's type and calls the function found, or returns DELETE_EFFECT if there is
 * none. A separate query reads a rules table to tell whether an effect is one to ignore when its
 * bearer dies; it uses neither array.
 */
#include "CQVSEffectListHandler.h"

#include "C2DA.h"
#include "CGameEffect.h"
#include "CLoopingVisualEffect.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace {

using H = CQVSEffectListHandler;

// One row of the dispatch list: an effect type with the pair of member functions that serve it.
// Rows are found by their type field and not by their position, so gaps and reordering do no harm,
// but a second row with the same type would silently replace the first when the arrays are filled.
struct Slot {
    // Used directly as an array index without a range check, so it must lie from 0 to MAX_EFFECTS
    // - 1. A row with type 0 would be stored but never found, as the lookups accept only types
    // above 0.
    int type;
    H::ApplyHandler apply;
    // Null where removal has no handler, as for type 19; OnEffectRemoved then answers
    // DELETE_EFFECT by itself.
    H::RemoveHandler remove;
};

// Types 77 and 88 share their handlers, as do 1 and 3; 85 has none.
const Slot kSlots[] = {
    {1, &H::OnApplyHasteOrSlow, &H::OnRemoveHasteOrSlow},
    {2, &H::OnApplyDamageResistance, nullptr},
    {3, &H::OnApplyHasteOrSlow, &H::OnRemoveHasteOrSlow},
    {4, &H::OnApplyResurrection, nullptr},
    {5, &H::OnApplyDisease, &H::OnRemoveDisease},
    {6, &H::OnApplySummonCreature, &H::OnRemoveSummonCreature},
    {7, &H::OnApplyRegenerate, nullptr},
    {8, &H::OnApplySetState, &H::OnRemoveSetState},
    {9, &H::OnApplySetStateInternal, &H::OnRemoveSetStateInternal},
    {10, &H::OnApplyAttackIncrease, &H::OnRemoveAttackIncrease},
    {11, &H::OnApplyAttackDecrease, &H::OnRemoveAttackDecrease},
    {12, &H::OnApplyDamageReduction, nullptr},
    {13, &H::OnApplyDamageIncrease, &H::OnRemoveDamageIncrease},
    {14, &H::OnApplyDamageDecrease, &H::OnRemoveDamageDecrease},
    {15, &H::OnApplyTemporaryHitpoints, &H::OnRemoveTemporaryHitpoints},
    {16, &H::OnApplyDamageImmunityIncrease, &H::OnRemoveDamageImmunityIncrease},
    {17, &H::OnApplyDamageImmunityDecrease, &H::OnRemoveDamageImmunityDecrease},
    {18, &H::OnApplyEntangled, &H::OnRemoveEntangled},
    {19, &H::OnApplyDeath, nullptr},
    {20, &H::OnApplyKnockdown, &H::OnRemoveKnockdown},
    {21, &H::OnApplyDeaf, nullptr},
    {22, &H::OnApplyEffectImmunity, &H::OnRemoveEffectImmunity},
    {23, &H::OnApplySetAIState, &H::OnRemoveSetAIState},
    {24, &H::OnApplyEnemyAttackBonus, &H::OnRemoveEnemyAttackBonus},
    {25, &H::OnApplyArcaneSpellFailure, &H::OnRemoveArcaneSpellFailure},
    {26, &H::OnApplySavingThrowIncrease, &H::OnRemoveSavingThrowIncrease},
    {27, &H::OnApplySavingThrowDecrease, &H::OnRemoveSavingThrowDecrease},
    {28, &H::OnApplyMovementSpeedIncrease, &H::OnRemoveMovementSpeedIncrease},
    {29, &H::OnApplyMovementSpeedDecrease, &H::OnRemoveMovementSpeedDecrease},
    {30, &H::OnApplyVisualEffect, &H::OnRemoveVisualEffect},
    {31, &H::OnApplyAreaOfEffect, &H::OnRemoveAreaOfEffect},
    {32, &H::OnApplyBeam, &H::OnRemoveBeam},
    {33, &H::OnApplyPsiResistanceIncrease, &H::OnRemovePsiResistanceIncrease},
    {34, &H::OnApplyPsiResistanceDecrease, &H::OnRemovePsiResistanceDecrease},
    {35, &H::OnApplyPoison, &H::OnRemovePoison},
    {36, &H::OnApplyAbilityIncrease, &H::OnRemoveAbilityIncrease},
    {37, &H::OnApplyAbilityDecrease, &H::OnRemoveAbilityDecrease},
    {38, &H::OnApplyDamage, nullptr},
    {39, &H::OnApplyHeal, nullptr},
    {40, &H::OnApplyLink, nullptr},
    {41, &H::OnApplyHasteInternal, &H::OnRemoveHasteInternal},
    {42, &H::OnApplySlowInternal, &H::OnRemoveSlowInternal},
    {43, &H::OnApplyAutomechStun, &H::OnRemoveAutomechStun},
    {44, &H::OnApplyModifyNumAttacks, &H::OnRemoveModifyNumAttacks},
    {45, &H::OnApplyCurse, &H::OnRemoveCurse},
    {46, &H::OnApplySilence, &H::OnRemoveSilence},
    {47, &H::OnApplyInvisibility, &H::OnRemoveInvisibility},
    {48, &H::OnApplyACIncrease, &H::OnRemoveACIncrease},
    {49, &H::OnApplyACDecrease, &H::OnRemoveACDecrease},
    {50, &H::OnApplySpellImmunity, &H::OnRemoveSpellImmunity},
    {51, &H::OnApplyDispelAllMagic, nullptr},
    {52, &H::OnApplyDispelBestMagic, nullptr},
    {53, &H::OnApplyTaunt, &H::OnRemoveTaunt},
    {54, &H::OnApplyLight, &H::OnRemoveLight},
    {55, &H::OnApplySkillIncrease, &H::OnRemoveSkillIncrease},
    {56, &H::OnApplySkillDecrease, &H::OnRemoveSkillDecrease},
    {57, &H::OnApplyHitPointChangeWhenDying, &H::OnRemoveHitPointChangeWhenDying},
    {58, &H::OnApplySpecialWalkAnimation, &H::OnRemoveSpecialWalkAnimation},
    {59, &H::OnApplyLimitMovementSpeed, &H::OnRemoveLimitMovementSpeed},
    {60, &H::OnApplyPsiPush, &H::OnRemovePsiPush},
    {61, &H::OnApplyDamageShield, &H::OnRemoveDamageShield},
    {62, &H::OnApplyDisguise, &H::OnRemoveDisguise},
    {63, &H::OnApplySanctuary, &H::OnRemoveSanctuary},
    {64, &H::OnApplyTimestop, &H::OnRemoveTimestop},
    {65, &H::OnApplySpellLevelAbsorption, &H::OnRemoveSpellLevelAbsorption},
    {66, &H::OnApplyWhirlWind, &H::OnRemoveWhirlWind},
    {67, &H::OnApplyEffectIcon, &H::OnRemoveEffectIcon},
    {68, &H::OnApplyRacialType, &H::OnRemoveRacialType},
    {69, &H::OnApplyVision, &H::OnRemoveVision},
    {70, &H::OnApplySeeInvisible, &H::OnRemoveSeeInvisible},
    {71, &H::OnApplyUltraVision, &H::OnRemoveUltraVision},
    {72, &H::OnApplyTrueSeeing, &H::OnRemoveTrueSeeing},
    {73, &H::OnApplyBlindness, &H::OnRemoveBlindness},
    {74, &H::OnApplyDarkness, &H::OnRemoveDarkness},
    {75, &H::OnApplyMissChance, &H::OnRemoveMissChance},
    {76, &H::OnApplyConcealment, &H::OnRemoveConcealment},
    {77, &H::OnApplyTurnResistance, &H::OnRemoveTurnResistance},
    {78, &H::OnApplyBonusSpellOfLevel, &H::OnRemoveBonusSpellOfLevel},
    {79, &H::OnApplyDisappearAppear, &H::OnRemoveDisappearAppear},
    {80, &H::OnApplyDisappear, nullptr},
    {81, &H::OnApplyAppear, nullptr},
    {82, &H::OnApplyNegativeLevel, &H::OnRemoveNegativeLevel},
    {83, &H::OnApplyBonusFeat, &H::OnRemoveBonusFeat},
    {84, &H::OnApplyWounding, &H::OnRemoveWounding},
    {86, &H::OnApplyVampiricRegeneration, nullptr},
    {87, &H::OnApplyDisarm, &H::OnRemoveDisarm},
    {88, &H::OnApplyTurnResistance, &H::OnRemoveTurnResistance},
    {89, &H::OnApplySummonParty, &H::OnRemoveSummonParty},
    {90, &H::OnApplyPsiDrain, nullptr},
    {91, &H::OnApplyTemporaryPsi, &H::OnRemoveTemporaryPsi},
    {92, &H::OnApplyBeamDeflectionIncrease, &H::OnRemoveBeamDeflectionIncrease},
    {93, &H::OnApplyBeamDeflectionDecrease, &H::OnRemoveBeamDeflectionDecrease},
    {94, &H::OnApplyHorrified, &H::OnRemoveHorrified},
    {95, &H::OnApplyDamagePsiPoints, nullptr},
    {96, &H::OnApplyHealPsiPoints, nullptr},
    {97, &H::OnApplyChoke, &H::OnRemoveChoke},
    {98, &H::OnApplyBodyFuel, &H::OnRemoveBodyFuel},
    {99, &H::OnApplyPsychicStatic, &H::OnRemovePsychicStatic},
    {100, &H::OnApplyGlowbladeThrow, &H::OnRemoveGlowbladeThrow},
    {101, &H::OnApplyAssuredHit, &H::OnRemoveAssuredHit},
    {102, &H::OnApplyPsiJump, &H::OnRemovePsiJump},
    {103, &H::OnApplyPsiJumpDelayed, &H::OnRemovePsiJumpDelayed},
    {104, &H::OnApplyAssuredDeflection, &H::OnRemoveAssuredDeflection},
    {105, &H::OnApplyPsiResisted, nullptr},
    {106, &H::OnApplyPsiFizzle, nullptr},
    {107, &H::OnApplyPsiShield, &H::OnRemovePsiShield},
    {108, &H::OnApplyPureGoodPowers, &H::OnRemovePureGoodPowers},
    {109, &H::OnApplyPureEvilPowers, &H::OnRemovePureEvilPowers},
    {110, &H::OnApplyPsiBody, &H::OnRemovePsiBody},
    {111, &H::OnApplyFury, &H::OnRemoveFury},
    {112, &H::OnApplyFPRegenModifier, &H::OnRemoveFPRegenModifier},
    {113, &H::OnApplyVPRegenModifier, &H::OnRemoveVPRegenModifier},
    {114, &H::OnApplyPsiSight, &H::OnRemovePsiSight},
    {115, &H::OnApplyFactionModifier, &H::OnRemoveFactionModifier},
    {116, &H::OnApplyDestroyShields, nullptr},
    {117, &H::OnApplyAssassinate, nullptr},
};

// The script type of a beam, and the visual-effect type whose visual may be one.
const int kScriptTypeBeam = 21;
// This number and the one above belong to different numberings. 30 is compared with m_nType, the
// index used in kSlots, while 21 is compared with values from the rules table. In kSlots 21 is the
// deaf effect and the beam is 32, so the two must not be swapped or compared with each other.
const uint16_t kTypeVisualEffect = 30;

}  // namespace

// Storage for the class constants that are taken by reference.
const int CQVSEffectListHandler::DELETE_EFFECT;
// These definitions carry no values because the initialisers stand in the class. Before C++17 a
// static const member that is bound to a reference, for instance as an argument of std::min, needs
// such a definition or the program fails to link; a constant added to the class needs its own line
// here for the same reason.
const int CQVSEffectListHandler::MAX_EFFECTS;
const int CQVSEffectListHandler::EFFECT_ABILITY_STRENGTH;
const int CQVSEffectListHandler::EFFECT_ABILITY_DEXTERITY;
const int CQVSEffectListHandler::EFFECT_ABILITY_CONSTITUTION;
const int CQVSEffectListHandler::EFFECT_ABILITY_INTELLIGENCE;
const int CQVSEffectListHandler::EFFECT_ABILITY_WISDOM;
const int CQVSEffectListHandler::EFFECT_ABILITY_CHARISMA;
const int CQVSEffectListHandler::DAMAGE_FLAG_BLUDGEONING;
const int CQVSEffectListHandler::DAMAGE_FLAG_PIERCING;
const int CQVSEffectListHandler::DAMAGE_FLAG_SLASHING;
const int CQVSEffectListHandler::DAMAGE_FLAG_UNIVERSAL;
const int CQVSEffectListHandler::DAMAGE_FLAG_ACID;
const int CQVSEffectListHandler::DAMAGE_FLAG_COLD;
const int CQVSEffectListHandler::DAMAGE_FLAG_LIGHT_PATH;
const int CQVSEffectListHandler::DAMAGE_FLAG_ELECTRICAL;
const int CQVSEffectListHandler::DAMAGE_FLAG_FIRE;
const int CQVSEffectListHandler::DAMAGE_FLAG_DARK_PATH;
const int CQVSEffectListHandler::DAMAGE_FLAG_SONIC;
const int CQVSEffectListHandler::DAMAGE_FLAG_ION;
const int CQVSEffectListHandler::DAMAGE_FLAG_BEAM;
const int CQVSEffectListHandler::DAMAGE_FLAG_POISON;
const int CQVSEffectListHandler::DAMAGE_FLAG_BASE_DAMAGE;
const int CQVSEffectListHandler::DAMAGE_FLAG_PHYSICAL;
const int CQVSEffectListHandler::DAMAGE_FLAG_ALL;
const int CQVSEffectListHandler::DAMAGE_POWER_NORMAL;
const int CQVSEffectListHandler::DAMAGE_POWER_ENERGY;
const int CQVSEffectListHandler::AC_DODGE;
const int CQVSEffectListHandler::AC_NATURAL;
const int CQVSEffectListHandler::AC_ARMOUR_BONUS;
const int CQVSEffectListHandler::AC_SHIELD_BONUS;
const int CQVSEffectListHandler::AC_DEFLECTION;
const int CQVSEffectListHandler::ATTACK_BONUS_MISC;
const int CQVSEffectListHandler::ATTACK_BONUS_ONHAND;
const int CQVSEffectListHandler::ATTACK_BONUS_OFFHAND;
const int CQVSEffectListHandler::ATTACK_BONUS_CWEAPON1;
const int CQVSEffectListHandler::ATTACK_BONUS_CWEAPON2;
const int CQVSEffectListHandler::ATTACK_BONUS_CWEAPON3;
const int CQVSEffectListHandler::ATTACK_BONUS_UNARMED;
const int CQVSEffectListHandler::DAMAGE_BONUS_MISC;
const int CQVSEffectListHandler::DAMAGE_BONUS_ONHAND;
const int CQVSEffectListHandler::DAMAGE_BONUS_OFFHAND;
const int CQVSEffectListHandler::DAMAGE_BONUS_CWEAPON1;
const int CQVSEffectListHandler::DAMAGE_BONUS_CWEAPON2;
const int CQVSEffectListHandler::DAMAGE_BONUS_CWEAPON3;
const int CQVSEffectListHandler::DAMAGE_BONUS_UNARMED;
const int CQVSEffectListHandler::IMMUNITY_TYPE_ALL;
const int CQVSEffectListHandler::IMMUNITY_TYPE_MIND_AFFECTING;
const int CQVSEffectListHandler::IMMUNITY_TYPE_POISON;
const int CQVSEffectListHandler::IMMUNITY_TYPE_DISEASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_FEAR;
const int CQVSEffectListHandler::IMMUNITY_TYPE_MINE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_PARALYSIS;
const int CQVSEffectListHandler::IMMUNITY_TYPE_BLINDNESS;
const int CQVSEffectListHandler::IMMUNITY_TYPE_DEAFNESS;
const int CQVSEffectListHandler::IMMUNITY_TYPE_SLOW;
const int CQVSEffectListHandler::IMMUNITY_TYPE_ENTANGLE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_SILENCE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_STUN;
const int CQVSEffectListHandler::IMMUNITY_TYPE_SLEEP;
const int CQVSEffectListHandler::IMMUNITY_TYPE_CONFUSED;
const int CQVSEffectListHandler::IMMUNITY_TYPE_CURSED;
const int CQVSEffectListHandler::IMMUNITY_TYPE_DAZED;
const int CQVSEffectListHandler::IMMUNITY_TYPE_ABILITY_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_ATTACK_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_DAMAGE_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_DAMAGE_IMMUNITY_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_AC_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_SAVING_THROW_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_PSI_RESISTANCE_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_MOVEMENT_SPEED_DECREASE;
const int CQVSEffectListHandler::IMMUNITY_TYPE_KNOCKDOWN;
const int CQVSEffectListHandler::IMMUNITY_TYPE_NEGATIVE_LEVEL;
const int CQVSEffectListHandler::IMMUNITY_TYPE_BACKSTAB;
const int CQVSEffectListHandler::IMMUNITY_TYPE_CRITICAL_HITS;
const int CQVSEffectListHandler::IMMUNITY_TYPE_DEATH_MAGIC;
const int CQVSEffectListHandler::IMMUNITY_TYPE_AUTOMECH_CONFUSED;
const int CQVSEffectListHandler::IMMUNITY_TYPE_MAX;
const int CQVSEffectListHandler::MISS_CHANCE_TYPE_NORMAL;

// Leaves both arrays null. Until InitializeEffects has run, the getters return null for any type,
// so every effect handed to this object gets DELETE_EFFECT and no handler is called.
CQVSEffectListHandler::CQVSEffectListHandler()
    : m_pApplyTable(nullptr), m_pRemoveTable(nullptr) {}

// Both arrays belong to this object. Deleting a null pointer does nothing, so an object that was
// never initialised needs no special case.
CQVSEffectListHandler::~CQVSEffectListHandler() {
    delete[] m_pApplyTable;
    delete[] m_pRemoveTable;
}

// Builds both arrays from kSlots. It may be called again: the old arrays are freed first and the
// new ones are filled from the same rows, which gives the same result.
void CQVSEffectListHandler::InitializeEffects() {
    delete[] m_pApplyTable;
    delete[] m_pRemoveTable;
    // The trailing parentheses set every element to null. Without them, indexes that have no row,
    // such as 0 and 85, would hold garbage, and the null tests in the dispatchers would let a wild
    // call through.
    m_pApplyTable = new ApplyHandler[MAX_EFFECTS]();
    m_pRemoveTable = new RemoveHandler[MAX_EFFECTS]();
    // MAX_EFFECTS must stay above the highest type listed, now 117, because these writes are not
    // checked. A new effect type therefore needs a row in kSlots and, if it is higher, a larger
    // MAX_EFFECTS.
    for (const Slot& slot : kSlots) {
        m_pApplyTable[slot.type] = slot.apply;
        m_pRemoveTable[slot.type] = slot.remove;
    }
}

// Returns null in three cases: the arrays are not built, the type is out of range (0 and negative
// numbers included), or the type has no handler. For example, 117 gives OnApplyAssassinate, while
// 85 is in range but gives null.
CQVSEffectListHandler::ApplyHandler CQVSEffectListHandler::GetApplyHandler(int type) const {
    return m_pApplyTable != nullptr && type > 0 && type < MAX_EFFECTS ? m_pApplyTable[type] : nullptr;
}

// Follows the same rules as GetApplyHandler, but null is more common here: type 2 has an apply
// handler and yet gives null, since its row has no remove function.
CQVSEffectListHandler::RemoveHandler CQVSEffectListHandler::GetRemoveHandler(int type) const {
    return m_pRemoveTable != nullptr && type > 0 && type < MAX_EFFECTS ? m_pRemoveTable[type] : nullptr;
}

// Picks the handler by the effect's type and returns that handler's result unchanged. The target
// and the loading flag are passed on without a check, so dealing with a null target is up to the
// handler.
int CQVSEffectListHandler::OnEffectApplied(CQVSObject* target, CGameEffect* effect, int loading) {
    ApplyHandler handler = effect != nullptr ? GetApplyHandler(effect->m_nType) : nullptr;
    if (handler == nullptr) {
        // A null effect and a type without a handler end here alike, so the caller cannot tell
        // them apart from the result.
        return DELETE_EFFECT;
    }
    return (this->*handler)(target, effect, loading);
}

// The counterpart of OnEffectApplied for removal. An effect of type 38, whose row has no remove
// function, gets DELETE_EFFECT without any call.
int CQVSEffectListHandler::OnEffectRemoved(CQVSObject* target, CGameEffect* effect) {
    RemoveHandler handler = effect != nullptr ? GetRemoveHandler(effect->m_nType) : nullptr;
    if (handler == nullptr) {
        return DELETE_EFFECT;
    }
    return (this->*handler)(target, effect);
}

// Returns 1 if the effect's script type appears in the EffectType column of the rules table, or if
// it is a visual effect showing a beam and the table lists beams; otherwise 0. The table is
// scanned from the top on each call and the first match ends the search.
int CQVSEffectListHandler::IsEffectToIgnoreOnDeath(CGameEffect* effect) {
    // Each pointer on the way to the table is tested, so a call made before the rules or their
    // arrays exist leads to the 0 below instead of a crash.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pRemoveFXOnDeathTable
                      : nullptr;
    if (effect == nullptr || table == nullptr) {
        return 0;
    }
    // The table holds script type numbers, which differ from m_nType, so the effect is translated
    // once before the scan.
    int scriptType = effect->GetEffectTypeScriptConstant();
    CQelString column("EffectType");
    for (int row = 0; row < table->GetNumRows(); ++row) {
        int value = 0;
        // A row without a readable integer is skipped. Otherwise the initial 0 could be compared
        // and match an effect whose script type is 0.
        if (!table->GetINTEntry(row, column, &value)) {
            continue;
        }
        if (value == scriptType) {
            return 1;
        }
        // A beam can also be carried by a visual effect, whose own script type need not be 21.
        // With a row of 21 in the table, an effect of type 30 matches if its integer 0, taken as a
        // 16-bit visual number, names a beam. Without such a row this test never succeeds, so the
        // table still decides whether beams count.
        if (value == kScriptTypeBeam && effect->m_nType == kTypeVisualEffect &&
            CLoopingVisualEffect::GetIsBeam(static_cast<uint16_t>(effect->GetInteger(0)))) {
            return 1;
        }
    }
    return 0;
}
