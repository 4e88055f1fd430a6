#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

// One pending change of a quest for a player's journal: which fields
// changed (a mask) and the quest's plot id.
struct CQVSPlayerJournalQuestUpdates {
    uint16_t m_nChangeMask = 0;
    CQelString m_sPlotId;
};

// A player's journal state: whether the quest screen is open, the pending
// quest changes and whether the next update sends the whole journal.
struct CQVSPlayerJournalState {
    int32_t m_bOpen = 0;
    CQelArrayList<CQVSPlayerJournalQuestUpdates> m_aQuestUpdates;
    int32_t m_bFullUpdate = 1;
};
