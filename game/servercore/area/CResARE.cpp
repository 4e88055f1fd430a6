/*
 * Loads area data from memory as GFF and reports data that is refused.
 */
#include "CResARE.h"

int CResARE::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    const int loaded = LoadGFFFromMemory("ARE ", m_pResource, m_nSize);
    if (!loaded) {
        ReportRefusal(static_cast<const uint8_t*>(m_pResource), m_nSize);
    }
    return loaded;
}
