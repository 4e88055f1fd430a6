/*
 * Opens and closes the debug panels on request, from a console command or through the
 * CGuiDeveloperMenus interface. Show and Hide keep the GUI manager's panels and the application's
 * input class in step, and the panels held here go through them. Console handlers carry no object,
 * so they find the menus through s_pCurrent. A closed sub-menu is parked in m_pRetiredSubMenu
 * rather than deleted, because the call that closes it may still be running inside it.
 */
#include "CQVCDeveloperMenus.h"

#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVCModule.h"
#include "CQVGuiCreateItemMenu.h"
#include "CQVGuiCreateItemSubMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiPowersFeatsSkillsDebugMenu.h"
#include "ConsoleFunc.h"

CQVCDeveloperMenus* CQVCDeveloperMenus::s_pCurrent = nullptr;

namespace {

constexpr int kGuiInputClass = 2;
constexpr int kModal = 1;

// A command given while no menus live finds null and does nothing; the two handlers below work the
// same way.
void OpenItemMenu() {
    if (CQVCDeveloperMenus* menus = CQVCDeveloperMenus::GetCurrent())
        menus->ShowItemCreateMenu();
}

void OpenPowerMenu() {
    if (CQVCDeveloperMenus* menus = CQVCDeveloperMenus::GetCurrent())
        menus->ShowPowersFeatsSkillsDebugMenu();
}

void OpenModuleMenu() {
    if (CQVCDeveloperMenus* menus = CQVCDeveloperMenus::GetCurrent())
        menus->ShowLoadModuleMenu();
}

// The developer's way into the menus.
ConsoleFunc s_cItemMenuCommand("itemmenu", OpenItemMenu);
ConsoleFunc s_cModuleMenuCommand("modulemenu", OpenModuleMenu);
ConsoleFunc s_cPowerMenuCommand("powermenu", OpenPowerMenu);

}  // namespace

// The panels are made from the app parameter because m_pApp is declared after them and has no
// value yet while they are constructed.
CQVCDeveloperMenus::CQVCDeveloperMenus(CClientQelAppInternal* app)
    : m_pItemCreateMenu(new CQVGuiCreateItemMenu(app->m_pGuiManager, app->m_pInGameGui)),
      m_pPowersFeatsSkillsMenu(new CQVGuiPowersFeatsSkillsDebugMenu(app->m_pGuiManager, app->m_pInGameGui)),
      m_pApp(app) {
    s_pCurrent = this;
}

CQVCDeveloperMenus::~CQVCDeveloperMenus() {
    // A newer object may have taken over s_pCurrent, and its registration must survive the
    // deletion of an older one.
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    // Shown panels are the manager's until they are taken back.
    for (CQVGuiPanel* panel : {static_cast<CQVGuiPanel*>(m_pItemCreateMenu),
                               static_cast<CQVGuiPanel*>(m_pPowersFeatsSkillsMenu),
                               static_cast<CQVGuiPanel*>(m_pItemCreateSubMenu),
                               static_cast<CQVGuiPanel*>(m_pRetiredSubMenu)}) {
        // Removal comes first so that the manager keeps no pointer to a deleted panel.
        if (panel != nullptr && panel->GetManager() != nullptr)
            panel->GetManager()->RemovePanel(panel);
        delete panel;
    }
}

int CQVCDeveloperMenus::CheatsEnabled() {
    return g_cClientShellServices.GetCheatsEnabled != nullptr && g_cClientShellServices.GetCheatsEnabled() != 0;
}

int CQVCDeveloperMenus::Show(CQVGuiPanel* panel) {
    CQVGuiManager* manager = panel != nullptr ? panel->GetManager() : nullptr;
    if (manager == nullptr || !CheatsEnabled())
        return 0;
    // A panel the manager already holds is not added twice, but the input class is set again all
    // the same.
    if (!manager->PanelExists(panel))
        manager->AddPanel(panel, kModal, 0);
    m_pApp->SetInputClass(kGuiInputClass, 0);
    return 1;
}

void CQVCDeveloperMenus::Hide(CQVGuiPanel* panel) {
    CQVGuiManager* manager = panel != nullptr ? panel->GetManager() : nullptr;
    // Returning here for a panel that is not up leaves the input class alone, so a stray hide does
    // not take GUI input from another panel.
    if (manager == nullptr || !manager->PanelExists(panel))
        return;
    manager->RemovePanel(panel);
    const int miniGame = m_pApp->m_pModule != nullptr && m_pApp->m_pModule->GetMiniGame() != nullptr;
    m_pApp->SetInputClass(miniGame ? 1 : 0, 0);
}

void CQVCDeveloperMenus::ShowItemCreateMenu() {
    Show(m_pItemCreateMenu);
}

void CQVCDeveloperMenus::HideItemCreateMenu() {
    Hide(m_pItemCreateMenu);
}

void CQVCDeveloperMenus::ShowSubItemCreateMenu(int baseItem) {
    if (!CheatsEnabled())
        return;
    // This moves the current sub-menu into m_pRetiredSubMenu, so the delete that follows frees it
    // before the new one is made.
    HideSubItemCreateMenu();
    delete m_pRetiredSubMenu;
    m_pRetiredSubMenu = nullptr;
    m_pItemCreateSubMenu = new CQVGuiCreateItemSubMenu(m_pApp->m_pGuiManager, m_pApp->m_pInGameGui, baseItem);
    Show(m_pItemCreateSubMenu);
}

void CQVCDeveloperMenus::HideSubItemCreateMenu() {
    if (m_pItemCreateSubMenu == nullptr)
        return;
    Hide(m_pItemCreateSubMenu);
    // Hiding comes from the sub-menu's own option handlers: the panel and
    // its options live on until the next sub-menu replaces them.
    delete m_pRetiredSubMenu;
    m_pRetiredSubMenu = m_pItemCreateSubMenu;
    m_pItemCreateSubMenu = nullptr;
}

void CQVCDeveloperMenus::ShowPowersFeatsSkillsDebugMenu() {
    Show(m_pPowersFeatsSkillsMenu);
}

void CQVCDeveloperMenus::HidePowersFeatsSkillsDebugMenu() {
    Hide(m_pPowersFeatsSkillsMenu);
}

void CQVCDeveloperMenus::CenterPanels() {
    for (CQVGuiPanel* panel : {static_cast<CQVGuiPanel*>(m_pItemCreateMenu),
                               static_cast<CQVGuiPanel*>(m_pPowersFeatsSkillsMenu),
                               static_cast<CQVGuiPanel*>(m_pItemCreateSubMenu)}) {
        // The sub-menu pointer is null before the first show and again after a hide.
        if (panel != nullptr)
            panel->CenterPanel();
    }
}

int CQVCDeveloperMenus::ShowLoadModuleMenu() {
    if (!CheatsEnabled() || m_pApp->m_pInGameGui == nullptr)
        return 0;
    return m_pApp->m_pInGameGui->ShowLoadModuleDebugMenu();
}
