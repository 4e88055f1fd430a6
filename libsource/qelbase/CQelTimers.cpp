/*
 * Reads the counter's frequency once at construction and scales later counts to microseconds with
 * it, falling back to the tick count when there is no counter.
 */
#include "CQelTimers.h"

#include "CQelTimersInternal.h"
#include "PVXPerformanceCounter.h"
#include "PVXClock.h"

CQelTimers::CQelTimers() : m_pInternal(new CQelTimersInternal) {
    LARGE_INTEGER frequency{};
    m_pInternal->m_bHaveCounter = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    m_pInternal->m_nFrequency = m_pInternal->m_bHaveCounter ? frequency.QuadPart : 0;
    m_pInternal->m_fMicrosecondsPerCount =
        m_pInternal->m_bHaveCounter ? 1000000.0 / static_cast<double>(frequency.QuadPart) : 0.0;
}

CQelTimers::~CQelTimers() {
    delete m_pInternal;
}

uint32_t CQelTimers::GetLowResolutionTimer() {
    return GetTickCount();
}

uint64_t CQelTimers::GetHighResolutionTimer() {
    if (!m_pInternal->m_bHaveCounter) {
        // Widened before multiplying, as the product would pass 32 bits after about 72 minutes of
        // ticks.
        return static_cast<uint64_t>(GetTickCount()) * 1000u;
    }
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    // At 10,000,000 counts per second the factor is 0.1, so 12,345 counts give 1234.
    return static_cast<uint64_t>(static_cast<double>(static_cast<uint64_t>(count.QuadPart)) *
                                 m_pInternal->m_fMicrosecondsPerCount);
}
