#include "CQVGuiPartySelection.h"

#include "CResRef.h"

CQVGuiPartySelection::CQVGuiPartySelection(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("partyselect_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiPartySelection::~CQVGuiPartySelection() = default;
