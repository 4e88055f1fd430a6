#include "CQVGuiCustomPanel.h"

#include "CResRef.h"

CQVGuiCustomPanel::CQVGuiCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPanel(manager), m_pCandidate(candidate) {
    StartLoadFromLayout(CResRef("custpnl_p"), 1, 1);
    StopLoadFromLayout();
}
