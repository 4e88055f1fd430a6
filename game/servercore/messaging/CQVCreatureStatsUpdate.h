#pragma once
#include <cstdint>
#include <vector>

// One effect icon the character sheet last showed.
struct CQVSEffectIconRecord {
    uint16_t m_nIcon = 0;
    uint64_t m_oidCreator = 0x7F000000;
};

// What one player's character sheet was last sent of the displayed
// creature. A fresh record counts everything as unsent. Owned by the
// player's character-sheet panel record.
class CQVCreatureStatsUpdate {
public:
    CQVCreatureStatsUpdate() = default;
    ~CQVCreatureStatsUpdate() { ClearEffectIcons(); }
    CQVCreatureStatsUpdate(const CQVCreatureStatsUpdate&) = delete;
    CQVCreatureStatsUpdate& operator=(const CQVCreatureStatsUpdate&) = delete;

    // Frees and removes every effect icon record.
    void ClearEffectIcons() {
        for (CQVSEffectIconRecord* icon : m_lEffectIcons) {
            delete icon;
        }
        m_lEffectIcons.clear();
    }

    std::vector<CQVSEffectIconRecord*> m_lEffectIcons;
};
