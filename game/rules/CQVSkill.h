#pragma once
#include <cstdint>

#include "CQelString.h"

// One row of the skill table, indexed by skill id = row.
class CQVSkill {
public:
    static const uint8_t FLAG_HOSTILE = 0x01;
    static const uint8_t FLAG_UNTRAINED = 0x02;
    static const uint8_t FLAG_ARMOR_CHECK_PENALTY = 0x04;
    static const uint8_t FLAG_ALL_CLASSES_CAN_USE = 0x08;
    static const uint8_t FLAG_NPC_CAN_USE = 0x10;
    static const uint8_t FLAG_AUTOMECH_CAN_USE = 0x20;

    CQVSkill();

    CQelString GetNameText() const;
    CQelString GetDescriptionText() const;

    int32_t m_nNameStrref;
    int32_t m_nDescriptionStrref;
    int32_t m_nCategory;
    int32_t m_nMaxCR;
    CQelString m_sIcon;
    // 0 strength, 1 dexterity, 2 constitution, 3 intelligence, 4 wisdom, 5 charisma.
    int32_t m_nKeyAbility;
    uint8_t m_nFlags;
};
