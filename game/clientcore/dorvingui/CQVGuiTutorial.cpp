#include "CQVGuiTutorial.h"

#include "CQVGuiControl.h"
#include "CQVGuiManager.h"

// The buttons reach the box through the message box's own events, as 502
// and 503 with the button's event value: a release turns no page.
CQVGuiTutorial::CQVGuiTutorial(CQVGuiManager* manager) : CQVGuiMessageBox(manager) {}

CQVGuiTutorial::~CQVGuiTutorial() {
    m_lPages.SetSize(0);
}

void CQVGuiTutorial::ShowHelp(uint32_t page, uint32_t okText, uint32_t cancelText) {
    m_lPages.SetSize(0);
    m_nPage = 0;
    m_pAnchor = nullptr;
    // Still listed from its last showing with a removal pending: take it
    // out now so that it can be shown again.
    if (GetFlag(kRemovePending) || GetFlag(kDeletePending)) {
        SetFlag(kRemovePending, 0);
        SetFlag(kDeletePending, 0);
        SetFlag(kHoldPastUpdate, 0);
        if (m_pManager != nullptr)
            m_pManager->RemovePanel(this);
    }
    if (!m_bEnabled)
        return;
    m_lPages.Add(page);
    if (okText == kNoText && cancelText == kNoCancel) {
        SetAllowCancel(0);
        SetOkButtonMessage(kNextText);
    } else {
        SetAllowCancel(1);
        SetOkButtonMessage(okText);
        SetCancelButtonMessage(cancelText);
    }
    // The box fits its buttons and text to the page; set the texts first.
    SetMessage(page);
    if (m_pManager != nullptr)
        m_pManager->AddPanel(this, CQVGuiManager::kAddModal, 1);
}

void CQVGuiTutorial::ShowMultipleHelp(const uint32_t* pages, int count) {
    if (!m_bEnabled || pages == nullptr || count <= 0)
        return;
    ShowHelp(pages[0], kNoText, kNoCancel);
    for (int i = 1; i < count; ++i)
        m_lPages.Add(pages[i]);
    SetCancelButtonMessage(kBackText);
}

void CQVGuiTutorial::ShowPage(int page) {
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    m_nPage = page;
    SetAllowCancel(page > 0 ? 1 : 0);
    // Refits the box: its height follows the cancel button shown or not.
    SetMessage(m_lPages[page]);
    if (m_pAnchor != nullptr)
        PlaceAbove(m_pAnchor);
}

int CQVGuiTutorial::HandleInputEvent(int event, int down) {
    if (down) {
        const bool ok = event == CQVGuiControl::kEventAccept || event == kEventOk;
        const bool cancel = event == CQVGuiControl::kEventBack || event == 46 || event == kEventCancel;
        if (ok && m_nPage + 1 < m_lPages.m_nCount) {
            ShowPage(m_nPage + 1);
            return 1;
        }
        if (cancel && m_nPage > 0 && m_nPage < m_lPages.m_nCount) {
            ShowPage(m_nPage - 1);
            return 1;
        }
    }
    return CQVGuiMessageBox::HandleInputEvent(event, down);
}

CQVGuiExtent CQVGuiTutorial::ScreenExtent(CQVGuiControl* control) {
    CQVGuiExtent extent = control->GetExtent();
    if (CQVGuiPanel* panel = control->GetParentPanel()) {
        CQVGuiExtent offset;
        panel->GetExtentAccountingForPanelOffset(&offset);
        extent.m_nLeft += offset.m_nLeft;
        extent.m_nTop += offset.m_nTop;
    }
    return extent;
}

void CQVGuiTutorial::PlaceAbove(CQVGuiControl* control) {
    m_pAnchor = control;
    if (control == nullptr)
        return;
    const CQVGuiExtent target = ScreenExtent(control);
    SetExtent(CQVGuiExtent(target.m_nLeft, target.m_nTop - m_cExtent.m_nHeight, m_cExtent.m_nWidth,
                           m_cExtent.m_nHeight));
}

void CQVGuiTutorial::PlaceRightOf(CQVGuiControl* control) {
    if (control == nullptr)
        return;
    const CQVGuiExtent target = ScreenExtent(control);
    SetExtent(CQVGuiExtent(target.m_nLeft + target.m_nWidth,
                           target.m_nTop + target.m_nHeight / 2 - m_cExtent.m_nHeight / 2, m_cExtent.m_nWidth,
                           m_cExtent.m_nHeight));
}
