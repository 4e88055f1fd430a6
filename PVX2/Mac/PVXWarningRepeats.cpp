/*
 * Refuses a key that comes back within kWindowMs of its last admission; a refusal does not restart
 * the window, and a change of log forgets all keys.
 */
#include "PVXWarningRepeats.h"

namespace PVX {

bool WarningRepeats::Admit(const std::string& log, const std::string& key, int64_t nowMs) {
    if (log != m_sLog) {
        m_sLog = log;
        m_mWritten.clear();
    }
    auto found = m_mWritten.find(key);
    if (found != m_mWritten.end()) {
        if (nowMs - found->second < kWindowMs)
            return false;
        found->second = nowMs;
        return true;
    }
    // Expired keys go first; if that frees nothing, all go, which keeps the map bounded.
    if (m_mWritten.size() >= kMaxKeys) {
        for (auto it = m_mWritten.begin(); it != m_mWritten.end();)
            it = nowMs - it->second >= kWindowMs ? m_mWritten.erase(it) : std::next(it);
        if (m_mWritten.size() >= kMaxKeys)
            m_mWritten.clear();
    }
    m_mWritten.emplace(key, nowMs);
    return true;
}

}  // namespace PVX
