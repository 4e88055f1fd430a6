#pragma once
// The creature sound sets the game knows, one per row of the "SoundSet"
// table: the resource name, gender and talk-table reference of each. Made
// once when the client starts; a table that fails to load leaves the list
// empty, so every creature stays silent.
#include <cstdint>

#include "CResRef.h"

class CSoundSetList {
public:
    CSoundSetList();
    ~CSoundSetList();
    CSoundSetList(const CSoundSetList&) = delete;
    CSoundSetList& operator=(const CSoundSetList&) = delete;

    // The row's resource name; empty for numbers at or past the count.
    CResRef GetSoundSet(uint32_t number) const;
    int GetNumSoundSets() const { return m_nCount; }

    uint16_t m_nCount = 0;
    CResRef* m_pNames = nullptr;
    uint8_t* m_pGenders = nullptr;
    uint32_t* m_pStrrefs = nullptr;
};
