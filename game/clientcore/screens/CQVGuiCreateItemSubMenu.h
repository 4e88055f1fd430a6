#pragma once
#include "CQVGuiControl.h"
#include "CQVGuiPanel.h"

class CGuiInGame;

// The create-item sub-menu: the items of one base item that a developer can
// make. Its item list and layout come with the in-game screens; until then
// it keeps the base item it was loaded for, and its back event returns to
// the create-item menu.
class CQVGuiCreateItemSubMenu : public CQVGuiPanel {
public:
    CQVGuiCreateItemSubMenu(CQVGuiManager* manager, CGuiInGame* gui, int baseItem)
        : CQVGuiPanel(manager), m_pGui(gui), m_nBaseItem(baseItem) {}

    int GetBaseItem() const { return m_nBaseItem; }
    // Back (40 or 46 pressed) hides the sub-menu and shows the create-item
    // menu again.
    int HandleInputEvent(int event, int pressed) override;

private:
    CGuiInGame* m_pGui;
    int m_nBaseItem;
};
