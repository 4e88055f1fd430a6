#include "CQVGuiListBox.h"

CQVGuiListBox::~CQVGuiListBox() {
    ClearControls();
}

void CQVGuiListBox::AddControl(CQVGuiControl* control) {
    if (control == nullptr)
        return;
    control->SetOwner(this);
    m_lControls.push_back(control);
}

void CQVGuiListBox::ClearControls() {
    std::vector<CQVGuiControl*> controls;
    controls.swap(m_lControls);
    m_nSelected = 0;
    for (CQVGuiControl* control : controls)
        delete control;
}

CQVGuiControl* CQVGuiListBox::GetControl(int index) const {
    return index >= 0 && index < GetNumControls() ? m_lControls[index] : nullptr;
}

int CQVGuiListBox::GetControlIndex(const CQVGuiControl* control) const {
    for (int i = 0; i < GetNumControls(); ++i) {
        if (m_lControls[i] == control)
            return i;
    }
    return -1;
}

void CQVGuiListBox::SetSelectedIndex(int index) {
    if (index >= 0 && index < GetNumControls())
        m_nSelected = index;
}

int CQVGuiListBox::ActivateControl(int index) {
    CQVGuiControl* control = GetControl(index);
    if (control == nullptr)
        return 0;
    m_nSelected = index;
    // The callback may rebuild this list: nothing of the entry is used after.
    return control->HandleEvent(kEventAccept);
}

int CQVGuiListBox::HandleInputEvent(int event, int pressed) {
    if (!pressed)
        return 0;
    switch (event) {
        case kEventUp:
        case kEventStickUp:
            SetSelectedIndex(m_nSelected - 1);
            return 1;
        case kEventDown:
        case kEventStickDown:
            SetSelectedIndex(m_nSelected + 1);
            return 1;
        case kEventAccept:
            return ActivateControl(m_nSelected);
        default:
            return 0;
    }
}
