#include "CResIFO.h"

int CResIFO::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    return LoadGFFFromMemory("IFO ", m_pResource, m_nSize);
}
