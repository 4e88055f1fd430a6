#pragma once
// The developer create-item sub-menu ("debug_p"): the item templates of one
// base item, each listed as its name and template name; choosing one makes
// the player's creature acquire an item made from it, "Back" returns to the
// create-item menu. Filled when shown, emptied when hidden. Game thread
// only.
#include <vector>

#include "CQVGuiControl.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CGuiInGame;
class CQVGuiButton;

class CQVGuiCreateItemSubMenu : public CQVGuiPanel {
public:
    CQVGuiCreateItemSubMenu(CQVGuiManager* manager, CGuiInGame* gui, int baseItem);
    ~CQVGuiCreateItemSubMenu() override;

    int GetBaseItem() const { return m_nBaseItem; }
    // Lists the templates of the base item after "Back"; the first option
    // is selected and the list is looping.
    void LoadItems(int category);
    void ClearItems();
    // 40 or 46 pressed hides the sub-menu (and shows the create-item menu
    // again); moving up or down plays GUI sound 1.
    int HandleInputEvent(int event, int pressed) override;

    // A button like the list's prototype item, calling the handler on 39 and
    // 45.
    CQVGuiButton* CreateOption(const CQelString& text, CQVGuiCallback callback);
    static void CreateItem(void* target, CQVGuiControl* option);
    static void Back(void* target, CQVGuiControl* option);

    CQVGuiListBox m_cOptions;
    CQVGuiLabel m_cBuild;
    std::vector<CQelString> m_lDisplayNames;
    std::vector<CQelString> m_lTemplateNames;

private:
    CGuiInGame* m_pGui;
    int m_nBaseItem;
};
