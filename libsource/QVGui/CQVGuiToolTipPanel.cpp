/*
 * Loads the tool tip's label from its layout and, on request, sizes it to its text and places it
 * by the mouse. Set the text before positioning, since the box is measured from it.
 */
#include "CQVGuiToolTipPanel.h"

#include "CQVGuiManager.h"
#include "OzmGlobals.h"

CQVGuiToolTipPanel::CQVGuiToolTipPanel(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("tooltip8x6_p"), 1, 1);
    InitControl(m_cLabel, CQelString("tooltip"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiToolTipPanel::~CQVGuiToolTipPanel() = default;

void CQVGuiToolTipPanel::SetToolTipText(const CQelString& text) {
    m_cLabel.SetText(text);
}

void CQVGuiToolTipPanel::PositionToolTip() {
    int w = 0, h = 0;
    m_cLabel.m_cText.GetIdealWidthAndHeight(&w, &h);
    const int mx = m_pManager != nullptr ? m_pManager->m_nMouseX : 0;
    const int my = m_pManager != nullptr ? m_pManager->m_nMouseY : 0;
    const int64_t screenW = g_nScreenWidth;
    const int64_t screenH = g_nScreenHeight;
    CQVGuiExtent e;
    e.m_nWidth = w + 8;
    e.m_nHeight = h + 8;
    e.m_nTop = int64_t{my} + 15 + h + 8 < screenH ? my + 15 : static_cast<int>(screenH - h - 10);
    // On an 800 wide screen with w 100, mouse 600 gives left 615; mouse 700 would overrun, so left
    // is 690 and the 108 wide box ends at 798.
    e.m_nLeft = int64_t{mx} + w + 23 < screenW ? mx + 15 : static_cast<int>(screenW - w - 10);
    m_cLabel.SetExtent(e);
}
