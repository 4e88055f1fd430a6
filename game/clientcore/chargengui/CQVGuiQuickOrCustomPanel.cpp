/*
 * Builds the screen from its layout and turns control events into one of two results: a new
 * description in the list box, or a request to the parent to show another panel. Entering a button
 * runs SetDescription, which reuses one member label as the list's content; accepting a button
 * hands over to the parent. The parent arrives through SetParent after construction, so the
 * handlers that need it test it for null.
 */
#include "CQVGuiQuickOrCustomPanel.h"

#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CResRef.h"
#include "CTlkTable.h"
#include "OrvekFloatingButtonIcon.h"

namespace {

constexpr int kQorcSecondAccept = 45;
constexpr int kQorcSecondBack = 46;
constexpr int kQorcScrollUp = 57;
constexpr int kQorcScrollDown = 58;

}  // namespace

CQVGuiQuickOrCustomPanel::CQVGuiQuickOrCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPanel(manager), m_pCandidate(candidate) {
    // The Bind calls stay between the start and stop of the layout load, because they fill the
    // controls from the layout that is open at that point.
    StartLoadFromLayout(CResRef("qorcpnl_p"), 1, 1);
    Bind(m_cQuick, "QUICK_CHAR_BTN");
    Bind(m_cCustom, "CUST_CHAR_BTN");
    Bind(m_cDescriptionList, "LB_DESC");
    Bind(m_cAnalog, "LBL_RANALOG");
    Bind(m_cBack, "BTN_BACK");
    StopLoadFromLayout();
    // The description takes the look of the list's item prototype.
    CQVGuiLabel* proto = m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel()
                                                                     : nullptr;
    // Without a label prototype the description keeps its default-constructed look, but it still
    // gets an owner and can still be shown.
    if (proto != nullptr)
        m_cDescription.Initialize(proto->GetExtent(), proto, 1.0f);
    m_cDescription.SetOwner(this);

    m_cQuick.m_cBorder.m_cParams.SetPulsingAlpha(1, 1, 0);
    m_cCustom.m_cBorder.m_cParams.SetPulsingAlpha(1, 1, 0);
    using Fn = CQVGuiEventFn;
    m_cQuick.AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<Fn>(&CQVGuiQuickOrCustomPanel::OnEnterQuickCharacterButton));
    m_cCustom.AddEvent(CQVGuiControl::kEventEnter, this,
                       static_cast<Fn>(&CQVGuiQuickOrCustomPanel::OnEnterCustomCharacterButton));
    // Both accept codes lead to the same handler, so a button reacts alike to kEventAccept and to
    // 45.
    for (int event : {CQVGuiControl::kEventAccept, kQorcSecondAccept}) {
        m_cQuick.AddEvent(event, this, static_cast<Fn>(&CQVGuiQuickOrCustomPanel::OnSelectQuickCharacterButton));
        m_cCustom.AddEvent(event, this, static_cast<Fn>(&CQVGuiQuickOrCustomPanel::OnSelectCustomCharacterButton));
    }
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    OrvekAddButtonIcon(&m_cBack, 'b');
    SetActiveControl(&m_cQuick);
}

CQVGuiQuickOrCustomPanel::~CQVGuiQuickOrCustomPanel() {
    // The list box holds the description without owning it.
    m_cDescriptionList.ClearItems();
}

void CQVGuiQuickOrCustomPanel::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    // A control whose tag differs from the requested one after InitControl is counted, and
    // construction carries on.
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

void CQVGuiQuickOrCustomPanel::OnEnterQuickCharacterButton(CQVGuiControl* control) {
    // An event value of 0 is ignored, so the text changes only on a nonzero enter event.
    if (control->GetLastEventValue() != 0)
        SetDescription(241);
}

void CQVGuiQuickOrCustomPanel::OnEnterCustomCharacterButton(CQVGuiControl* control) {
    if (control->GetLastEventValue() != 0)
        SetDescription(242);
}

void CQVGuiQuickOrCustomPanel::OnSelectQuickCharacterButton(CQVGuiControl* control) {
    if (control->GetLastEventValue() != 0 && m_pParent != nullptr)
        m_pParent->SetVisiblePanel(CQVGuiMainCharGen::kQuick);
}

void CQVGuiQuickOrCustomPanel::OnSelectCustomCharacterButton(CQVGuiControl* control) {
    if (control->GetLastEventValue() != 0 && m_pParent != nullptr)
        m_pParent->SetVisiblePanel(CQVGuiMainCharGen::kCustom);
}

void CQVGuiQuickOrCustomPanel::SetDescription(uint32_t strRef) {
    m_cDescription.SetText(g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(strRef) : CQelString());
    // The label is a member that is added again on each call, so the list is emptied first;
    // otherwise it would hold the same control twice.
    m_cDescriptionList.ClearItems();
    CQVGuiExtent extent = m_cDescription.GetExtent();
    // Empty text, which is also what a missing talk table gives, takes the height of one font line
    // instead of a measured height.
    const int height = m_cDescription.GetText().CStr()[0] != 0 ? m_cDescription.m_cText.GetIdealHeight()
                                                               : m_cDescription.m_cText.GetFontHeight();
    extent.m_nHeight = height;
    m_cDescription.SetExtent(extent);
    CQVGuiControl* item = &m_cDescription;
    m_cDescriptionList.AddControls(&item, 1, 0, 0, 1);
    m_cDescriptionList.SetSelectedControl(0, 0);
}

// Only presses are treated specially; releases go straight to the base class. Back is consumed
// here, and the scroll codes become up and down for the list box, whose result is returned.
int CQVGuiQuickOrCustomPanel::HandleInputEvent(int input, int pressed) {
    if (pressed) {
        if (input == CQVGuiControl::kEventBack || input == kQorcSecondBack) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            CQVGuiMainCharGen* parent = m_pParent;
            // The generation screen retires this panel with the others.
            if (parent != nullptr)
                parent->RemoveSubPanels();
            else
                MarkForDeletion(0);
            return 1;
        }
        // This code only gets its sound here. It is not consumed, so it still reaches the base
        // class below.
        if (input == kQorcSecondAccept && m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
        if (input == kQorcScrollUp)
            return m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
        if (input == kQorcScrollDown)
            return m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
    }
    return CQVGuiPanel::HandleInputEvent(input, pressed);
}
