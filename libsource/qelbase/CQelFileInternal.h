#pragma once
#include <cstdio>

#include "CQelString.h"

class CQelFileInternal {
public:
    CQelString m_sResolvedName;
    FILE* m_pStream = nullptr;  // null when opening failed
    // A replacing file is written under m_sTempName and renamed over
    // m_sResolvedName only by a successful Close.
    CQelString m_sTempName;
    int m_bReplacing = 0;
    int m_bWriteFailed = 0;
};
