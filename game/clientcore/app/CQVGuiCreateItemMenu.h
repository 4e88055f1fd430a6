#pragma once
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CGuiInGame;

// A developer panel that lists every base item; picking one leads to the
// create-item sub-menu of that base item. Its list ("LB_OPTIONS") starts
// with "Back"; its label ("LBL_BUILD") shows the build number.
class CQVGuiCreateItemMenu : public CQVGuiPanel {
public:
    CQVGuiCreateItemMenu(CQVGuiManager* manager, CGuiInGame* gui);

    // Pressed 40 or 46 hides the menu; up and down play the list sound;
    // every event then goes to the list.
    int HandleInputEvent(int event, int pressed) override;
    // "Back", then each base item in row order by its name, or by its table
    // label ("No StrRef: ...") when it has no name.
    void CreateItemList();

    CQVGuiListBox& GetList() { return m_cList; }
    const CQVGuiLabel& GetBuildLabel() const { return m_cBuild; }

private:
    // Option handlers; each acts only for an activated option.
    static void Back(void* target, CQVGuiControl* control);
    static void ItemSubTypeMenu(void* target, CQVGuiControl* control);
    CQVGuiButton* CreateOption(const CQelString& text, CQVGuiCallback handler);

    CQVGuiListBox m_cList;
    // The options of the list being built.
    CQelArrayList<CQVGuiControl*> m_lOptions;
    CQVGuiLabel m_cBuild;
    CGuiInGame* m_pGui;
};
