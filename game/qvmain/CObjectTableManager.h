#pragma once
#include <cstdint>

// A player's object table: its id array is allocated with new[].
struct CObjectTable {
    uint32_t* m_pIds = nullptr;
    uint32_t m_nIds = 0;
};

// Per-player object tables, one slot for each player number 0 to 95, so the
// client and the server can release a player's table when the player leaves
// or the module unloads. Nothing fills a slot yet. Game thread only.
class CObjectTableManager {
public:
    static const unsigned kSlots = 96;

    CObjectTableManager();
    ~CObjectTableManager();
    CObjectTableManager(const CObjectTableManager&) = delete;
    CObjectTableManager& operator=(const CObjectTableManager&) = delete;

    // Frees the slot's table; 0 for a slot above 95 or an empty one, else 1.
    int RemovePlayer(unsigned slot);
    // Frees every filled slot below the slot count.
    void ClearAll();

    CObjectTable* m_pTables[kSlots];
    uint32_t m_nSlots;
};
