#pragma once
#include <cstdint>
#include <vector>

// What the client was last told about the player's own creature's panels:
// the action queue, the known powers with their uses, the powers added and
// removed since, and the feats. Owned by its player.
class CQVSPlayerLastUpdateObject {
public:
    void ClearActionQueue() { m_lActionQueue.clear(); }
    void ClearKnownPowers() { m_lKnownPowers.clear(); }
    void ClearKnownPowerUses() { m_lKnownPowerUses.clear(); }
    void ClearPowerAddDeleteLists() {
        m_lPowersAdded.clear();
        m_lPowersDeleted.clear();
    }
    void ClearFeats() { m_lFeats.clear(); }

    std::vector<uint32_t> m_lActionQueue;
    std::vector<uint32_t> m_lKnownPowers;
    std::vector<uint8_t> m_lKnownPowerUses;
    std::vector<uint32_t> m_lPowersAdded;
    std::vector<uint32_t> m_lPowersDeleted;
    std::vector<uint16_t> m_lFeats;
};

// What the client's inventory panel last showed: the equipment slots, the
// three item lists, and the open container's items. Owned by the player's
// inventory panel record.
class CQVSPlayerLUOInventory {
public:
    static constexpr int kSlots = 20;

    void ClearSlots() {
        for (uint64_t& slot : m_oidSlots) {
            slot = 0x7F000000;
        }
    }
    void ClearRepository() {
        for (std::vector<uint64_t>& list : m_lItems) {
            list.clear();
        }
    }
    void ClearContainer() { m_lContainerItems.clear(); }

    uint64_t m_oidSlots[kSlots] = {0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000,
                                   0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000,
                                   0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000,
                                   0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000, 0x7F000000};
    std::vector<uint64_t> m_lItems[3];
    std::vector<uint64_t> m_lContainerItems;
};
