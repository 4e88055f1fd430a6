#include "CQVGuiInGameMenu.h"

#include "CResRef.h"

CQVGuiInGameMenu::CQVGuiInGameMenu(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("top_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiInGameMenu::~CQVGuiInGameMenu() = default;

void CQVGuiInGameMenu::SetActiveControlID(int index, int withSound) {
    if (index < 0)
        return;
    m_nActiveControlID = index;
    if (index < GetControlCount() && GetControl(index) != nullptr)
        SetActiveControl(GetControl(index), withSound);
}
