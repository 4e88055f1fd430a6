#pragma once
#include <cstdint>

#include "CQelString.h"

// The server statistics record the application manager keeps; empty until
// the world server fills it.
class CQVReentrantServerStats {
public:
    CQVReentrantServerStats() : m_nCounters{0, 0, 0} {}

    uint64_t m_nCounters[3];
    CQelString m_sTexts[3];
};
