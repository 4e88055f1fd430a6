#pragma once
// The developer load-module menu (not loaded from a layout). Its controls and behaviour are not built
// yet: the panel has no controls and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiLoadModuleDebugMenu : public CQVGuiPanel {
public:
    explicit CQVGuiLoadModuleDebugMenu(CQVGuiManager* manager);
    ~CQVGuiLoadModuleDebugMenu() override;
};
