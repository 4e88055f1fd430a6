/*
 * Runs a modal list that closes on accept or back. The constructor binds the controls to the
 * layout and prepares the embedded entries; SetSkillList then fills as many as are needed and
 * passes pointers to them to the list box. A press on OK is turned into an ordinary accept event,
 * so HandleInputEvent is the one place that closes the box.
 */
#include "CQVGuiSkillInfoBox.h"

#include "CQVGuiManager.h"
#include "CResRef.h"

namespace {

constexpr int kInfoBoxSecondAccept = 45;
constexpr int kInfoBoxSecondBack = 46;

void InfoBoxOkPressed(void* panel, CQVGuiControl* control) {
    // A null control counts as a press, while a control whose last event value is 0 is ignored.
    if (panel != nullptr && (control == nullptr || control->GetLastEventValue() != 0))
        static_cast<CQVGuiSkillInfoBox*>(panel)->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
}

}  // namespace

CQVGuiSkillInfoBox::CQVGuiSkillInfoBox(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("skillinfo_p"), 1, 1);
    Bind(m_cList, "LB_SKILLS");
    Bind(m_cMessage, "LBL_MESSAGE");
    Bind(m_cOk, "BTN_OK");
    StopLoadFromLayout();

    m_cList.SetEnabled(0);
    m_cList.m_bScrollOnly = 1;
    m_cList.m_nMoveSound = 1;
    CQVGuiLabelHilight* proto =
        m_cList.m_pProtoItem != nullptr ? m_cList.m_pProtoItem->AsLabelHilight() : nullptr;
    const int width = m_cList.GetInnerExtent().m_nWidth - 2 * m_cList.m_nPadding;
    for (CQVGuiInGameSkillEntry& entry : m_aEntries) {
        if (proto != nullptr)
            entry.Initialize(proto->m_cText, proto->m_cBorder, proto->m_cHilight, width);
        entry.SetOwner(&m_cList);
    }
    m_cOk.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cOk.AddEvent(CQVGuiControl::kEventAccept, this, &InfoBoxOkPressed);
    CenterPanel();
    m_pCallbackTarget = nullptr;
    m_pCallback = nullptr;
}

// The entries are declared after the list and so are destroyed before it; without this call the
// list would still hold pointers to them.
CQVGuiSkillInfoBox::~CQVGuiSkillInfoBox() {
    // The entries belong to the box, not to the list.
    m_cList.ClearItems();
}

void CQVGuiSkillInfoBox::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    // A tag that differs after InitControl is counted as missing from the layout.
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

void CQVGuiSkillInfoBox::SetSkillList(const int* ids, int count, int kind) {
    // Clamps the count to the array: 25 ids show 20, and a null array or a negative count shows
    // none.
    m_nShown = ids == nullptr || count < 0 ? 0 : count < kEntries ? count : kEntries;
    CQVGuiControl* items[kEntries];
    for (int i = 0; i < m_nShown; ++i) {
        m_aEntries[i].SetSkill(ids[i], kind);
        items[i] = &m_aEntries[i];
    }
    m_cList.AddControls(items, m_nShown, 0, 1, 0);
    SetActiveControl(&m_cList);
}

int CQVGuiSkillInfoBox::HandleInputEvent(int event, int value) {
    if (value != 0 && (event == CQVGuiControl::kEventAccept || event == kInfoBoxSecondAccept ||
                       event == kInfoBoxSecondBack)) {
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
        if (!GetFlag(kDeletePending))
            MarkForRemoval(0);
        if (m_pManager != nullptr)
            m_pManager->PopModalPanel();
        if (m_pCallback != nullptr)
            m_pCallback(m_pCallbackTarget, nullptr);
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiSkillInfoBox::OnPanelRemoved() {
    m_pCallback = nullptr;
    m_pCallbackTarget = nullptr;
    CQVGuiPanel::OnPanelRemoved();
}
