#include "CQVGuiStepScreen.h"

#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiStepParent.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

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
void StepSelectPressed(void* panel, CQVGuiControl* control) {
    StepSend(panel, control, 41);
}
void StepRecommendPressed(void* panel, CQVGuiControl* control) {
    StepSend(panel, control, 42);
}

}  // namespace

CQVGuiStepScreen::CQVGuiStepScreen(CQVGuiManager* manager, CQVCCreature* creature)
    : CQVGuiPanel(manager), m_pCreature(creature) {}

void CQVGuiStepScreen::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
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

void CQVGuiStepScreen::Close() {
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
    if (m_pParent != nullptr && m_pParent->GetStepPanel() != nullptr)
        m_pParent->GetStepPanel()->SetVisible(1);
    MarkForDeletion(0);
}
