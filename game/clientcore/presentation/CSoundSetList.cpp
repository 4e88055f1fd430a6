/*
 * Copies the sound set table into three parallel arrays indexed by row, so that later lookups need
 * no table. The arrays are allocated only once both tables have loaded; until then the count is 0
 * and the pointers are null, which the lookup and the destructor both accept.
 */
#include "CSoundSetList.h"

#include "C2DA.h"
#include "CQelString.h"

CSoundSetList::CSoundSetList() {
    C2DA sets{CResRef("SoundSet")};
    if (!sets.Load2DArray()) {
        return;
    }
    // The types table must be there too, though nothing of it is read.
    C2DA types{CResRef("SoundSetType")};
    if (!types.Load2DArray()) {
        return;
    }
    const int rows = sets.GetNumRows();
    // The count is 16 bits wide, so 70000 rows are cut to 65535 instead of wrapping to 4464.
    m_nCount = static_cast<uint16_t>(rows > 0xFFFF ? 0xFFFF : (rows < 0 ? 0 : rows));
    m_pNames = new CResRef[m_nCount];
    m_pGenders = new uint8_t[m_nCount];
    m_pStrrefs = new uint32_t[m_nCount];
    const CQelString resref("RESREF");
    const CQelString strref("STRREF");
    const CQelString gender("GENDER");
    for (int row = 0; row < m_nCount; ++row) {
        CQelString name;
        int value = 0;
        sets.GetCQelStringEntry(row, resref, &name);
        m_pNames[row] = CResRef(name);
        sets.GetINTEntry(row, strref, &value);
        m_pStrrefs[row] = static_cast<uint32_t>(value);
        sets.GetINTEntry(row, gender, &value);
        m_pGenders[row] = static_cast<uint8_t>(value);
    }
}

CSoundSetList::~CSoundSetList() {
    delete[] m_pNames;
    delete[] m_pGenders;
    delete[] m_pStrrefs;
}

CResRef CSoundSetList::GetSoundSet(uint32_t number) const {
    return number < m_nCount ? m_pNames[number] : CResRef();
}
