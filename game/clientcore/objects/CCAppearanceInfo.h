#pragma once
#include <cstdint>

// The appearance description of a client creature: a plain value record,
// copied whole. The object stream and the character-generation screens fill
// a copy of a creature's current one, change fields and hand it back to the
// creature.
struct CCAppearanceInfo {
    // Armour model letter: 0 gives 'A', 1 to 14 'A' to 'N', more 'N'.
    uint8_t m_nBodyVariation = 0;
    // Armour texture number; 0 counts as 1.
    uint8_t m_nTextureVariation = 1;
    uint16_t m_nArmorPart[6] = {0, 0, 0, 0, 0, 0};
    uint64_t m_oidHeadItem = 0x7F000000;
    int32_t m_bArmorWorn = 0;
    // "Appearance" row.
    uint16_t m_nAppearanceType = 0xFFFF;
    uint8_t m_nHead = 0xFF;
    // "GENDER" row.
    uint8_t m_nGender = 0xFF;
    uint8_t m_nPhenotype = 0xFF;
    uint8_t m_nSkinColor = 0;
    uint8_t m_nHairColor = 0;
    uint8_t m_nTattoo1Color = 0;
    uint8_t m_nTattoo2Color = 0;
    uint8_t m_nTail = 0;
    uint8_t m_nWings = 0;
    float m_fPersonalSpace = 0.6f;
    float m_fHeight = 0.5f;
    int16_t m_nAlignment = 50;
    int32_t m_bUseBackupHead = 0;
    // An explicit "Heads" row; 0xFF for none.
    uint8_t m_nDuplicatingHead = 0xFF;
    int32_t m_nGroundTilt = 0;
};
