#pragma once
// One player of the game as the client knows it: made from the server's
// player list and owned by the client application's player list.
#include <cstdint>

#include "CQVPortrait.h"
#include "CQelString.h"
#include "CResRef.h"

class CQVCPlayer {
public:
    // Stores the portrait row; a row other than kNone also names the
    // picture: "po_" and the row's "BaseResRef" (empty when the table or
    // cell is missing).
    void SetPrimaryPCPortraitId(uint16_t id);

    uint32_t m_nPlayerId = 0;
    uint32_t m_nUnused = 0;
    CQelString m_sPlayerName;
    CQVPortrait m_cPrimaryPortrait;
    uint64_t m_oidPlayerObject = 0x7F000000;
    uint64_t m_oidCharacterCreature = 0x7F000000;
    CQelString m_sCharacterName;
};
