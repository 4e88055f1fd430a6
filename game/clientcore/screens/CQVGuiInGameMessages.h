#pragma once
// The messages screen. Its controls and behaviour are not built yet: the
// panel loads its layout "messages_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiInGameMessages : public CQVGuiPanel {
public:
    explicit CQVGuiInGameMessages(CQVGuiManager* manager);
    ~CQVGuiInGameMessages() override;
};
