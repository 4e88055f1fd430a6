#include "CQVGuiManager.h"

#include <algorithm>

#include "CQVGuiPanel.h"

CQVGuiManager::CQVGuiManager() = default;

CQVGuiManager::~CQVGuiManager() {
    m_lModalStack.clear();
    for (CQVGuiPanel* panel : m_lPanels)
        delete panel;
    m_lPanels.clear();
    m_lPanelFlags.clear();
}

int CQVGuiManager::CountPanelsWithFlags(int flags) const {
    int count = 0;
    for (const int added : m_lPanelFlags)
        if ((added & flags) == flags)
            ++count;
    return count;
}

void CQVGuiManager::Draw(float) {}

int CQVGuiManager::HandleKeyPress(int) {
    return 0;
}

void CQVGuiManager::AddPanel(CQVGuiPanel* panel, int modal, int flags) {
    if (!panel || std::find(m_lPanels.begin(), m_lPanels.end(), panel) != m_lPanels.end())
        return;
    m_lPanels.push_back(panel);
    m_lPanelFlags.push_back(flags);
    if (modal == 1)
        m_lModalStack.push_back(panel);
}
