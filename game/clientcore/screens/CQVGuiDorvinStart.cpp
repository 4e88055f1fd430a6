#include "CQVGuiDorvinStart.h"

#include "CQVDorvin.h"

CQVGuiDorvinStart::CQVGuiDorvinStart(CQVGuiManager* manager, int wager, int opponent, int flag,
                                     uint64_t object)
    : CQVGuiPanel(manager), m_nWager(wager), m_nOpponent(opponent), m_nFlag(flag), m_oidObject(object) {
    m_pDorvin = new CQVDorvin();
    m_pDorvin->m_oidOpponent = object;
    // An offered wager is chosen in the wager pop-up, starting from 1.
    m_pDorvin->m_nWager = wager > 0 ? 1 : wager;
    // Without the deck table the opponent holds an empty side deck.
    CDorvinCard deck[CDorvinPlayer::kSideDeckSize];
    m_pDorvin->LoadInitialSideDeck(opponent, deck);
    m_pDorvin->m_aPlayers[1].ChooseSidedeck(deck);
}

CQVGuiDorvinStart::~CQVGuiDorvinStart() {
    delete m_pDorvin;
}
