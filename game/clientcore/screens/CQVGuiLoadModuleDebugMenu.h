#pragma once
// The developer load-module menu ("debug_p"): the modules found on disk
// (module files and resource images of one name listed once, without
// extension; the "_s.rim" halves never); choosing one asks the world server
// to move the game there. Built once with the in-game panels; shown by the
// developer command "modulemenu" while cheats are enabled. Game thread
// only.
#include <vector>

#include "CQVGuiControl.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CGuiInGame;
class CQVGuiButton;

class CQVGuiLoadModuleDebugMenu : public CQVGuiPanel {
public:
    // gui: the in-game GUI that hides the menu (the client's when null).
    explicit CQVGuiLoadModuleDebugMenu(CQVGuiManager* manager, CGuiInGame* gui = nullptr);
    ~CQVGuiLoadModuleDebugMenu() override;

    // 40 or 46 pressed hides the menu; moving up or down plays GUI sound 1.
    int HandleInputEvent(int event, int pressed) override;

    // The module files and resource images (names with their extensions)
    // merged into one list of base names: where both lists' current names
    // are equal the resource image's is taken once, else the smaller
    // (letter case ignored); a name holding "_s.rim" is skipped. Each list
    // is taken in its own order and the merge ends when both are used up.
    static std::vector<CQelString> MergeModuleNames(const std::vector<CQelString>& modules,
                                                    const std::vector<CQelString>& images);
    // The names the menu lists: override folders' "modules", "MODULES:"
    // and the "live1" to "live6" folders that are defined.
    static void ListModuleFiles(std::vector<CQelString>* modules, std::vector<CQelString>* images);

    CQVGuiButton* CreateOption(const CQelString& text, CQVGuiCallback callback);
    static void OnModulePicked(void* target, CQVGuiControl* option);
    void Back();

    CQVGuiListBox m_cOptions;
    CQVGuiLabel m_cBuild;

private:
    CGuiInGame* m_pGui;
};
