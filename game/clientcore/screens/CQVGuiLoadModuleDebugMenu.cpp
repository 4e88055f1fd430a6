#include "CQVGuiLoadModuleDebugMenu.h"


CQVGuiLoadModuleDebugMenu::CQVGuiLoadModuleDebugMenu(CQVGuiManager* manager) : CQVGuiPanel(manager) {
}

CQVGuiLoadModuleDebugMenu::~CQVGuiLoadModuleDebugMenu() = default;
