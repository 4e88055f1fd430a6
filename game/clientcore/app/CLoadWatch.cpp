/*
 * Times how long a load's progress value stays unchanged, counting from the first frame that
 * showed it, and reports a stall only once both the time limit and the frame count are met.
 */
#include "CLoadWatch.h"

uint32_t CLoadWatch::s_nLimitMs = 60000;

bool CLoadWatch::Frame(bool loading, uint64_t progress, uint64_t nowMs) {
    if (!loading) {
        Reset();
        return false;
    }
    // A clock that stepped back also restarts the watch; the unsigned subtraction below would
    // otherwise wrap to a huge time.
    if (!m_bWatching || progress != m_nProgress || nowMs < m_nSinceMs) {
        m_bWatching = true;
        m_nProgress = progress;
        m_nSinceMs = nowMs;
        m_nFrames = 0;
        return false;
    }
    if (m_nFrames < kMinFrames)
        ++m_nFrames;
    return m_nFrames >= kMinFrames && nowMs - m_nSinceMs >= s_nLimitMs;
}

void CLoadWatch::Reset() {
    m_bWatching = false;
    m_nProgress = 0;
    m_nSinceMs = 0;
    m_nFrames = 0;
}

uint64_t CLoadWatch::StillMs(uint64_t nowMs) const {
    return m_bWatching && nowMs >= m_nSinceMs ? nowMs - m_nSinceMs : 0;
}
