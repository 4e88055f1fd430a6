/*
 * Decodes module information once its data is in memory and reports data that is refused.
 */
#include "CResIFO.h"

int CResIFO::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    const int loaded = LoadGFFFromMemory("IFO ", m_pResource, m_nSize);
    if (!loaded) {
        ReportRefusal(static_cast<const uint8_t*>(m_pResource), m_nSize);
    }
    return loaded;
}
