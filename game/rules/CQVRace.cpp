/*
 * Holds a race's adjustments, string references and the feats it grants, which are read from a
 * table named by the caller. LoadFeatsTable builds the array that IsFirstLevelGrantedFeat
 * searches; until it runs, the count is 0 and no feat matches.
 */
#include "CQVRace.h"

#include "C2DA.h"
#include "CQelString.h"
#include "CResRef.h"
#include "TlkText.h"

CQVRace::CQVRace()
    : m_nNameStrref(-1),
      m_nConverNameStrref(0),
      m_nConverNameLowerStrref(0),
      m_nNamePluralStrref(-1),
      m_nDescriptionStrref(-1),
      m_nBiographyStrref(-1),
      m_nSTRAdjust(0),
      m_nDEXAdjust(0),
      m_nINTAdjust(0),
      m_nCHAAdjust(0),
      m_nWISAdjust(0),
      m_nCONAdjust(0),
      m_nEndurance(0),
      m_nFavoredClass(255),
      m_bIsPlayerRace(0),
      m_pFeats(nullptr),
      m_nNumFeats(0),
      m_nAge(0),
      m_nAppearance(0) {}

CQVRace::~CQVRace() {
    delete[] m_pFeats;
}

// Can be run again, since the old array is freed before the new one is made.
void CQVRace::LoadFeatsTable(const CQelString& tableName) {
    C2DA table(CResRef(tableName), 0);
    table.Load2DArray();
    delete[] m_pFeats;
    m_pFeats = nullptr;
    int rows = table.GetNumRows();
    // Capped before the cast because m_nNumFeats has 16 bits; the array and the count then agree.
    if (rows > 0xFFFF) {
        rows = 0xFFFF;
    }
    m_nNumFeats = static_cast<uint16_t>(rows);
    if (rows > 0) {
        m_pFeats = new uint16_t[rows];
    }
    const C2DAColumn featIndex = table.GetColumn("FeatIndex");
    for (int i = 0; i < rows; ++i) {
        m_pFeats[i] = 0;
        int value = 0;
        if (table.GetINTEntry(i, featIndex, &value)) {
            m_pFeats[i] = static_cast<uint16_t>(value);
        }
    }
    // Unloaded only after the last cell is read, as the loop takes its values straight from the
    // table.
    table.Unload2DArray();
}

// A linear search, because the feats stay in table order and need not be sorted.
int CQVRace::IsFirstLevelGrantedFeat(uint16_t feat) const {
    for (int i = 0; i < m_nNumFeats; ++i) {
        if (m_pFeats[i] == feat) {
            return 1;
        }
    }
    return 0;
}

CQelString CQVRace::GetNameText() const {
    return TlkText(m_nNameStrref);
}

CQelString CQVRace::GetConverNameText() const {
    return TlkText(m_nConverNameStrref);
}

CQelString CQVRace::GetConverNameLowerText() const {
    return TlkText(m_nConverNameLowerStrref);
}
