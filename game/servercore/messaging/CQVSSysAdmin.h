#pragma once
#include <cstdint>

// An administrator connected to the server. Game thread only.
class CQVSSysAdmin {
public:
    explicit CQVSSysAdmin(uint32_t playerId) : m_nPlayerID(playerId) {}
    virtual ~CQVSSysAdmin() = default;

    uint32_t m_nPlayerID;
};
