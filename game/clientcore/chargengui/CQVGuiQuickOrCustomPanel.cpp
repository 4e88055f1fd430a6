#include "CQVGuiQuickOrCustomPanel.h"

#include "CResRef.h"

CQVGuiQuickOrCustomPanel::CQVGuiQuickOrCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPanel(manager), m_pCandidate(candidate) {
    StartLoadFromLayout(CResRef("qorcpnl_p"), 1, 1);
    StopLoadFromLayout();
}
