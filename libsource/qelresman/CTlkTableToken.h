#pragma once
#include <cstdint>

#include "CQelString.h"

// One named game token, a row of "StringTokens": column 0 the name, 1 the
// kind, 2 the last value, 3 to 6 the four values.
struct CTlkTableToken {
    uint32_t m_nHash = 0;
    CQelString m_sName;
    int32_t m_nKind = 0;
    int32_t m_nValues[4] = {0, 0, 0, 0};
    int32_t m_nLastValue = 0;
};

// A numbered text set by the game, expanded from the token CUSTOM<number>.
struct CTlkTableCustomToken {
    int32_t m_nId = 0;
    CQelString m_sText;
};
