#include "CQVGuiQuickPanel.h"

#include "CResRef.h"

CQVGuiQuickPanel::CQVGuiQuickPanel(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPanel(manager), m_pCandidate(candidate) {
    StartLoadFromLayout(CResRef("quickpnl_p"), 1, 1);
    StopLoadFromLayout();
}
