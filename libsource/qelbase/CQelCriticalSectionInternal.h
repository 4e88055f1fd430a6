#pragma once
// The lock behind a CQelCriticalSection: exactly one critical section record.
#include "PVXWinTypes.h"

class CQelCriticalSectionInternal {
public:
    CRITICAL_SECTION m_Section;
};
