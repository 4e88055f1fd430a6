/*
 * Builds a list of base items from the rules and passes the picked one on to the in-game GUI. The
 * constructor loads the layout, binds the controls and fills the list once; picks then come back
 * through static handlers that receive the menu as their target. The link between an option and
 * its base item is its position alone, so the order made in CreateItemList and the arithmetic in
 * ItemSubTypeMenu must change together.
 */
#include "CQVGuiCreateItemMenu.h"

#include "C2DA.h"
#include "CGuiInGame.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVGuiManager.h"
#include "DebugMenuList.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CResRef.h"

namespace {


// Both 0 and -1 count as having no name.
bool HasName(const CQVBaseItem& item) {
    return item.m_nName != 0 && item.m_nName != -1;
}

}  // namespace

CQVGuiCreateItemMenu::CQVGuiCreateItemMenu(CQVGuiManager* manager, CGuiInGame* gui)
    : CQVGuiPanel(manager), m_pGui(gui) {
    StartLoadFromLayout(CResRef("debug_p"), 1, 1);
    InitControl(m_cList, CQelString("LB_OPTIONS"), 1, 1);
    InitControl(m_cBuild, CQelString("LBL_BUILD"), 1, 1);
    StopLoadFromLayout();
    m_cBuild.SetText(CQelString("Build: ") + g_sBuildNumber);
    CreateItemList();
    SetActiveControl(&m_cList);
    CenterPanel();
}

int CQVGuiCreateItemMenu::HandleInputEvent(int event, int pressed) {
    if (pressed) {
        if (debugmenu::IsBackEvent(event)) {
            if (m_pGui != nullptr)
                m_pGui->HideItemCreateMenu();
            // A pressed back event ends here and does not reach the base panel.
            return 1;
        }
        debugmenu::PlayMoveSound(m_pManager, event);
    }
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}

CQVGuiButton* CQVGuiCreateItemMenu::CreateOption(const CQelString& text, CQVGuiCallback handler) {
    return debugmenu::AddOption(m_cList, m_lOptions, this, text, handler);
}

void CQVGuiCreateItemMenu::CreateItemList() {
    m_cList.ClearItems();
    m_lOptions.SetSize(0);
    CreateOption(CQelString("Back"), Back);
    const CQVBaseItemArray* items = g_pRules != nullptr ? g_pRules->m_pBaseItemArray : nullptr;
    // The labels of nameless base items come from the table itself, read
    // once for the list.
    C2DA labels{CResRef("baseitems")};
    bool labelsLoaded = false;
    for (int row = 0; items != nullptr && row < items->m_nNumBaseItems; ++row) {
        const CQVBaseItem* item = items->GetBaseItem(row);
        if (item != nullptr && HasName(*item)) {
            CreateOption(item->GetNameText(), ItemSubTypeMenu);
            continue;
        }
        // The table is read when the first nameless row turns up, so a list of named items never
        // loads it.
        if (!labelsLoaded)
            labelsLoaded = labels.Load2DArray() != 0;
        CQelString label;
        if (labelsLoaded)
            labels.GetCQelStringEntry(row, CQelString("Label"), &label);
        CQelString text;
        text.Format("No StrRef: %s", label.CStr());
        // A missing or nameless item still gets an option; skipping one would shift the positions
        // of the rows after it.
        CreateOption(text, ItemSubTypeMenu);
    }
    if (labelsLoaded)
        labels.Unload2DArray();
    debugmenu::FillList(m_cList, m_lOptions);
    SetActiveControl(&m_cList);
}

void CQVGuiCreateItemMenu::Back(void* target, CQVGuiControl* control) {
    CGuiInGame* gui = static_cast<CQVGuiCreateItemMenu*>(target)->m_pGui;
    if (!control->IsActivated() || gui == nullptr)
        return;
    gui->HideItemCreateMenu();
    gui->ShowDebugMenu();
}

void CQVGuiCreateItemMenu::ItemSubTypeMenu(void* target, CQVGuiControl* control) {
    CQVGuiCreateItemMenu* menu = static_cast<CQVGuiCreateItemMenu*>(target);
    const int position = control->GetId();
    // Position 0 is "Back", so base items start at 1: position 5 stands for base item 4.
    if (!control->IsActivated() || menu->m_pGui == nullptr || position < 1)
        return;
    CGuiInGame* gui = menu->m_pGui;
    gui->HideItemCreateMenu();
    gui->ShowSubItemCreateMenu(position - 1);
}
