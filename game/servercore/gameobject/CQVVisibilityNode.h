#pragma once
#include <cstdint>

// One entry of a creature's visible list: the perceived object and what is
// known of it.
class CQVVisibilityNode {
public:
    static const uint8_t kSeen = 0x01;
    static const uint8_t kHeard = 0x02;
    static const uint8_t kSanctuaryMask = 0x0C;  // 0 undecided, 1 failed, 2 saved (bits 2-3)
    static const uint8_t kInvisible = 0x10;

    CQVVisibilityNode(uint64_t id, uint8_t flags) : m_nObjectId(id), m_nFlags(flags) {}

    int GetSeen() const { return (m_nFlags & kSeen) != 0; }
    int GetHeard() const { return (m_nFlags & kHeard) != 0; }

    uint64_t m_nObjectId;
    uint8_t m_nFlags;
};
