/*
 * Shows a conversation in two alternating modes, a spoken line or a list of numbered replies.
 * SetDialogMessage enters message mode, where accept or a double click skips the line; SetReplies
 * leaves it, and accept then chooses the selected reply. The bits of m_nMessageState hold the
 * mode, whether a line is still waiting to be shown and whether the last dialog ended, and
 * HandleInputEvent decides by them. A choice travels as a row number through SelectReply to the
 * client shell's callback and then to the in-game GUI.
 */
#include "CQVGuiDialog.h"

#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "QVScreenServices.h"

CQVGuiDialog::CQVGuiDialog(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    CQVGuiDialog::Reset();
}

CQVGuiDialog::~CQVGuiDialog() {
    // The list does not own the reply labels: it lets go before they go.
    m_cReplyList.ClearItems();
    // The list and labels are members and die with this object, so the manager is made to drop
    // each of them first.
    if (m_pManager != nullptr) {
        m_pManager->ForgetControl(&m_cReplyList);
        m_pManager->ForgetControl(&m_cMessageLabel);
        for (CQVGuiLabel& label : m_aReplyLabels)
            m_pManager->ForgetControl(&label);
    }
}

// A GUI set on this dialog goes before the global one. The result can be null, and callers check
// for that.
CGuiInGame* CQVGuiDialog::GetInGameGui() const {
    return m_pGui != nullptr ? m_pGui : QVScreenInGameGui();
}

// Only the hover colours are bound here. The accept handler is added by SetReplies to the rows it
// fills.
void CQVGuiDialog::BindReplyLabels() {
    for (CQVGuiLabel& label : m_aReplyLabels) {
        label.SetOwner(this);
        label.AddEvent(CQVGuiControl::kEventEnter, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiDialog::SetReplyActive));
        label.AddEvent(CQVGuiControl::kEventLeave, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiDialog::SetReplyInactive));
    }
}

// Message state is left alone, so an ended or pending flag outlives a reset.
void CQVGuiDialog::Reset() {
    m_cReplyList.SetVisible(0);
    m_cMessageLabel.SetVisible(0);
    m_nHighlightedReply = -1;
    m_nReplyCount = 0;
    m_sMessage = CQelString();
    for (CQVGuiLabel& label : m_aReplyLabels) {
        label.m_cText.m_cParams.SetColor(m_vReplyColour);
        label.SetText(CQelString());
    }
}

void CQVGuiDialog::SetReplyActive(CQVGuiControl* control) {
    if (CQVGuiLabel* label = control != nullptr ? control->AsLabel() : nullptr)
        label->m_cText.m_cParams.SetColor(m_vHighlightColour);
}

void CQVGuiDialog::SetReplyInactive(CQVGuiControl* control) {
    if (CQVGuiLabel* label = control != nullptr ? control->AsLabel() : nullptr)
        label->m_cText.m_cParams.SetColor(m_vReplyColour);
}

// The bounds check also keeps out indices left in the array by an earlier, longer set of replies.
int CQVGuiDialog::GetReplyIndex(int row) const {
    if (row < 0 || row >= m_nReplyCount)
        return -1;
    return static_cast<int>(m_aReplyIndices[row]);
}

void CQVGuiDialog::EndDialog() {
    m_nMessageState |= kEnded;
    if (g_cClientShellServices.OnEndDialog != nullptr)
        g_cClientShellServices.OnEndDialog();
}

void CQVGuiDialog::SetDialogMessage(const CQelString& text) {
    m_cReplyList.SetVisible(0);
    m_cMessageLabel.SetVisible(0);
    // The text is stored because a delayed line is only put into the label later, by
    // ShowDialogMessage.
    m_sMessage = text;
    CGuiInGame* gui = GetInGameGui();
    // Only this branch clears kEnded, so a camera dialog waits once after an EndDialog and its
    // later lines are shown at once.
    if ((m_nMessageState & kEnded) && gui != nullptr && gui->IsCameraDialog()) {
        // The first line waits until the bottom letterbox is in place.
        m_nMessageState = static_cast<uint8_t>((m_nMessageState & ~kEnded) | kMessagePending);
    } else {
        ShowDialogMessage();
    }
    m_nMessageState |= kMessageMode;
}

void CQVGuiDialog::ShowDialogMessage() {
    // Clearing the pending flag is what lets the player skip the line from now on.
    m_nMessageState &= static_cast<uint8_t>(~kMessagePending);
    CGuiInGame* gui = GetInGameGui();
    // With no GUI to ask, subtitles count as on. m_bForceText overrides the option for one line
    // and is then spent.
    const int subtitles = gui != nullptr ? gui->GetSubtitlesOption() : 1;
    if (subtitles || (gui != nullptr && gui->m_bForceText)) {
        m_cMessageLabel.SetText(m_sMessage);
        if (gui != nullptr)
            gui->m_bForceText = 0;
    }
    m_cMessageLabel.SetVisible(1);
}

void CQVGuiDialog::SetReplies(int count, const CQelString* texts, const uint32_t* indices, int, int list) {
    // Reset has to come before the count is set, since it puts the count back to 0 and hides the
    // list.
    Reset();
    m_nReplyCount = count < 0 ? 0 : count > kMaxReplies ? kMaxReplies : count;
    CQVGuiControl* listed[kMaxReplies];
    int listedCount = 0;
    for (int i = 0; i < m_nReplyCount; ++i) {
        // Rows with empty text keep their number and index but are not listed. The texts "Yes", ""
        // and "No" give "1. Yes" and "3. No", with a reply count of 3 and two listed labels.
        m_aReplyIndices[i] = indices != nullptr ? indices[i] : 0;
        if (texts == nullptr || texts[i].CStr()[0] == '\0')
            continue;
        CQVGuiLabel& label = m_aReplyLabels[i];
        CQelString line;
        line.Format("%d. ", i + 1);
        label.SetText(line + texts[i]);
        label.ReSetFont();
        CQVGuiExtent e = label.GetExtent();
        label.SetExtent(e);
        // The height is read only after the text, font and extent are set, so that it fits this
        // reply and not the label's previous one.
        e.m_nHeight = label.m_cText.GetIdealHeight();
        label.SetExtent(e);
        label.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiDialog::HandleSelectReply));
        // The row, not the list position, is what the choice hands back.
        label.SetUserValue(i);
        listed[listedCount++] = &label;
    }
    // When list is 0 the labels are filled but the list stays hidden and no reply is highlighted.
    if (list) {
        m_cReplyList.AddControls(listed, listedCount, 0, 0, 1);
        m_cReplyList.SetVisible(1);
        SetActiveControl(&m_cReplyList, 0);
        m_nHighlightedReply = 0;
        m_cReplyList.SetSelectedControl(0, 0);
    }
    m_nMessageState &= static_cast<uint8_t>(~kMessageMode);
    if (m_pManager != nullptr) {
        // Replays the mouse's present position, so that a reply appearing under a resting pointer
        // is noticed without a movement.
        m_pManager->HandleMouseMove(m_pManager->m_nMouseX, m_pManager->m_nMouseY);
    }
}

// Takes a row, not a value from m_aReplyIndices. A row out of range, such as the -1 sent when
// nothing is selected, is refused before anyone is told.
int CQVGuiDialog::SelectReply(int index) {
    if (index < 0 || index >= m_nReplyCount)
        return 0;
    if (g_cClientShellServices.OnDialogOptionChosen != nullptr)
        g_cClientShellServices.OnDialogOptionChosen(index);
    if (CGuiInGame* gui = GetInGameGui()) {
        gui->SetDialogSelection(index, m_nReplyCount, 1);
        gui->UpdateDialog();
    }
    return 1;
}

void CQVGuiDialog::HandleSelectReply(CQVGuiControl*) {
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    SelectListedReply();
}

void CQVGuiDialog::SelectListedReply() {
    CQVGuiControl* chosen = m_cReplyList.GetSelectedControl();
    // In the example of "1. Yes" and "3. No", the second listed label carries user value 2, so row
    // 2 is chosen and not list position 1.
    SelectReply(chosen != nullptr ? static_cast<int>(chosen->GetUserValue()) : -1);
}

void CQVGuiDialog::SkipLine() {
    if (CGuiInGame* gui = GetInGameGui())
        gui->SkipDialogLine(m_oidOwner);
}

int CQVGuiDialog::HandleInputEvent(int event, int value) {
    if (value == 0)
        return 0;
    const int messageMode = (m_nMessageState & kMessageMode) != 0;
    const int pending = (m_nMessageState & kMessagePending) != 0;
    if (event == CQVGuiControl::kEventDoubleClick && messageMode && !pending) {
        SkipLine();
        return 1;
    }
    // These events pick a row directly: kEventReplyFirst + 2 chooses the reply numbered 3. One
    // beyond the count is swallowed without effect.
    if (event >= kEventReplyFirst && event <= kEventReplyLast) {
        const int index = event - kEventReplyFirst;
        if (index < m_nReplyCount) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            SelectReply(index);
        }
        return 1;
    }
    if (event == CQVGuiControl::kEventAccept || event == 45) {
        if (!messageMode) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            SelectListedReply();
        } else if (!pending) {
            // A line still waiting to be shown cannot be skipped; the press is used up all the
            // same.
            SkipLine();
        }
        return 1;
    }
    // The highlight stops at both ends and does not wrap. It is tracked beside the list's own
    // selection, which is the one SelectListedReply reads.
    if ((event == CQVGuiControl::kEventUp || event == CQVGuiControl::kEventStickUp) &&
        m_nHighlightedReply > 0)
        --m_nHighlightedReply;
    if ((event == CQVGuiControl::kEventDown || event == CQVGuiControl::kEventStickDown) &&
        m_nHighlightedReply < m_nReplyCount - 1)
        ++m_nHighlightedReply;
    // In message mode only enter and leave reach the panel, so other input cannot move the hidden
    // list.
    if (messageMode && event != CQVGuiControl::kEventEnter && event != CQVGuiControl::kEventLeave)
        return 1;
    return CQVGuiPanel::HandleInputEvent(event, value);
}
