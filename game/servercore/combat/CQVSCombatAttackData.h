#pragma once
#include <cstdint>
#include <vector>

#include "CQelString.h"

class CGameEffect;
class CQVCCMessageData;
class CResGFF;
class CScriptEvent;
struct CResStruct;

// The critical threat of an attack: the lowest threatening roll, whether
// the roll threatened, the confirmation roll, whether it confirmed, a spare
// value and the multiplier.
struct CQVSCombatSubAttackThreat {
    int32_t m_nThreatRange = 0;
    int32_t m_bThreat = 0;
    int32_t m_nConfirmRoll = 0;
    int32_t m_bConfirmed = 0;
    int32_t m_nSpare = 0;
    int32_t m_nMultiplier = 0;
    void Clear() { *this = CQVSCombatSubAttackThreat(); }
};

// The values the combat feedback shows of one attack: the attack roll and
// its modifiers, the defence, the damage terms, the last saving throw
// against the attack's effects and the deflection roll.
struct CQVSCombatBreakdown {
    static const int kAttackValues = 31;
    static const int kDefenceValues = 9;
    static const int kDamageValues = 16;
    static const int kEffectValues = 9;
    static const int kDeflectValues = 17;
    // Index of the damage term that clearing sets to kDamageMarker.
    static const int kDamageMarkerIndex = 14;
    static const int32_t kDamageMarker = 258;
    // Index of the saving-throw result, 255 for none.
    static const int kEffectResultIndex = 8;

    int32_t m_nAttack[kAttackValues] = {};
    int32_t m_nDefence[kDefenceValues] = {};
    int32_t m_nDamage[kDamageValues] = {};
    int32_t m_nEffect[kEffectValues] = {};
    int32_t m_nDeflect[kDeflectValues] = {};
    CQVSCombatSubAttackThreat m_cThreat;
    int32_t m_bEffectImmune = 0;
    int32_t m_bEffectRecordPresent = 0;
    // The values a cleared record holds.
    void Clear();
};

// One timed hit or shot of an attack, landing m_nTime ms into the attack
// animation.
struct CQVSCombatSubAttack {
    static const int kNumDamageValues = 15;  // the 14 damage types, then the base damage

    int32_t m_nIndex = 0;
    uint8_t m_nAttackResult = 0;
    uint16_t m_nAttackType = 0;
    uint8_t m_nWeaponAttackType = 0;
    uint32_t m_nTime = 0;
    int32_t m_bAttackShot = 0;
    int32_t m_bHit = 0;
    int32_t m_bRanged = 0;
    int32_t m_nReaxnDelay = 0;
    float m_fRangedTarget[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_nHand = 0;
    int16_t m_nDamage[kNumDamageValues] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CQVSCombatBreakdown m_cBreakdown;
};

// The record in which one attack of a combat round is resolved: target,
// roll and result, damage by type, what to deliver when it lands, the
// breakdown the feedback shows, and the timed hits it is split into. The
// round owns five, reused round after round.
class CQVSCombatAttackData {
public:
    static const int kNumDamageTypes = 14;
    static const int kBaseDamageIndex = 14;
    static const uint32_t kDamageStructId = 56046;

    CQVSCombatAttackData();
    ~CQVSCombatAttackData();
    CQVSCombatAttackData(const CQVSCombatAttackData&) = delete;
    CQVSCombatAttackData& operator=(const CQVSCombatAttackData&) = delete;

    // Every value back to its cleared state; the on-hit effects are deleted
    // and the lists emptied.
    void ClearAttackData();

    // The value of the first type whose bit is set, in the order the game
    // tests damage types; 0 when none of the 14 bits is set.
    int16_t GetDamage(uint16_t flags) const;
    // The type's value := max(value, 0). A flag of 0 is ignored.
    void SetDamage(uint16_t flag, int32_t value);
    // Adds to the type's value; a positive value never drops below 1. With
    // alsoBase the base damage takes the value as well.
    void AddDamage(uint16_t flag, int32_t value, int alsoBase);
    // The base damage accumulates once set.
    void SetBaseDamage(int32_t value);
    int16_t GetBaseDamage() const { return m_nDamage[kBaseDamageIndex]; }
    // The sum of the type values that are 0 or more; the base damage is not
    // counted and the argument is not read.
    int32_t GetTotalDamage(uint16_t flag) const;
    // The index of a damage flag: its base-2 logarithm rounded, so a flag of
    // several bits maps to the rounded logarithm of its value. The base
    // damage index for a flag beyond the 14 types; -1 for 0.
    static int DamageIndex(uint16_t flag);

    // Splitting into timed hits and pulling them back.
    void ResolveAttackToMeleeSubAttack(int32_t index, uint32_t time);
    void ResolveAttackToRangedSubAttack(int32_t index, uint32_t time, int isAttack, int hit, int hand);
    int GetSubAttackCount() const { return static_cast<int>(m_lstSubAttacks.size()); }
    // A copy of the first hit; an empty one when there is none.
    CQVSCombatSubAttack GetTopSubAttack() const;
    void RemoveTopSubAttack();
    void ResolveSubAttackToAttack(const CQVSCombatSubAttack& sub);
    void ResolveTopSubAttackToAttack();
    // True once the top hit's time has passed: its time is below the
    // animation length less the pause still to run (at most the length).
    bool IsSubAttackReady(int32_t remaining) const;

    // Feedback to send when the attack lands; the record owns it.
    void AddFeedback(CQVCCMessageData* data);

    int SaveData(CResGFF* gff, CResStruct* s);
    // 1 when read. Missing fields read as 0; at most 15 damage values.
    int LoadData(CResGFF* gff, CResStruct* s);

    uint8_t m_nAttackGroup;
    int32_t m_bIsAttackShot;
    uint16_t m_nAnimationLength;  // ms
    uint64_t m_oidReactObject;
    uint16_t m_nReaxnDelay;  // ms
    uint16_t m_nReaxnAnimation;
    uint16_t m_nReaxnAnimLength;  // ms
    uint32_t m_nMissedBy;
    // The 14 damage types by index, then the base damage; -1 for none.
    int16_t m_nDamage[CQVSCombatSubAttack::kNumDamageValues];
    uint8_t m_nWeaponAttackType;  // 1 to 8: which hand or natural weapon
    uint8_t m_nAttackMode;
    uint8_t m_nConcealment;
    int32_t m_bRangedAttack;
    int32_t m_bSneakAttack;
    int32_t m_bKillingBlow;
    int32_t m_bCoupDeGrace;
    int32_t m_bCriticalThreat;
    int32_t m_bAttackDeflected;
    uint8_t m_nAttackResult;
    uint16_t m_nAttackType;  // the feat of a special attack
    float m_fRangedTarget[3];
    uint64_t m_oidAmmoItem;
    CQelString m_sAttackDebugText;
    CQelString m_sDamageDebugText;
    std::vector<CGameEffect*> m_lstOnHitEffects;        // owned
    std::vector<CScriptEvent*> m_lstOnHitScriptEvents;  // owned
    std::vector<CQVCCMessageData*> m_lstFeedback;       // owned
    // First due first.
    std::vector<CQVSCombatSubAttack> m_lstSubAttacks;
    int32_t m_bForcedAnimation;
    int32_t m_nForcedAnimation;
    CQVSCombatBreakdown m_cBreakdown;

private:
    void FillSubAttack(CQVSCombatSubAttack& sub) const;
    void DeleteOwned();
};
