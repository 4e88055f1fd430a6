/*
 * Asks for a save's name in a modal panel and hands the text to the owning save screen. The OK and
 * cancel buttons and the input events end in the same two handlers, which both close the panel;
 * only OK goes on to call WriteGame. While the panel is up the mouse may be moved to its corner,
 * and its old position is put back on removal.
 */
#include "CQVGuiSaveNamePanel.h"

#include "CClientQelApp.h"
#include "CQVGuiManager.h"
#include "CQVGuiSaveLoad.h"
#include "PVXRuntime.h"

CQVGuiSaveNamePanel::CQVGuiSaveNamePanel(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("savename_p"), 1, 1);
    InitControl(m_cOkButton, CQelString("BTN_OK"), 1, 1);
    InitControl(m_cCancelButton, CQelString("BTN_CANCEL"), 1, 1);
    InitControl(m_cEditBox, CQelString("EDITBOX"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    StopLoadFromLayout();
    // Neither button takes focus; OnPanelAdded gives it to the edit box.
    m_cOkButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cCancelButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cOkButton.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<CQVGuiEventFn>(&CQVGuiSaveNamePanel::HandleOkButton));
    m_cCancelButton.AddEvent(CQVGuiControl::kEventAccept, this,
                             static_cast<CQVGuiEventFn>(&CQVGuiSaveNamePanel::HandleCancelButton));
    // Centred on the screen.
    if (manager != nullptr) {
        CQVGuiExtent extent = GetExtent();
        extent.m_nLeft = (manager->GetWidth() - extent.m_nWidth) / 2;
        extent.m_nTop = (manager->GetHeight() - extent.m_nHeight) / 2;
        SetExtent(extent);
    }
}

// An empty name passes, as the loop finds nothing to refuse. The cast keeps bytes above 127 from
// turning negative.
int CQVGuiSaveNamePanel::IsValidSaveName(const CQelString& name) {
    for (const char* p = name.CStr(); *p != '\0'; ++p) {
        if (!CQVGuiSaveGameEditBox::IsNameCharacter(static_cast<unsigned char>(*p))) {
            return 0;
        }
    }
    return 1;
}

void CQVGuiSaveNamePanel::Close() {
    MarkForDeletion(0);
    if (m_pManager != nullptr) {
        m_pManager->PopModalPanel();
    }
}

void CQVGuiSaveNamePanel::HandleOkButton(CQVGuiControl* control) {
    // A last event value of 0 is ignored. HandleInputEvent passes null, having tested the value
    // itself.
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    const CQelString name = m_cEditBox.GetValue();
    // Closed first: a box the owner shows to say why it cannot save stays
    // on top of the save screen.
    Close();
    // m_pOwner is read after Close, so the panel object must outlive that call: Close may mark it
    // for deletion but not destroy it at once.
    if (m_pOwner != nullptr) {
        m_pOwner->WriteGame(name);
    }
}

void CQVGuiSaveNamePanel::HandleCancelButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    Close();
}

int CQVGuiSaveNamePanel::HandleInputEvent(int event, int value) {
    // Returns 1 for every event, used or not.
    if (value == 0) {
        return 1;
    }
    if (event == 39 || event == 45) {
        HandleOkButton(nullptr);
    } else if (event == 40 || event == 46) {
        HandleCancelButton(nullptr);
    }
    return 1;
}

void CQVGuiSaveNamePanel::OnPanelAdded() {
    m_cEditBox.SetFocus();
    CQVGuiPanel::OnPanelAdded();
    if (m_pManager != nullptr && !IsJoystickConnected() && !gDontMoveCursor_Mac) {
        // The position must be stored before the move, or the restore would return to the panel's
        // corner.
        m_pManager->StoreCurrentMousePosition();
        m_pManager->MoveMouseToPosition(m_cExtent.m_nLeft, m_cExtent.m_nTop);
        m_bMovedMouse = 1;
    }
}

void CQVGuiSaveNamePanel::OnPanelRemoved() {
    CQVGuiPanel::OnPanelRemoved();
    // Restores only if OnPanelAdded moved the mouse; otherwise no position was stored by this
    // panel.
    if (m_bMovedMouse && m_pManager != nullptr) {
        m_pManager->RestoreOldMousePosition();
    }
    m_bMovedMouse = 0;
}
