#include "CQVGuiMainMenu.h"

void CQVGuiMainMenu::LoadFromLayout(CQVGuiManager*) {}
