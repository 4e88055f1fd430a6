/*
 * Puts up a notice that can only be acknowledged, and passes the acknowledgement on to the in-game
 * GUI.
 */
#include "CQVGuiControllerLossBox.h"

#include "CGuiInGame.h"

CQVGuiControllerLossBox::CQVGuiControllerLossBox(CQVGuiManager* manager, CGuiInGame* gui)
    : CQVGuiMessageBox(manager), m_pGui(gui) {}

CQVGuiControllerLossBox::~CQVGuiControllerLossBox() = default;

void CQVGuiControllerLossBox::OnPanelAdded() {
    SetAllowCancel(0);
    m_nOpenSound = 2;
    UpdateControls();
    SetMessage(kMessage);
    SetCallback(OnAccept, this);
    // The base aims the mouse by the fitted extents, so the text goes in first; the callback is
    // set anew because removal clears it.
    CQVGuiMessageBox::OnPanelAdded();
}

void CQVGuiControllerLossBox::OnAccept(void* target, CQVGuiControl*) {
    auto* box = static_cast<CQVGuiControllerLossBox*>(target);
    if (box->m_pGui != nullptr)
        box->m_pGui->EndControllerPauseState();
}
