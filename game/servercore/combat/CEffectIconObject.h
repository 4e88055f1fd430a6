#pragma once
#include <cstdint>

#include "CResRef.h"

// One effect icon a creature shows: the row of the "EffectIcon" rule table
// it comes from and that row's picture, kind, order and name. Owned by the
// creature's icon list, which keeps the records sorted by priority.
class CEffectIconObject {
public:
    uint16_t m_nIcon = 0;
    CResRef m_cIconResRef;
    int32_t m_bGood = 0;
    int32_t m_nPriority = 0;  // lower first
    int32_t m_bShown = 0;
    int32_t m_nNameStrRef = 0;
};
