/*
 * Fills a list box with a "Back" button and one button for each item template of a base item, and
 * has the server give the chosen one to the player's creature. LoadItems reads the templates into
 * two parallel vectors, the shown names and the resource names, then makes the buttons in the same
 * order. CreateItem relies on that order to turn a button's list position back into a resource
 * name. Both button handlers end by having the in-game GUI hide the menu, which deletes this
 * panel.
 */
#include "CQVGuiCreateItemSubMenu.h"

#include <memory>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiButton.h"
#include "CQVGuiManager.h"
#include "DebugMenuList.h"
#include "CQelBase.h"
#include "CQelLocString.h"
#include "CQelResMan.h"
#include "CQelStringList.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "QVScreenServices.h"

namespace {

constexpr uint16_t kSubMenuItemTemplate = 2025;
constexpr int kSubMenuEventSelected = 45;

}  // namespace

// LoadItems comes last because CreateOption copies the list's prototype item, so the list must
// have been initialised from the layout first.
CQVGuiCreateItemSubMenu::CQVGuiCreateItemSubMenu(CQVGuiManager* manager, CGuiInGame* gui, int baseItem)
    : CQVGuiPanel(manager), m_pGui(gui), m_nBaseItem(baseItem) {
    StartLoadFromLayout(CResRef("debug_p"), 1, 1);
    InitControl(m_cOptions, CQelString("LB_OPTIONS"), 1, 1);
    InitControl(m_cBuild, CQelString("LBL_BUILD"), 1, 1);
    StopLoadFromLayout();
    m_cBuild.SetText(CQelString("Build: ") + g_sBuildNumber);
    CenterPanel();
    LoadItems(baseItem);
}

CQVGuiCreateItemSubMenu::~CQVGuiCreateItemSubMenu() {
    ClearItems();
}

// Without a prototype item the button keeps its default extent and look but still works. Both
// events lead to the same callback, which has to tell a press from a release itself.
CQVGuiButton* CQVGuiCreateItemSubMenu::CreateOption(const CQelString& text, CQVGuiCallback callback) {
    auto* option = new CQVGuiButton();
    CQVGuiButton* model = m_cOptions.m_pProtoItem != nullptr ? m_cOptions.m_pProtoItem->AsButton() : nullptr;
    if (model != nullptr) {
        CQVGuiExtent extent = model->GetExtent();
        option->Initialize(extent, model);
    }
    option->SetText(text);
    option->AddEvent(CQVGuiControl::kEventAccept, this, callback);
    option->AddEvent(kSubMenuEventSelected, this, callback);
    return option;
}

void CQVGuiCreateItemSubMenu::LoadItems(int category) {
    ClearItems();
    m_nBaseItem = category;
    CClientQelAppInternal* client = QVScreenClient();
    const int language = client != nullptr ? client->m_nClientLanguage : 0;
    // The name list is owned here and freed on return. With no resource manager it is null, the
    // loop does not run and the menu holds only "Back".
    std::unique_ptr<CQelStringList> names(g_pQelResMan != nullptr ? g_pQelResMan->GetResOfType(kSubMenuItemTemplate, 0)
                                                                  : nullptr);
    for (int i = 0; names != nullptr && i < names->GetCount(); ++i) {
        const CQelString* name = names->GetString(i);
        if (name == nullptr)
            continue;
        // A template that cannot be read, or names no base item, is skipped.
        CResGFF gff(kSubMenuItemTemplate, "UTI ", CResRef(name->CStr()));
        CResStruct top;
        if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top))
            continue;
        int found = 0;
        // The found flag matters for base item 0: a template without the field also reads as 0 and
        // would otherwise be listed there.
        const int32_t baseItem = gff.ReadFieldINT(&top, "BaseItem", found, 0);
        if (!found || baseItem != category)
            continue;
        const CResRef templateName = gff.ReadFieldCResRef(&top, "TemplateResRef", found, CResRef("BAD_BLUEPRINT"));
        const CQelLocString localized = gff.ReadFieldCQelLocString(&top, "LocalizedName", found, CQelLocString());
        CQelString shown;
        localized.GetStringLoc(language, &shown, 0);
        m_lDisplayNames.push_back(shown + CQelString(" (") + templateName.GetResRefStr() + CQelString(")"));
        // The resource's own name is kept for making the item, while TemplateResRef is only shown.
        // Both vectors grow together, so one index serves both.
        m_lTemplateNames.push_back(*name);
    }
    std::vector<CQVGuiControl*> options;
    options.push_back(CreateOption(CQelString("Back"), &CQVGuiCreateItemSubMenu::Back));
    for (const CQelString& shown : m_lDisplayNames)
        options.push_back(CreateOption(shown, &CQVGuiCreateItemSubMenu::CreateItem));
    m_cOptions.AddControls(options.data(), static_cast<int>(options.size()), 1, 0, 0);
    m_cOptions.m_bLooping = 1;
    m_cOptions.SetSelectedControl(0, 0);
    SetActiveControl(&m_cOptions);
}

// The buttons and both name vectors are emptied together, so a list position cannot point at a
// name of an earlier category. LoadItems calls this first, which makes a reload replace the
// entries instead of adding to them.
void CQVGuiCreateItemSubMenu::ClearItems() {
    m_cOptions.ClearItems();
    m_lDisplayNames.clear();
    m_lTemplateNames.clear();
}

// Only presses are looked at here. Back gets a null option, which it takes as a press. Up and down
// merely add a sound and still go on to the panel.
int CQVGuiCreateItemSubMenu::HandleInputEvent(int event, int pressed) {
    if (pressed) {
        if (debugmenu::IsBackEvent(event)) {
            Back(this, nullptr);
            return 1;
        }
        if ((event == CQVGuiControl::kEventUp || event == CQVGuiControl::kEventDown ||
             event == CQVGuiControl::kEventStickUp || event == CQVGuiControl::kEventStickDown) &&
            m_pManager != nullptr)
            m_pManager->PlayGuiSound(1);
    }
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}

void CQVGuiCreateItemSubMenu::CreateItem(void* target, CQVGuiControl* option) {
    auto* menu = static_cast<CQVGuiCreateItemSubMenu*>(target);
    if (option == nullptr || option->GetLastEventValue() == 0)
        return;
    // Option 0 is "Back": the templates start at option 1.
    int index = -1;
    // The control at position 2, for example, gives index 1, the second template. An option that
    // is not in the list leaves -1, and then no item is made.
    for (int i = 1; i < menu->m_cOptions.GetNumControls(); ++i) {
        if (menu->m_cOptions.GetControl(i) == option)
            index = i - 1;
    }
    CServerQelApp* server = CClientQelAppInternal::Server();
    if (index >= 0 && index < static_cast<int>(menu->m_lTemplateNames.size()) && server != nullptr)
        server->CreatureAcquireItem(server->GetPlayerCreatureId(), menu->m_lTemplateNames[index]);
    // The menu is hidden even when no item could be made. This must stay the last step, since the
    // panel is gone afterwards.
    if (menu->m_pGui != nullptr)
        menu->m_pGui->HideSubItemCreateMenu();
}

void CQVGuiCreateItemSubMenu::Back(void* target, CQVGuiControl* option) {
    auto* menu = static_cast<CQVGuiCreateItemSubMenu*>(target);
    if (option != nullptr && option->GetLastEventValue() == 0)
        return;
    // The pointer is copied out of the panel because it is still needed after the panel has been
    // deleted.
    CGuiInGame* gui = menu->m_pGui;
    if (gui == nullptr)
        return;
    // Hiding deletes this panel: nothing of it is used afterwards.
    gui->HideSubItemCreateMenu();
    if (gui->m_bInitialized)
        gui->ShowItemCreateMenu();
}
