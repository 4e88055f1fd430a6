/*
 * Lets the player type or draw a name and hands it to the path panel that opened the screen. On
 * opening, the edit box takes the parent's current name, or a random one if that is empty. Every
 * way of accepting ends in HandleDoneButton, which trims, tests and stores the name before telling
 * the parent; backing out ends in HandleCancelButton, which stores nothing. SetParentPanel has to
 * be called first, because m_nParentKind decides which class the parent is cast to.
 */
#include "CQVGuiNameChargen.h"

#include <cstring>

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiCustomPanel.h"
#include "CQVGuiQuickPanel.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// The screen takes these two codes as equals of kEventAccept and kEventBack.
constexpr int kNameSecondAccept = 45;
constexpr int kNameSecondBack = 46;
constexpr int kNameRandomEvent = 42;
constexpr uint32_t kNameFemaleParts = 6;
constexpr uint32_t kNameMaleParts = 5;

}  // namespace

CQVGuiNameChargen::CQVGuiNameChargen(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPanel(manager), m_pCandidate(candidate) {
    StartLoadFromLayout(CResRef("name_p"), 1, 1);
    Bind(m_cDone, "END_BTN");
    Bind(m_cMainTitle, "MAIN_TITLE_LBL");
    Bind(m_cSubTitle, "SUB_TITLE_LBL");
    Bind(m_cRandom, "BTN_RANDOM");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cName, "NAME_BOX_EDIT");
    StopLoadFromLayout();
    using Fn = CQVGuiEventFn;
    m_cDone.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiNameChargen::HandleDoneButton));
    m_cDone.AddEvent(kNameSecondAccept, this, static_cast<Fn>(&CQVGuiNameChargen::HandleDoneButton));
    m_cRandom.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cRandom.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnYButtonPressed));
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    OrvekAddButtonIcon(&m_cDone, 'a');
    OrvekAddButtonIcon(&m_cBack, 'b');
    OrvekAddButtonIcon(&m_cRandom, 'y');
    m_cDone.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_bGenerated = 0;
    // Typed names stop at 18 characters; the generator is asked for 15, which fits.
    m_cName.m_cText.m_nMaxLength = kMaxNameLength;
    m_cName.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiNameChargen::HandleDoneButton));
}

void CQVGuiNameChargen::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

// The casts are unchecked, so the kind given to SetParentPanel has to match the panel's real
// class. Without a parent, or with kind 0, the name is empty.
CQelString CQVGuiNameChargen::ParentName() const {
    if (m_nParentKind == kParentQuick && m_pParent != nullptr)
        return static_cast<CQVGuiQuickPanel*>(m_pParent)->GetCurrentName();
    if (m_nParentKind == kParentCustom && m_pParent != nullptr)
        return static_cast<CQVGuiCustomPanel*>(m_pParent)->GetCurrentName();
    return CQelString();
}

void CQVGuiNameChargen::OnPanelAdded() {
    m_cName.SetFocus();
    CQVGuiPanel::OnPanelAdded();
    const CQelString name = ParentName();
    // A name chosen on an earlier visit is kept; only an empty one is replaced by a random name.
    if (name.CStr()[0] != 0)
        m_cName.SetValue(name);
    else
        HandleRandomName();
}

void CQVGuiNameChargen::HandleRandomName() {
    // A missing candidate or missing statistics falls back to the male name parts.
    const bool female = m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr &&
                        m_pCandidate->m_pStats->m_nGender == 1;
    m_cName.SetValue(m_cNameGen.GetRandomName(CRACE_HUMAN, female ? kNameFemaleParts : kNameMaleParts,
                                              kRandomNameLength));
    // Stays 1 for the rest of the screen's life, even if the player then types another name.
    m_bGenerated = 1;
}

CQelString CQVGuiNameChargen::TrimTrailingBlanks(const CQelString& text) {
    const char* s = text.CStr();
    size_t n = std::strlen(s);
    // "Ann" followed by a blank and a tab goes from 5 characters to 3. Testing n first stops the
    // loop at the start of a text made only of blanks. Leading blanks are kept.
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    return CQelString(s, static_cast<int>(n));
}

void CQVGuiNameChargen::HandleDoneButton(CQVGuiControl* control) {
    // Ignores events whose value is 0. A direct call without a control skips this test.
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    // Trimmed before the test: a name of blanks only is refused like an
    // empty one.
    const CQelString name = TrimTrailingBlanks(m_cName.GetValue());
    if (name.CStr()[0] == 0) {
        CGuiInGame* gui = QVScreenInGameGui();
        CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
        if (box != nullptr && m_pManager != nullptr) {
            box->SetAllowCancel(0);
            // The box is shared with CQVGuiPathPanel::AskToCancel, which leaves its own callback
            // in it. Without this line, closing the message could still run that cancel.
            box->SetCallback(nullptr, nullptr);
            box->SetMessage(kEmptyNameMessage);
            m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
        }
        return;
    }
    if (m_pCandidate != nullptr)
        m_pCandidate->SetName(name, CQelString());
    if (m_nParentKind == kParentQuick && m_pParent != nullptr)
        static_cast<CQVGuiQuickPanel*>(m_pParent)->NameCreationCompleted();
    else if (m_nParentKind == kParentCustom && m_pParent != nullptr)
        static_cast<CQVGuiCustomPanel*>(m_pParent)->NameCreationCompleted();
    MarkForDeletion(0);
    // Pops the top modal panel, so this screen has to be on top again once the parent's callback
    // returns.
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
}

// Does nothing without a parent, as there would be no panel to return to. Otherwise the parent is
// made visible before CancelledByChild runs on it.
void CQVGuiNameChargen::HandleCancelButton() {
    if (m_pParent == nullptr)
        return;
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
    m_pParent->SetVisible(1);
    MarkForDeletion(0);
    if (m_nParentKind == kParentQuick)
        static_cast<CQVGuiQuickPanel*>(m_pParent)->CancelledByChild();
    else if (m_nParentKind == kParentCustom)
        static_cast<CQVGuiCustomPanel*>(m_pParent)->CancelledByChild();
}

int CQVGuiNameChargen::HandleInputEvent(int input, int pressed) {
    // Only presses are handled here. Back and random are used up by returning 1, while accept just
    // plays its sound and goes on to the base class, as do releases.
    if (pressed) {
        if (input == CQVGuiControl::kEventBack || input == kNameSecondBack) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            HandleCancelButton();
            return 1;
        }
        if (input == kNameRandomEvent) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            HandleRandomName();
            return 1;
        }
        if (input == kNameSecondAccept && m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
    }
    return CQVGuiPanel::HandleInputEvent(input, pressed);
}
