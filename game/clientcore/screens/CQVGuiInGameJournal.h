#pragma once
// The journal screen, screen 5 of the top menu. Its controls and behaviour are not built
// yet: the panel loads its layout "journal_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameJournal : public CQVGuiPanel {
public:
    explicit CQVGuiInGameJournal(CQVGuiManager* manager);
    ~CQVGuiInGameJournal() override;
};
