/*
 * Keeps the selection flag and the button's colours in step: each call rewrites both from the
 * argument, even when nothing has changed.
 */
#include "CQVGuiPartySelectionButton.h"

#include "CGuiInGame.h"

void CQVGuiPartySelectionButton::SetSelected(int selected) {
    m_bSelected = selected;
    m_cBorder.m_cParams.m_fAlpha = 1.0f;
    m_cBorder.m_cParams.m_vColor = selected ? CGuiInGame::COLOR_DARK_TAN : CGuiInGame::COLOR_NEW_GREEN;
    m_cHilight.m_cParams.m_vColor = selected ? CGuiInGame::COLOR_NEW_HIGHLIGHT : CGuiInGame::COLOR_NEW_TEXT;
    m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
}
