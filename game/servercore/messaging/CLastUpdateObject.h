#pragma once
#include <cstdint>

// What one player's client was last told about one game object. The
// replication code fills in and compares the values; the player's record
// only keeps the list of them. Owned by its player.
class CLastUpdateObject {
public:
    explicit CLastUpdateObject(uint64_t id = 0x7F000000) : m_nId(id) {}
    virtual ~CLastUpdateObject() = default;

    uint64_t m_nId;
};

// What one player's party bar last showed of one party member. Owned by its
// player.
class CLastUpdatePartyObject {
public:
    explicit CLastUpdatePartyObject(uint64_t id = 0x7F000000) : m_nId(id) {}
    virtual ~CLastUpdatePartyObject() = default;

    uint64_t m_nId;
};
