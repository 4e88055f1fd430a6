#include "CQVGuiManager.h"

#include <algorithm>

#include <cstring>

#include "CQVGuiControl.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiPanel.h"
#include "OzmGlobals.h"

const Vector CQVGuiManager::DISABLED_TEXT(0.13f, 0.9f, 0.7f);
const Vector CQVGuiManager::COLOR_YELLOW(0.98f, 1.0f, 0.0f);

CQVGuiManager::CQVGuiManager() = default;

CQVGuiManager::~CQVGuiManager() {
    m_lModalStack.clear();
    // A panel takes itself out of the list as it goes: the list is emptied
    // first.
    std::vector<CQVGuiPanel*> panels;
    panels.swap(m_lPanels);
    m_lPanelFlags.clear();
    m_lPanelsToDelete.clear();
    for (CQVGuiPanel* panel : panels)
        delete panel;
}

void CQVGuiManager::GetUpdatedFontName(char* name, size_t size) {
    if (name == nullptr || std::strcmp(name, "fnt_console") == 0)
        return;
    const size_t length = strnlen(name, size);
    if (length + 2 > size)
        return;
    const int option = g_cQVGuiHostCalls.GetFontSizeOption != nullptr ? g_cQVGuiHostCalls.GetFontSizeOption() : 0;
    const bool large = option == 2 || (option != 1 && g_nScreenWidth >= 1280);
    name[length] = large ? 'b' : 'a';
    name[length + 1] = 0;
}

CQVGuiControl* CQVGuiManager::RemoveToolTip() {
    CQVGuiControl* control = m_pToolTipControl;
    m_pToolTipControl = nullptr;
    m_bToolTipShown = 0;
    m_sToolTipText = "";
    return control;
}

int CQVGuiManager::HitCheckMouse(int x, int y, CQVGuiPanel** panel, CQVGuiControl** control) {
    if (panel != nullptr)
        *panel = nullptr;
    if (control != nullptr)
        *control = nullptr;
    for (size_t i = m_lPanels.size(); i-- > 0;) {
        CQVGuiControl* hit = m_lPanels[i]->HitCheckMouse(x, y);
        if (hit != nullptr) {
            if (panel != nullptr)
                *panel = m_lPanels[i];
            if (control != nullptr)
                *control = hit;
            return 1;
        }
    }
    return 0;
}

void CQVGuiManager::ForgetControl(const CQVGuiControl* control) {
    if (control == nullptr)
        return;
    if (m_pControlUnderMouse == control)
        m_pControlUnderMouse = nullptr;
    if (m_pCapturedObject == static_cast<const CQVGuiObject*>(control)) {
        m_pCapturedObject = nullptr;
        m_nCaptureKind = 0;
    }
    if (m_pKeyboardFocus == control)
        m_pKeyboardFocus = nullptr;
    if (m_pToolTipControl == control)
        RemoveToolTip();
}

void CQVGuiManager::UpdateMouseOverControl() {
    CQVGuiControl* control = nullptr;
    HitCheckMouse(m_nMouseX, m_nMouseY, nullptr, &control);
    m_pControlUnderMouse = control;
}

void CQVGuiManager::DetermineNeedToDraw() {
    for (CQVGuiPanel* panel : m_lPanels)
        panel->SetFlag(CQVGuiPanel::kDrawn, panel->GetFlag(CQVGuiPanel::kVisible));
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
