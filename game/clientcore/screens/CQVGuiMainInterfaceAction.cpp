#include "CQVGuiMainInterfaceAction.h"

#include <cstdio>

#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"

namespace {

void BindColumnControl(CQVGuiPanel* owner, CQVGuiControl& control, const char* format, const char* kind, int index,
                       int add) {
    char tag[32];
    std::snprintf(tag, sizeof(tag), format, kind, index);
    if (CQVGuiMainInterface* hud = dynamic_cast<CQVGuiMainInterface*>(owner))
        hud->BindControl(control, tag, add, 1);
    else
        owner->InitControl(control, CQelString(tag), add, 1);
}

}  // namespace

void CQVGuiMainInterfaceAction::Initialize(CQVGuiPanel* owner, const char* kind, int index, int add,
                                           int targetColumn) {
    m_bTargetColumn = targetColumn;
    if (owner == nullptr)
        return;
    BindColumnControl(owner, m_cMainButton, "BTN_%s%d", kind, index, add);
    BindColumnControl(owner, m_cIcon, "LBL_%s%d", kind, index, add);
    BindColumnControl(owner, m_cUpArrow, "BTN_%sUP%d", kind, index, add);
    BindColumnControl(owner, m_cDownArrow, "BTN_%sDOWN%d", kind, index, add);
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
