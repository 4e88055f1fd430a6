#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

// One row of the feat table, indexed by feat id = row. Filled by the rules
// object while it is built; read-only afterwards.
class CQVFeat {
public:
    static const uint8_t FLAG_GAIN_MULTIPLE = 0x01;
    static const uint8_t FLAG_ALL_CLASSES_CAN_USE = 0x02;
    static const uint8_t FLAG_TARGET_SELF = 0x04;
    static const uint8_t FLAG_HOSTILE = 0x08;
    static const uint8_t FLAG_VALID = 0x10;
    static const uint16_t NO_FEAT = 0xFFFF;

    CQVFeat();

    int IsValid() const { return (m_nFlags & FLAG_VALID) != 0; }
    CQelString GetNameText() const;
    CQelString GetDescriptionText() const;

    int32_t m_nSuccessor;
    int32_t m_nSpellId;
    int32_t m_nNameStrref;
    int32_t m_nDescriptionStrref;
    int32_t m_nCategory;
    int32_t m_nMaxCR;
    CResRef m_cIcon;
    uint8_t m_nFlags;
    uint8_t m_nMinAttackBonus;
    uint8_t m_nMinCharLevel;
    uint8_t m_nMinSTR;
    uint8_t m_nMinDEX;
    uint8_t m_nMinINT;
    uint8_t m_nMinWIS;
    uint8_t m_nMinSpellLevel;
    uint8_t m_nUsesPerDay;
    // 255 = none.
    uint8_t m_nMasterFeat;
    uint16_t m_nRequiredFeats[2];
    uint16_t m_nOrRequiredFeats[5];
    uint16_t m_nRequiredSkill;
    // Character level at which each companion gains the feat (0 = never), in
    // the order of the feat table's companion columns.
    uint8_t m_nCompanionGrantLevel[7];
};
