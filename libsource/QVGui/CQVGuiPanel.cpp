#include "CQVGuiPanel.h"

#include "CQVGuiControl.h"

CQVGuiPanel::CQVGuiPanel(CQVGuiManager* manager) : m_pManager(manager) {}

CQVGuiPanel::~CQVGuiPanel() = default;

int CQVGuiPanel::HandleInputEvent(int event, int pressed) {
    return m_pActiveControl != nullptr ? m_pActiveControl->HandleInputEvent(event, pressed) : 0;
}
