/*
 * Runs the input, notice, description and closing work common to the step screens. The small
 * callbacks turn presses of on-screen buttons back into input events, so buttons and pad reach the
 * derived screen's handlers through the one switch in HandleInputEvent. A derived screen binds its
 * controls and loads the layout first, then wires the buttons and shapes the description label,
 * and only then shows texts. Close gives the view back to the parent and marks the screen for
 * deletion.
 */
#include "CQVGuiStepScreen.h"

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillFlowChart.h"
#include "CQVGuiStepParent.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr int kStepSecondAccept = 45;
constexpr int kStepSecondBack = 46;

// A control whose last event value is 0 sends nothing, while a null control counts as pressed. The
// panel has to be a step screen, since the cast is unchecked.
void StepSend(void* panel, CQVGuiControl* control, int event) {
    if (control == nullptr || control->GetLastEventValue() != 0)
        static_cast<CQVGuiStepScreen*>(panel)->HandleInputEvent(event, 1);
}
void StepAcceptPressed(void* panel, CQVGuiControl* control) {
    StepSend(panel, control, 39);
}
void StepBackPressed(void* panel, CQVGuiControl* control) {
    StepSend(panel, control, 40);
}
// Input 41 has no case of its own in HandleInputEvent, so it goes on to the derived screen's
// StepInput.
void StepSelectPressed(void* panel, CQVGuiControl* control) {
    StepSend(panel, control, 41);
}
void StepRecommendPressed(void* panel, CQVGuiControl* control) {
    StepSend(panel, control, 42);
}

}  // namespace

CQVGuiStepScreen::CQVGuiStepScreen(CQVGuiManager* manager, CQVCCreature* creature)
    : CQVGuiPanel(manager), m_pCreature(creature) {}

// Members are destroyed in reverse order of declaration, so the label would go before the list
// that still holds it as a row; the row is taken out first.
CQVGuiStepScreen::~CQVGuiStepScreen() {
    // The description label belongs to the screen.
    m_cDescList.ClearItems();
}

// A value of 0 skips the switch and goes straight to the panel. After a handler returns, the
// panel's handling still runs on this object, so a handler may mark the screen for deletion but
// must not delete it outright.
int CQVGuiStepScreen::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case CQVGuiControl::kEventAccept:
            case kStepSecondAccept:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                OnAcceptButton();
                break;
            case CQVGuiControl::kEventBack:
            case kStepSecondBack:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                HandleCancelButton();
                break;
            case 42:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                if (CanRecommend())
                    OnRecommendButton();
                break;
            case 57:
                m_cDescList.HandleInputEvent(49, 1);
                break;
            case 58:
                m_cDescList.HandleInputEvent(50, 1);
                break;
            default: {
                const int result = StepInput(event);
                // A result of 0 is returned too and keeps the input from the panel; only -1 lets
                // it through.
                if (result != -1)
                    return result;
                break;
            }
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiStepScreen::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    // Success is judged by the tag the control ends up with; a different one is counted as
    // unfound.
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

CQVCLevelUpStats* CQVGuiStepScreen::Stats() const {
    return m_pCreature != nullptr ? dynamic_cast<CQVCLevelUpStats*>(m_pCreature->m_pStats) : nullptr;
}

void CQVGuiStepScreen::Notice(uint32_t strRef) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    box->SetMessage(strRef);
    // The box belongs to the in-game GUI, so a callback left by an earlier use is cleared before
    // it is shown.
    box->SetCallback(nullptr, nullptr);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiStepScreen::SetUpStepButtons(CQVGuiButton& accept, CQVGuiButton& back, CQVGuiButton* select,
                                        CQVGuiButton& recommended) {
    using Fn = CQVGuiCallback;
    accept.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&StepAcceptPressed));
    back.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&StepBackPressed));
    if (select != nullptr) {
        select->AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&StepSelectPressed));
        select->SetFlag(CQVGuiControl::kTakesFocus, 0);
    }
    recommended.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&StepRecommendPressed));
    for (CQVGuiButton* b : {&accept, &back, &recommended})
        b->SetFlag(CQVGuiControl::kTakesFocus, 0);
    OrvekAddButtonIcon(&accept, 'a');
    OrvekAddButtonIcon(&back, 'b');
    OrvekAddButtonIcon(&recommended, 'y');
}

void CQVGuiStepScreen::SetUpDescription(float scale) {
    m_cDescList.m_nMoveSound = 1;
    CQVGuiLabel* proto = m_cDescList.m_pProtoItem != nullptr ? m_cDescList.m_pProtoItem->AsLabel() : nullptr;
    if (proto != nullptr) {
        CQVGuiExtent e = proto->GetExtent();
        // The cast drops the fraction: a prototype 25 high at scale 1.5 gives 37.
        e.m_nHeight = static_cast<int>(e.m_nHeight * scale);
        m_cDescription.Initialize(e, proto, 1.0f);
    }
}

void CQVGuiStepScreen::ShowDescription(const CQelString& text, float scale) {
    m_cDescription.SetText(text);
    // The same label is added again below, so its old row has to go first. The text is set before
    // this because the height is measured from it.
    m_cDescList.ClearItems();
    CQVGuiExtent e = m_cDescription.GetExtent();
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    e.m_nHeight = static_cast<int>(height * scale);
    m_cDescription.SetExtent(e);
    CQVGuiControl* item = &m_cDescription;
    m_cDescList.AddControls(&item, 1, 0, 0, 0);
    m_cDescList.SetSelectedControl(0, 0);
}

void CQVGuiStepScreen::Close() {
    // The pop names no panel, so this screen must be the top modal panel when Close runs.
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
    if (m_pParent != nullptr && m_pParent->GetStepPanel() != nullptr)
        m_pParent->GetStepPanel()->SetVisible(1);
    MarkForDeletion(0);
}

void CQVGuiStepScreen::ShowLockedSelect(CQVGuiButton& select, const CQelString& text, int glyph) {
    select.SetText(text);
    select.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_GREEN);
    select.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_ICON_COLOR;
    if (glyph)
        OrvekAddButtonIcon(&select, 'x');
}

int CQVGuiStepScreen::ChartNodeUnderMouse(const CQVGuiListBox& list) {
    CQVGuiControl* selected = list.GetSelectedControl();
    CQVGuiSkillFlow* row = selected != nullptr ? selected->AsSkillFlow() : nullptr;
    return row != nullptr ? row->SkillHitCheckMouse(list.m_nLastLocalX, list.m_nLastLocalY)
                          : CQVGuiSkillFlow::kNoNode;
}
