/*
 * Runs the computer terminal panel: it wires the layout's controls, puts the spoken line into a
 * scrolling list and shows the leader's skills and supplies. The line lives in the base's message
 * label, which is not in the layout; the constructor styles it from the message list's prototype,
 * and SetDialogMessage resizes it and puts it back as the list's one item. SetDialogMessage and
 * SetReplies both call UpdateSkills, so the figures are read anew at those points and not on every
 * frame. The hum object lives as long as the panel but sounds only between OnPanelAdded and
 * OnPanelRemoved.
 */
#include "CQVGuiDialogComputer.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSkill.h"
#include "CQelSoundSource.h"
#include "CResRef.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"

namespace {

// Gives an empty text when the rules or their skill table are not there or the index is past the
// table's end, so the panel can still be built then.
CQelString ComputerSkillName(uint8_t skill) {
    const CQVRules* rules = g_pRules;
    if (rules == nullptr || rules->m_lstSkills == nullptr || skill >= rules->m_nNumSkills)
        return CQelString();
    return GuiTalkText(static_cast<uint32_t>(rules->m_lstSkills[skill].m_nNameStrref));
}

CQelString ComputerNumber(int value) {
    CQelString text;
    text.Format("%d", value);
    return text;
}

}  // namespace

CQVGuiDialogComputer::CQVGuiDialogComputer(CQVGuiManager* manager) : CQVGuiDialog(manager) {
    // The sound is only prepared here; OnPanelAdded starts it.
    m_pHum = new CQelSoundSource(CResRef("computer_lp_04"));
    m_pHum->SetLooping(1);
    m_pHum->SetVolume(30);
    StartLoadFromLayout(CResRef("computer_p"), 1, 1);
    InitControl(m_cComputerSkillName, CQelString("LBL_COMP_SKILL"), 1, 1);
    InitControl(m_cComputerSkillRank, CQelString("LBL_COMP_SKILL_VAL"), 1, 1);
    InitControl(m_cRepairSkillName, CQelString("LBL_REP_SKILL"), 1, 1);
    InitControl(m_cRepairSkillRank, CQelString("LBL_REP_SKILL_VAL"), 1, 1);
    InitControl(m_cSpikesCaption, CQelString("LBL_COMP_SPIKES"), 1, 1);
    InitControl(m_cSpikesCount, CQelString("LBL_COMP_SPIKES_VAL"), 1, 1);
    InitControl(m_cRepairPartsCaption, CQelString("LBL_REP_UNITS"), 1, 1);
    InitControl(m_cRepairPartsCount, CQelString("LBL_REP_UNITS_VAL"), 1, 1);
    InitControl(m_cMessageList, CQelString("LB_MESSAGE"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cReplyList, CQelString("LB_REPLIES"), 1, 1);
    StopLoadFromLayout();
    m_cComputerSkillName.SetText(ComputerSkillName(kComputerSkill));
    m_cRepairSkillName.SetText(ComputerSkillName(kRepairSkill));

    CQVGuiLabel* replyProto =
        m_cReplyList.m_pProtoItem != nullptr ? m_cReplyList.m_pProtoItem->AsLabel() : nullptr;
    const CQVGuiExtent inner = m_cReplyList.GetInnerExtent();
    // Rows are as wide as the list's inside less the padding on both sides: an inner width of 400
    // with a padding of 4 gives 392. The height is a fixed 20 pixels, not scaled with the text.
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
    // Without a label as prototype, m_vReplyColour keeps the value it had from the base, and the
    // message label is still given that same colour below.
    if (messageProto != nullptr) {
        m_cMessageLabel.Initialize(messageProto->GetExtent(), messageProto, 1.0f);
        m_vReplyColour = messageProto->m_cText.m_cParams.m_vColor;
    }
    m_cMessageLabel.m_cText.m_cParams.SetColor(m_vReplyColour);
    m_vHighlightColour = CGuiInGame::COLOR_WHITE;
    CQVGuiDialog::Reset();
}

CQVGuiDialogComputer::~CQVGuiDialogComputer() {
    delete m_pHum;
    m_pHum = nullptr;
    // The list's item is a member of the base class, not an object made for the list, so it is
    // taken out before the list is destroyed.
    m_cMessageList.ClearItems();
    if (m_pManager != nullptr) {
        m_pManager->ForgetControl(&m_cMessageList);
        for (CQVGuiLabel* label :
             {&m_cComputerSkillName, &m_cComputerSkillRank, &m_cRepairSkillName, &m_cRepairSkillRank,
              &m_cSpikesCaption, &m_cSpikesCount, &m_cRepairPartsCaption, &m_cRepairPartsCount})
            m_pManager->ForgetControl(label);
        for (CQVGuiLabel& bar : m_aBars)
            m_pManager->ForgetControl(&bar);
    }
}

void CQVGuiDialogComputer::OnPanelAdded() {
    if (m_pHum != nullptr)
        m_pHum->Play();
    CQVGuiPanel::OnPanelAdded();
}

// The hum is stopped but kept, so the panel can be added again; the destructor deletes it.
void CQVGuiDialogComputer::OnPanelRemoved() {
    if (m_pHum != nullptr)
        m_pHum->Stop();
    CQVGuiPanel::OnPanelRemoved();
}

// A screen of 1280 x 1024 with background kind 3 gives "1280x960back3". A size that is not listed,
// such as 1920 x 1080, gives "800x600back3".
CQelString CQVGuiDialogComputer::GetFullScreenBG() {
    const unsigned w = g_nScreenWidth;
    const unsigned h = g_nScreenHeight;
    const char* size = w == 1024 && h == 768                  ? "1024x768"
                       : w == 1280 && (h == 960 || h == 1024) ? "1280x960"
                       : w == 1600 && h == 1200               ? "1600x1200"
                                                              : "800x600";
    CQelString name;
    name.Format("%sback%d", size, static_cast<int>(m_nFullScreenBG));
    return name;
}

void CQVGuiDialogComputer::UpdateSkills() {
    CClientQelAppInternal* client = QVScreenClient();
    CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
    CQVCCreature* character = party != nullptr ? party->GetPlayerCharacter() : nullptr;
    CQVSCreature* creature = character != nullptr ? character->GetServerCreature() : nullptr;
    // The ranks come from the client creature's stats and the items from its server creature, yet
    // without the server creature neither is updated.
    if (creature == nullptr)
        return;
    if (const CQVCCreatureStats* stats = character->m_pStats) {
        m_cComputerSkillRank.SetText(ComputerNumber(stats->GetSkillRank(kComputerSkill)));
        m_cRepairSkillRank.SetText(ComputerNumber(stats->GetSkillRank(kRepairSkill)));
    }
    // Stacks are added up, not counted: two spike stacks of 3 and 5 show 8. A creature without an
    // item repository shows 0 for both, while missing stats leave the old ranks in place.
    int spikes = 0;
    int parts = 0;
    CItemRepository* carried = creature->GetItemRepository(1);
    for (int i = 0; carried != nullptr && i < carried->GetItemCount(); ++i) {
        const CQVSItem* item = carried->ItemListGetItem(i);
        if (item == nullptr)
            continue;
        // CompareNoCase is 1 for equal texts.
        if (item->m_sTag.CompareNoCase("k_computer_spike"))
            spikes += static_cast<int>(item->m_nStackSize);
        else if (item->m_sTag.CompareNoCase("k_repair_part"))
            parts += static_cast<int>(item->m_nStackSize);
    }
    m_cSpikesCount.SetText(ComputerNumber(spikes));
    m_cRepairPartsCount.SetText(ComputerNumber(parts));
}

int CQVGuiDialogComputer::HandleInputEvent(int event, int value) {
    // Scrolling needs a non-zero value. The event then still goes to the base unchanged, and the
    // base's answer is the result.
    if (value != 0 && (event == 57 || event == 58))
        m_cMessageList.HandleInputEvent(event == 57 ? CQVGuiControl::kEventUp : CQVGuiControl::kEventDown,
                                        value);
    return CQVGuiDialog::HandleInputEvent(event, value);
}

void CQVGuiDialogComputer::SetDialogMessage(const CQelString& text) {
    UpdateSkills();
    CQVGuiDialog::SetDialogMessage(text);
    // The list copies the visibility that the base call left on the label. When the label is
    // hidden the old item stays in the list, as nothing of it is seen.
    m_cMessageList.SetVisible(m_cMessageLabel.IsVisible());
    if (!m_cMessageLabel.IsVisible())
        return;
    // The item is removed, resized and added again so that the list takes it in with its new
    // height.
    m_cMessageList.ClearItems();
    CQVGuiExtent e = m_cMessageLabel.GetExtent();
    const int ideal = m_cMessageLabel.m_cText.GetIdealHeight();
    // An empty text still gets the height of one font line: a text measuring 140 makes the item
    // 140 high, an empty one in a 16-pixel font makes it 16.
    e.m_nHeight =
        m_cMessageLabel.GetText().CStr()[0] != '\0' ? ideal : m_cMessageLabel.m_cText.GetFontHeight();
    m_cMessageLabel.SetExtent(e);
    CQVGuiControl* item = &m_cMessageLabel;
    m_cMessageList.AddControls(&item, 1, 0, 0, 0);
    m_cMessageList.SetSelectedControl(0, 0);
}

void CQVGuiDialogComputer::SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare,
                                      int list) {
    // The base runs first so that the label's visibility set below is the one that lasts.
    CQVGuiDialog::SetReplies(count, texts, indices, spare, list);
    // The line stays on screen above the replies.
    if (list)
        m_cMessageLabel.SetVisible(1);
    UpdateSkills();
}
