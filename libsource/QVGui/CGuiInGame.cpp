#include "CGuiInGame.h"

CGuiInGame::CGuiInGame(CQVGuiManager* manager)
    : m_nGlobalDialogState(0), m_bAnimatedCutscene(0), m_pManager(manager) {}

CGuiInGame::~CGuiInGame() = default;

int CGuiInGame::IsFireForgetDialogAnimation(uint16_t) {
    return 0;
}

int CGuiInGame::IsLoopingDialogAnimation(uint16_t) {
    return 0;
}

void CGuiInGame::ShowBarkBubble(uint64_t, const CQelString&, const CQelString&, int) {}
