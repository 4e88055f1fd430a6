/*
 * Carries the steps that the quick and custom paths have in common. A screen is opened through
 * OpenStep, reports back through one of the Completed methods, and these refresh the main screen
 * before SetState moves the path on. Cancelling takes a detour through the shared message box,
 * whose callback calls CancelPanel only if the player accepted.
 */
#include "CQVGuiPathPanel.h"

#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiNameChargen.h"
#include "CQVGuiPortraitCharGen.h"
#include "QVScreenServices.h"

CQVGuiPathPanel::CQVGuiPathPanel(CQVGuiManager* manager, CQVCCreature* candidate, int afterPortrait, int play)
    : CQVGuiPanel(manager), m_pCandidate(candidate), m_nAfterPortrait(afterPortrait), m_nPlay(play) {}

void CQVGuiPathPanel::ConfirmCancel(void* panel, CQVGuiControl*) {
    CGuiInGame* gui = QVScreenInGameGui();
    // The cast relies on AskToCancel having registered its own this pointer, which is already a
    // CQVGuiPathPanel*.
    if (panel != nullptr && gui != nullptr && gui->m_pMessageBox != nullptr &&
        gui->m_pMessageBox->m_bAccepted)
        static_cast<CQVGuiPathPanel*>(panel)->CancelPanel();
}

void CQVGuiPathPanel::PortraitCreationCompleted() {
    // The main screen is refreshed before SetState, so the next step starts with the new portrait
    // on show.
    if (m_pParent != nullptr)
        m_pParent->PortraitChanged();
    SetState(m_nAfterPortrait);
}

void CQVGuiPathPanel::NameCreationCompleted() {
    if (m_pParent != nullptr && m_pCandidate != nullptr)
        m_pParent->SetNameString(m_pCandidate->GetName());
    SetState(m_nPlay);
}

CQelString CQVGuiPathPanel::GetCurrentName() const {
    return m_pParent != nullptr ? m_pParent->GetNameString() : CQelString();
}

void CQVGuiPathPanel::OpenPortraitScreen(int parentKind) {
    auto* screen = new CQVGuiPortraitCharGen(m_pManager, m_pCandidate);
    screen->SetParentPanel(this, parentKind);
    for (uint8_t part : {uint8_t(255), uint8_t(254)}) {
        // A part without a model is skipped.
        if (COzmObject* model = m_pCandidate->GetModel(part, 0))
            model->PlayAnimation("pause2", 1.0f, 0, 0.0f);
    }
    OpenStep(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen);
}

void CQVGuiPathPanel::OpenNameScreen(int parentKind) {
    auto* screen = new CQVGuiNameChargen(m_pManager, m_pCandidate);
    screen->SetParentPanel(this, parentKind);
    OpenStep(screen, CQVGuiManager::kAddModal);
}

// Takes over the screen: the manager gets it, or it is deleted here. Callers may go on using it
// only through a non-null result.
CQVGuiPanel* CQVGuiPathPanel::OpenStep(CQVGuiPanel* screen, int flags) {
    if (m_pManager != nullptr) {
        m_pManager->AddPanel(screen, flags, 1);
        return screen;
    }
    delete screen;
    return nullptr;
}

void CQVGuiPathPanel::AskToCancel(uint32_t message) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    // With no way to ask, nothing is cancelled and the path stays as it is.
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(1);
    box->SetMessage(message);
    // Replaces whatever callback the last user of the box left, before the box is shown.
    box->SetCallback(&CQVGuiPathPanel::ConfirmCancel, this);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}
