#pragma once
#include <cstdint>

// One entry of a creature's visible list: the other object and how it is
// perceived (bit 0x01 seen, 0x02 heard, 0x10 the third perception flag).
struct CQVVisibilityNode {
    uint64_t m_oidObject = 0x7F000000;
    uint8_t m_nFlags = 0;
};
