#include "CQVGuiMainInterfaceAction.h"

#include <cstdio>

#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"

void CQVGuiMainInterfaceAction::Initialize(CQVGuiPanel* owner, const char* kind, int index, int add,
                                           int targetColumn) {
    m_bTargetColumn = targetColumn;
    if (owner == nullptr)
        return;
    char tag[32];
    std::snprintf(tag, sizeof(tag), "BTN_%s%d", kind, index);
    owner->InitControl(m_cMainButton, CQelString(tag), add, 1);
    std::snprintf(tag, sizeof(tag), "LBL_%s%d", kind, index);
    owner->InitControl(m_cIcon, CQelString(tag), add, 1);
    std::snprintf(tag, sizeof(tag), "BTN_%sUP%d", kind, index);
    owner->InitControl(m_cUpArrow, CQelString(tag), add, 1);
    std::snprintf(tag, sizeof(tag), "BTN_%sDOWN%d", kind, index);
    owner->InitControl(m_cDownArrow, CQelString(tag), add, 1);
    m_cDownArrow.m_cBorder.m_cParams.m_fFillRotation = 3.14159265f;
    m_cDownArrow.m_cHilight.m_cParams.m_fFillRotation = 3.14159265f;
    for (CQVGuiButton* button : {&m_cMainButton, &m_cIcon, &m_cUpArrow, &m_cDownArrow})
        button->SetFlag(CQVGuiControl::kTakesFocus, 0);
}

void CQVGuiMainInterfaceAction::DimMainButton() {
    m_cMainButton.m_cBorder.m_cParams.m_vColor = CQVGuiManager::DISABLED_TEXT;
    m_cMainButton.m_cHilight.m_cParams.SetCornerImage(CResRef(), 1);
    m_cMainButton.m_cHilight.m_cParams.SetEdgeImage(CResRef(), 1);
    m_cMainButton.m_cHilight.m_cParams.SetFillImage(CResRef(), 1);
}

void CQVGuiMainInterfaceAction::SetVisible(int visible) {
    for (CQVGuiButton* button : {&m_cMainButton, &m_cIcon, &m_cUpArrow, &m_cDownArrow})
        button->SetVisible(visible);
}
