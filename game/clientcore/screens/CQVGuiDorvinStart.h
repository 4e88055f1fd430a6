#pragma once
#include <cstdint>

#include "CQVGuiPanel.h"

class CQVDorvin;

// The card game's set-up screen: the wager, the opponent's deck, the flag
// and the object of the game's start. It creates the match's rules engine
// and deals the opponent its hand from its deck row; the layout, the
// player's side deck and the wager pop-up come with the card-game screens.
class CQVGuiDorvinStart : public CQVGuiPanel {
public:
    CQVGuiDorvinStart(CQVGuiManager* manager, int wager, int opponent, int flag, uint64_t object);
    ~CQVGuiDorvinStart() override;

    int m_nWager;
    int m_nOpponent;
    int m_nFlag;
    uint64_t m_oidObject;
    // Owned until the table screen takes it over.
    CQVDorvin* m_pDorvin = nullptr;
};
