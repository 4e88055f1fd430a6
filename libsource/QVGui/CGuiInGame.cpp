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

namespace {

void AppendLogLine(std::deque<CGuiLogLine>& log, const CQelString& text, uint32_t type, uint8_t colour) {
    if (text.CStr()[0] == '\0')
        return;
    if (log.size() >= CGuiInGame::kLogLines)
        log.pop_front();
    log.push_back(CGuiLogLine{text, type, colour});
}

}  // namespace

void CGuiInGame::AppendToMsgBuffer(const CQelString& text, uint32_t type, uint8_t colour) {
    AppendLogLine(m_lMsgBuffer, text, type, colour);
}

void CGuiInGame::AppendToCombatBuffer(const CQelString& text, uint32_t type, uint8_t colour) {
    AppendLogLine(m_lCombatBuffer, text, type, colour);
}
