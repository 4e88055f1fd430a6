#include "LoadScreenPacer.h"

bool LoadScreenPacer::Due(bool loadScreenShown, uint32_t now) const {
    if (!loadScreenShown || !m_bDrawn)
        return true;
    // Unsigned: a clock that wrapped between the draws still counts on.
    return now - m_nEnd >= 2u * m_nTime;
}

void LoadScreenPacer::Drawn(uint32_t start, uint32_t end) {
    m_nEnd = end;
    m_nTime = end - start;
    m_bDrawn = true;
}
