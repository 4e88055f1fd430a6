#pragma once
// The party selection screen, screen 4 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "partyselect_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiPartySelection : public CQVGuiPanel {
public:
    explicit CQVGuiPartySelection(CQVGuiManager* manager);
    ~CQVGuiPartySelection() override;
};
