#pragma once
#include <cstdio>

#include "CQelString.h"

class CQelFileInternal {
public:
    CQelString m_sResolvedName;
    FILE* m_pStream = nullptr;  // null when opening failed
};
