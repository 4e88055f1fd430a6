/*
 * Closes a one-button text box through the in-game GUI on four input events, bypassing the base's
 * Close and its callback.
 */
#include "CQVGuiExamine.h"

#include "CGuiInGame.h"
#include "CQVGuiManager.h"

CQVGuiExamine::CQVGuiExamine(CQVGuiManager* manager, CGuiInGame* gui) : CQVGuiMessageBox(manager), m_pGui(gui) {
    SetAllowCancel(0);
    SetOkButtonMessage(1582);
}

CQVGuiExamine::~CQVGuiExamine() = default;

int CQVGuiExamine::HandleInputEvent(int event, int value) {
    // A release (value 0) goes on to the base, where it closes nothing.
    if (value != 0 && (event == 39 || event == 40 || event == 45 || event == 46)) {
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
        if (m_pGui != nullptr)
            m_pGui->HideExamineBox();
        return 1;
    }
    return CQVGuiMessageBox::HandleInputEvent(event, value);
}
