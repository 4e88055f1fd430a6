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
    if (modal & 1)
        m_lModalStack.push_back(panel);
}

int CQVGuiManager::RemovePanel(CQVGuiPanel* panel) {
    auto found = std::find(m_lPanels.begin(), m_lPanels.end(), panel);
    if (panel == nullptr || found == m_lPanels.end())
        return 0;
    m_lPanelFlags.erase(m_lPanelFlags.begin() + (found - m_lPanels.begin()));
    m_lPanels.erase(found);
    m_lModalStack.erase(std::remove(m_lModalStack.begin(), m_lModalStack.end(), panel), m_lModalStack.end());
    m_lPanelsToDelete.erase(std::remove(m_lPanelsToDelete.begin(), m_lPanelsToDelete.end(), panel),
                            m_lPanelsToDelete.end());
    return 1;
}

void CQVGuiManager::DeletePanelAtNextUpdate(CQVGuiPanel* panel) {
    if (PanelExists(panel) &&
        std::find(m_lPanelsToDelete.begin(), m_lPanelsToDelete.end(), panel) == m_lPanelsToDelete.end())
        m_lPanelsToDelete.push_back(panel);
}

void CQVGuiManager::Update(float) {
    std::vector<CQVGuiPanel*> doomed;
    doomed.swap(m_lPanelsToDelete);
    for (CQVGuiPanel* panel : doomed) {
        if (RemovePanel(panel))
            delete panel;
    }
}
