#pragma once
#include <cstdint>

#include "CQVCreatureStatsUpdate.h"

class CQVSPlayer;

// Which creature's character sheet a player's client shows, on which page
// (255 closed, 0 abilities, 1 skills, 2 feats), and what it was last sent.
class CQVSPlayerCharSheetGUI {
public:
    static constexpr uint8_t kClosed = 255;

    CQVSPlayerCharSheetGUI() : m_pLastStats(new CQVCreatureStatsUpdate()) {}
    ~CQVSPlayerCharSheetGUI() { delete m_pLastStats; }
    CQVSPlayerCharSheetGUI(const CQVSPlayerCharSheetGUI&) = delete;
    CQVSPlayerCharSheetGUI& operator=(const CQVSPlayerCharSheetGUI&) = delete;

    // Another creature starts with a fresh record: everything counts as unsent.
    void SetCreatureDisplayed(uint64_t id) {
        if (id != m_oidCreatureDisplayed) {
            delete m_pLastStats;
            m_pLastStats = new CQVCreatureStatsUpdate();
        }
        m_oidCreatureDisplayed = id;
    }

    // The bits of the open page whose values differ from what was last
    // sent (CQVSMessageCharSheet.cpp); 0 when the sheet is closed or the
    // displayed creature is gone. The skills page also notes each changed
    // skill in the record.
    uint32_t ComputeCharacterSheetUpdateRequired(CQVSPlayer* player);

    uint64_t m_oidCreatureDisplayed = 0x7F000000;
    uint8_t m_nPage = kClosed;
    CQVCreatureStatsUpdate* m_pLastStats;  // owned
    int32_t m_bFlag = 1;
};
