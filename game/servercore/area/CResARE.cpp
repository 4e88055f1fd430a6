#include "CResARE.h"

int CResARE::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    return LoadGFFFromMemory("ARE ", m_pResource, m_nSize);
}
