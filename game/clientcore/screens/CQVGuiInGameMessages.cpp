#include "CQVGuiInGameMessages.h"

#include "CResRef.h"

CQVGuiInGameMessages::CQVGuiInGameMessages(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("messages_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameMessages::~CQVGuiInGameMessages() = default;
