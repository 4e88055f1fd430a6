#pragma once
// One attack, cast or timed animation of a combat round as the client plays
// it; the fire-and-forget queue carries it to the creature that plays it.
#include <cstdint>

#include "Vector.h"

class CQVCCombatAttackData {
public:
    // Kinds.
    static constexpr uint8_t kAttack = 1;
    static constexpr uint8_t kCast = 4;
    static constexpr uint8_t kLeadIn = 5;  // a lead-in with its follow-up animation
    static constexpr uint8_t kTimed = 6;

    CQVCCombatAttackData() = default;
    // Every field; of the next record only whether there is one: the
    // chain belongs to the queue entry that carries it and goes with it.
    void Copy(const CQVCCombatAttackData& other) {
        *this = other;
        m_bHasNext = other.m_pNextAttack != nullptr || other.m_bHasNext ? 1 : 0;
        m_pNextAttack = nullptr;
    }
    // Frees the record and the records chained after it.
    static void DeleteChain(CQVCCombatAttackData* data) {
        while (data != nullptr) {
            CQVCCombatAttackData* next = data->m_pNextAttack;
            delete data;
            data = next;
        }
    }
    // A power use: the kind of its target (1 object, 2 point), the point,
    // the power and the projectile's flight time (ms).
    uint8_t m_nTargetKind = 0;
    Vector m_vTargetPosition;
    uint32_t m_nPowerId = 0;
    uint32_t m_nProjectileTime = 0;

    uint8_t m_nKind = 0;
    uint8_t m_nSpare = 0;
    uint64_t m_oidAttacker = 0x7F000000;
    uint16_t m_nAnimationLength = 0;  // ms
    int16_t m_nTotalDamage = 0;
    uint8_t m_nAttackResult = 0;
    uint32_t m_nSpare2 = 0;
    uint64_t m_oidTarget = 0x7F000000;
    uint16_t m_nReactionLength = 0;     // lead-in: extra length of the follow-up
    uint16_t m_nReactionAnimation = 0;  // lead-in: the follow-up animation
    uint16_t m_nReactionAnimationLength = 0;
    uint16_t m_nAttackType = 0;
    int32_t m_bRanged = 0;
    int32_t m_bKillingBlow = 0;
    uint8_t m_nWeaponAttackType = 0;
    float m_fCastValue1 = 0.0f;
    float m_fCastValue2 = 0.0f;
    int32_t m_nCastValue3 = 0;
    int32_t m_nCastValue4 = -1;
    uint32_t m_nValue = 0;
    // The next record of the same attack chain. A queue entry that owns the
    // first record of a chain owns the whole chain.
    CQVCCombatAttackData* m_pNextAttack = nullptr;
    float m_fSpeed = 0.0f;
    // A copy's record had a next record.
    int32_t m_bHasNext = 0;
};
