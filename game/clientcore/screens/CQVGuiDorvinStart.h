#pragma once
#include <cstdint>

#include "CQVGuiPanel.h"

// The card game's set-up screen: the wager, the opponent's deck, the flag
// and the object of the game's start. Its layout and the game's rules come
// with the card-game screens; until then it keeps what it was started with.
class CQVGuiDorvinStart : public CQVGuiPanel {
public:
    CQVGuiDorvinStart(CQVGuiManager* manager, int wager, int opponent, int flag, uint64_t object)
        : CQVGuiPanel(manager), m_nWager(wager), m_nOpponent(opponent), m_nFlag(flag), m_oidObject(object) {}

    int m_nWager;
    int m_nOpponent;
    int m_nFlag;
    uint64_t m_oidObject;
};
