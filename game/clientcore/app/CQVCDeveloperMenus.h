#pragma once
#include "CGuiDeveloperMenus.h"

class CClientQelAppInternal;
class CQVGuiCreateItemMenu;
class CQVGuiCreateItemSubMenu;
class CQVGuiPanel;
class CQVGuiPowersFeatsSkillsDebugMenu;

// The client's developer menus: the create-item menu with its sub-menu and
// the powers, feats and skills menu, made over the client's GUI manager and
// in-game GUI, which takes them. A menu opens only while the settings
// enable cheats; it opens modal and switches the input to the GUI class, and
// closing it switches back to the mini-game class while a mini-game runs,
// else to play. The console commands "itemmenu" and "powermenu" open them.
class CQVCDeveloperMenus : public CGuiDeveloperMenus {
public:
    explicit CQVCDeveloperMenus(CClientQelAppInternal* app);
    ~CQVCDeveloperMenus() override;
    CQVCDeveloperMenus(const CQVCDeveloperMenus&) = delete;
    CQVCDeveloperMenus& operator=(const CQVCDeveloperMenus&) = delete;

    void ShowItemCreateMenu() override;
    void HideItemCreateMenu() override;
    void ShowSubItemCreateMenu(int baseItem) override;
    void HideSubItemCreateMenu() override;
    void ShowPowersFeatsSkillsDebugMenu() override;
    void HidePowersFeatsSkillsDebugMenu() override;
    void CenterPanels() override;
    // The in-game GUI's load-module menu (console command "modulemenu");
    // 1 when shown.
    int ShowLoadModuleMenu();

    // 1 while the settings enable cheats (asked of the shell); 0 without it.
    static int CheatsEnabled();
    // The menus of the client that made them last; null when none lives.
    static CQVCDeveloperMenus* GetCurrent() { return s_pCurrent; }

    CQVGuiCreateItemMenu* m_pItemCreateMenu;
    CQVGuiPowersFeatsSkillsDebugMenu* m_pPowersFeatsSkillsMenu;
    // Made for the base item each time it is shown; null while hidden.
    CQVGuiCreateItemSubMenu* m_pItemCreateSubMenu = nullptr;
    // The sub-menu hidden last (deleted when the next one is made).
    CQVGuiCreateItemSubMenu* m_pRetiredSubMenu = nullptr;

private:
    // 0 when cheats are off (nothing shown).
    int Show(CQVGuiPanel* panel);
    void Hide(CQVGuiPanel* panel);

    CClientQelAppInternal* m_pApp;
    static CQVCDeveloperMenus* s_pCurrent;
};
