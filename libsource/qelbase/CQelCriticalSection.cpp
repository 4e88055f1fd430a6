/*
 * Wraps one platform critical section that lives exactly as long as the object.
 */
#include "CQelCriticalSection.h"

#include "CQelCriticalSectionInternal.h"
#include "PVXWinCriticalSection.h"

CQelCriticalSection::CQelCriticalSection() : m_pInternal(new CQelCriticalSectionInternal) {
    ::InitializeCriticalSection(&m_pInternal->m_Section);
}

CQelCriticalSection::~CQelCriticalSection() {
    ::DeleteCriticalSection(&m_pInternal->m_Section);
    delete m_pInternal;
}

// Without the leading :: the name would mean this method, not the platform function.
void CQelCriticalSection::EnterCriticalSection() {
    ::EnterCriticalSection(&m_pInternal->m_Section);
}

void CQelCriticalSection::LeaveCriticalSection() {
    ::LeaveCriticalSection(&m_pInternal->m_Section);
}
