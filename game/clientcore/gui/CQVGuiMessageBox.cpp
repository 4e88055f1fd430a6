#include "CQVGuiMessageBox.h"

#include "CTlkTable.h"

void (*CQVGuiMessageBox::s_pfnEndPause)() = nullptr;

CQVGuiMessageBox::CQVGuiMessageBox(CQVGuiManager* manager)
    : CQVGuiPanel(manager),
      m_bAccepted(0),
      m_nAlignment(0),
      m_bAllowCancel(0),
      m_bUnpauseWhenClosed(0),
      m_pCallback(nullptr),
      m_pCallbackTarget(nullptr) {
    m_cOkButton.SetParentPanel(this);
    m_cCancelButton.SetParentPanel(this);
}

CQVGuiMessageBox::~CQVGuiMessageBox() = default;

void CQVGuiMessageBox::SetCallback(CQVGuiCallback callback, void* target) {
    m_pCallback = callback;
    m_pCallbackTarget = target;
}

void CQVGuiMessageBox::OnButtonPressed(CQVGuiControl* button) {
    if (button != &m_cOkButton && (button != &m_cCancelButton || !m_bAllowCancel))
        return;
    m_bAccepted = button == &m_cOkButton;
    if (m_bUnpauseWhenClosed) {
        m_bUnpauseWhenClosed = 0;
        if (s_pfnEndPause != nullptr) {
            s_pfnEndPause();
        }
    }
    if (m_pCallback)
        m_pCallback(m_pCallbackTarget, button);
}

void CQVGuiMessageBox::SetMessage(uint32_t stringRef) {
    STR_RES entry;
    if (g_pTlkTable != nullptr) {
        g_pTlkTable->Fetch(stringRef, entry, 0);
    }
    SetText(entry.szText);
}
