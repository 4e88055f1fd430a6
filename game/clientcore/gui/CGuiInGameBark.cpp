// The in-game GUI's side of the bark bubble and the area-transition prompt.
#include <cstdint>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVGuiBarkBubble.h"
#include "CQVGuiInGameAreaTransition.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"

namespace {

// The id that stands for no object. HideAreaTransition stores it in the panel, and
// UpdateAreaTransitionGUI reads it as a request to hide.
constexpr uint64_t kBarkTransitionNoObject = 0x7F000000;
constexpr float kGuiSameTransitionSquared = 1e-4f * 1e-4f;

}  // namespace

int CGuiInGame::GetBarkBubbleVisible(int* bottom) const {
    if (!PanelShown(m_pBarkBubble))
        return 0;
    // A hidden bubble returns before this, leaving the caller's value untouched.
    if (bottom != nullptr) {
        const CQVGuiExtent& at = m_pBarkBubble->GetExtent();
        // Added in 64 bits and then clamped, so a top near INT32_MAX plus a height cannot overflow
        // int.
        const int64_t edge = int64_t{at.m_nTop} + at.m_nHeight;
        *bottom = edge > INT32_MAX ? INT32_MAX : edge < INT32_MIN ? INT32_MIN : static_cast<int>(edge);
    }
    return 1;
}

void CGuiInGame::ClearBarkBubble() {
    if (m_pBarkBubble != nullptr)
        m_pBarkBubble->SetBark(kBarkTransitionNoObject, CQelString(), CQelString(), 0);
}

int CGuiInGame::GetInterfaceOffset() const {
    return m_pHud != nullptr ? m_pHud->GetInterfaceOffset() : 0;
}

void CGuiInGame::HideAreaTransition() {
    // While a transition is pending the panel keeps its object and is just pushed back. Its
    // contents still differ from the wanted state, so later updates come here again until nothing
    // is pending.
    if (m_pApp != nullptr && m_pApp->AreaTransitionPending()) {
        if (PanelShown(m_pAreaTransitionPanel))
            m_pManager->SendPanelToBack(m_pAreaTransitionPanel);
        return;
    }
    if (!m_bInitialized || m_pManager == nullptr || m_pAreaTransitionPanel == nullptr)
        return;
    m_pAreaTransitionPanel->SetTransitionObject(kBarkTransitionNoObject, Vector(0.0f, 0.0f, 0.0f));
    if (PanelShown(m_pAreaTransitionPanel))
        m_pManager->RemovePanel(m_pAreaTransitionPanel);
}

void CGuiInGame::UpdateAreaTransitionGUI() {
    if (!m_bInitialized || m_pManager == nullptr || m_pAreaTransitionPanel == nullptr)
        return;
    CQVCModule* module = m_pApp != nullptr ? m_pApp->m_pModule : nullptr;
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    if (area == nullptr || area->GetServerArea() == nullptr || m_nQVGuiStatus != 1) {
        HideAreaTransition();
        return;
    }
    const Vector& shown = m_pAreaTransitionPanel->GetPosition();
    const float dx = shown.x - m_vAreaTransition.x;
    const float dy = shown.y - m_vAreaTransition.y;
    const float dz = shown.z - m_vAreaTransition.z;
    // Id and position must both match, so a transition that moved is shown again under the same
    // id.
    if (m_oidAreaTransition == m_pAreaTransitionPanel->GetTransitionObject() &&
        dx * dx + dy * dy + dz * dz <= kGuiSameTransitionSquared)
        return;
    if (m_oidAreaTransition == kBarkTransitionNoObject) {
        HideAreaTransition();
        return;
    }
    // m_pApp cannot be null here, because a non-null area was reached through it.
    if (!m_pApp->AreaTransitionPending()) {
        m_pAreaTransitionPanel->SetTransitionObject(m_oidAreaTransition, m_vAreaTransition);
        if (!PanelShown(m_pAreaTransitionPanel))
            m_pManager->AddPanel(m_pAreaTransitionPanel, 0, 1);
    }
    if (PanelShown(m_pAreaTransitionPanel))
        m_pManager->SendPanelToBack(m_pAreaTransitionPanel);
}
