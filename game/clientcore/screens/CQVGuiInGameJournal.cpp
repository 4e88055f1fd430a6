#include "CQVGuiInGameJournal.h"

#include "CResRef.h"

CQVGuiInGameJournal::CQVGuiInGameJournal(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("journal_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameJournal::~CQVGuiInGameJournal() = default;
