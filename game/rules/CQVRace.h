#pragma once
#include <cstdint>

#include "CQelString.h"

// One row of the racial-type table, indexed by race id = row.
class CQVRace {
public:
    CQVRace();
    ~CQVRace();
    CQVRace(const CQVRace&) = delete;
    CQVRace& operator=(const CQVRace&) = delete;

    // Replaces the first-level feat list with one entry per row of the named
    // table: its "FeatIndex" cell, 0 when unreadable. A table that cannot be
    // loaded leaves the list empty.
    void LoadFeatsTable(const CQelString& tableName);
    int IsFirstLevelGrantedFeat(uint16_t feat) const;
    CQelString GetNameText() const;
    CQelString GetConverNameText() const;
    CQelString GetConverNameLowerText() const;

    int32_t m_nNameStrref;
    int32_t m_nConverNameStrref;
    int32_t m_nConverNameLowerStrref;
    int32_t m_nNamePluralStrref;
    int32_t m_nDescriptionStrref;
    int32_t m_nBiographyStrref;
    // Strength, dexterity, intelligence, charisma, wisdom, constitution.
    int8_t m_nSTRAdjust;
    int8_t m_nDEXAdjust;
    int8_t m_nINTAdjust;
    int8_t m_nCHAAdjust;
    int8_t m_nWISAdjust;
    int8_t m_nCONAdjust;
    uint8_t m_nEndurance;
    // Class id, 255 = none.
    uint8_t m_nFavoredClass;
    int32_t m_bIsPlayerRace;
    uint16_t* m_pFeats;
    uint16_t m_nNumFeats;
    int32_t m_nAge;
    uint16_t m_nAppearance;
};
