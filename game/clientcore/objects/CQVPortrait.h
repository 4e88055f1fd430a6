#pragma once
#include <cstdint>

#include "CResRef.h"

// A portrait: the resource name of the picture a "Portraits" row stands
// for, with its size variants, and the row when the owner keeps it. Game
// thread only.
struct CQVPortrait {
    static constexpr uint16_t kNone = 0xFFFF;

    // Reads the name from the row of the id: "BaseResRef", or with gore off
    // "LowGore" (the base name when that cell is missing); no cell gives the
    // empty name. Ids above 0xFFFD answer 0 and keep the name; otherwise 1.
    int SetPortraitId(uint16_t id);
    // The name followed by "T" (1), "S" (2), "M" (3), "L" (4) or "H" (5);
    // any other code the name alone; the empty name stays empty.
    CResRef GetPortrait(uint8_t size) const;

    uint16_t m_nPortraitId = kNone;
    CResRef m_cResRef;
};
