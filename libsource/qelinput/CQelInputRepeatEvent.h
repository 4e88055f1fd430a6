#pragma once
#include <cstdint>

// The repeat state of one held button event (milliseconds).
struct CQelInputRepeatEvent {
    int32_t m_nEventId = 0;
    uint32_t m_nDelay = 0;
    uint32_t m_nInterval = 0;
    uint32_t m_nElapsed = 0;
    int32_t m_nLastValue = 0;
    int32_t m_nReportedValue = 0;
    int32_t m_bRepeating = 0;
};
