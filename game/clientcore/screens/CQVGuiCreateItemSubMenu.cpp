#include "CQVGuiCreateItemSubMenu.h"

#include "CGuiInGame.h"

int CQVGuiCreateItemSubMenu::HandleInputEvent(int event, int pressed) {
    if (pressed && (event == CQVGuiControl::kEventBack || event == 46) && m_pGui != nullptr) {
        CGuiInGame* gui = m_pGui;
        // Hiding deletes this panel: nothing of it is used afterwards.
        gui->HideSubItemCreateMenu();
        gui->ShowItemCreateMenu();
        return 1;
    }
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}
