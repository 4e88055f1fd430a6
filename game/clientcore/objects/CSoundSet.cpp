/*
 * Answers look-ups from sound-set data a caller has demanded, turning an entry number into a
 * talk-table reference and then into its text and sound.
 */
#include "CSoundSet.h"

#include "CTlkTable.h"
#include "STR_RES.h"

CSoundSet::~CSoundSet() {
    if (m_pRes != nullptr && m_pRes->GetDemands() > 0) {
        m_pRes->Release();
    }
}

int CSoundSet::Demand() {
    return m_pRes != nullptr && m_pRes->Demand() != nullptr ? 1 : 0;
}

void CSoundSet::Release() {
    // The count is checked first, so a call with no demand outstanding does nothing.
    if (m_pRes != nullptr && m_pRes->GetDemands() > 0) {
        m_pRes->Release();
    }
}

int CSoundSet::GetStrref(int entry, uint32_t& strref) {
    if (entry < 1 || entry > CResSSF::kNumEntries || m_pRes == nullptr || m_pRes->GetData() == nullptr) {
        return 0;
    }
    return CResSSF::GetEntry(m_pRes->GetData(), m_pRes->GetSize(), entry, strref);
}

int CSoundSet::GetStrres(int entry, STR_RES& result) {
    uint32_t strref = 0;
    if (!GetStrref(entry, strref) || g_pTlkTable == nullptr) {
        return 0;
    }
    // Reached only with a reference GetStrref has filled in.
    g_pTlkTable->Fetch(strref, result, 0);
    return 1;
}
