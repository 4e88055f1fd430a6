#include "CQVGuiDialogComputer.h"

#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CResRef.h"

CQVGuiDialogComputer::CQVGuiDialogComputer(CQVGuiManager* manager) : CQVGuiDialog(manager) {
    StartLoadFromLayout(CResRef("computer_p"), 1, 1);
    InitControl(m_cReplyList, CQelString("LB_REPLIES"), 1, 1);
    InitControl(m_cMessageList, CQelString("LB_MESSAGE"), 1, 1);
    StopLoadFromLayout();

    CQVGuiLabel* replyProto =
        m_cReplyList.m_pProtoItem != nullptr ? m_cReplyList.m_pProtoItem->AsLabel() : nullptr;
    const CQVGuiExtent inner = m_cReplyList.GetInnerExtent();
    const CQVGuiExtent rowExtent(0, 0, inner.m_nWidth - 2 * m_cReplyList.m_nPadding, 20);
    for (CQVGuiLabel& label : m_aReplyLabels) {
        if (replyProto != nullptr)
            label.Initialize(rowExtent, replyProto, 1.0f);
        else
            label.SetExtent(rowExtent);
    }
    BindReplyLabels();
    // The message label is the message list's only item, made like its
    // prototype; its text colour is the replies' colour too.
    CQVGuiLabel* messageProto =
        m_cMessageList.m_pProtoItem != nullptr ? m_cMessageList.m_pProtoItem->AsLabel() : nullptr;
    if (messageProto != nullptr) {
        m_cMessageLabel.Initialize(messageProto->GetExtent(), messageProto, 1.0f);
        m_vReplyColour = messageProto->m_cText.m_cParams.m_vColor;
    }
    m_cMessageLabel.m_cText.m_cParams.SetColor(m_vReplyColour);
    m_vHighlightColour = CGuiInGame::COLOR_WHITE;
    CQVGuiDialog::Reset();
}

CQVGuiDialogComputer::~CQVGuiDialogComputer() {
    m_cMessageList.ClearItems();
    if (m_pManager != nullptr)
        m_pManager->ForgetControl(&m_cMessageList);
}

int CQVGuiDialogComputer::HandleInputEvent(int event, int value) {
    if (value != 0 && (event == 57 || event == 58))
        m_cMessageList.HandleInputEvent(event == 57 ? CQVGuiControl::kEventUp : CQVGuiControl::kEventDown,
                                        value);
    return CQVGuiDialog::HandleInputEvent(event, value);
}

void CQVGuiDialogComputer::SetDialogMessage(const CQelString& text) {
    CQVGuiDialog::SetDialogMessage(text);
    m_cMessageList.SetVisible(m_cMessageLabel.IsVisible());
    if (!m_cMessageLabel.IsVisible())
        return;
    m_cMessageList.ClearItems();
    CQVGuiExtent e = m_cMessageLabel.GetExtent();
    const int ideal = m_cMessageLabel.m_cText.GetIdealHeight();
    e.m_nHeight =
        m_cMessageLabel.GetText().CStr()[0] != '\0' ? ideal : m_cMessageLabel.m_cText.GetFontHeight();
    m_cMessageLabel.SetExtent(e);
    CQVGuiControl* item = &m_cMessageLabel;
    m_cMessageList.AddControls(&item, 1, 0, 0, 0);
    m_cMessageList.SetSelectedControl(0, 0);
}

void CQVGuiDialogComputer::SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare,
                                      int list) {
    CQVGuiDialog::SetReplies(count, texts, indices, spare, list);
    // The line stays on screen above the replies.
    if (list)
        m_cMessageLabel.SetVisible(1);
}
