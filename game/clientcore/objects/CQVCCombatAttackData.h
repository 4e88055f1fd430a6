#pragma once
// One attack, cast or timed animation of a combat round as the client plays
// it; the fire-and-forget queue carries it to the creature that plays it.
#include <cstdint>

class CQVCCombatAttackData {
public:
    // Kinds.
    static constexpr uint8_t kAttack = 1;
    static constexpr uint8_t kCast = 4;
    static constexpr uint8_t kLeadIn = 5;  // a lead-in with its follow-up animation
    static constexpr uint8_t kTimed = 6;

    CQVCCombatAttackData() = default;
    // Every field, the next pointer included.
    void Copy(const CQVCCombatAttackData& other) { *this = other; }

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
    CQVCCombatAttackData* m_pNextAttack = nullptr;  // not owned
    float m_fSpeed = 0.0f;
};
