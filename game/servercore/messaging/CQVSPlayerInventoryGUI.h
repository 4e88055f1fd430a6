#pragma once
#include <cstdint>

#include "CQVSPlayerLastUpdateObject.h"

// Whether a player's inventory panel is open, and what it was last sent.
class CQVSPlayerInventoryGUI {
public:
    CQVSPlayerInventoryGUI() : m_pLastInventory(new CQVSPlayerLUOInventory()) {}
    ~CQVSPlayerInventoryGUI() { delete m_pLastInventory; }
    CQVSPlayerInventoryGUI(const CQVSPlayerInventoryGUI&) = delete;
    CQVSPlayerInventoryGUI& operator=(const CQVSPlayerInventoryGUI&) = delete;

    // Closing an open panel forgets what it showed, so reopening sends all.
    void SetOpen(int open) {
        if (m_bOpen && !open) {
            m_pLastInventory->ClearSlots();
            m_pLastInventory->ClearRepository();
        }
        m_bOpen = open;
    }

    CQVSPlayerLUOInventory* m_pLastInventory;  // owned
    int32_t m_bOpen = 0;
};
