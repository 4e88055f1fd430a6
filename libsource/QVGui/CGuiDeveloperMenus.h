#pragma once

// The developer menus the in-game GUI shows on request. The client makes
// them (they grant the player's creature powers, feats and skills and make
// items) and hands them to the in-game GUI, which forwards its requests.
class CGuiDeveloperMenus {
public:
    virtual ~CGuiDeveloperMenus() = default;

    // The create-item menu, modal, with the GUI's input class.
    virtual void ShowItemCreateMenu() = 0;
    virtual void HideItemCreateMenu() = 0;
    // The create-item sub-menu for the base item (a row of the base-item
    // table), modal, with the GUI's input class.
    virtual void ShowSubItemCreateMenu(int baseItem) = 0;
    virtual void HideSubItemCreateMenu() = 0;
    // The menu that grants powers, feats and skills.
    virtual void ShowPowersFeatsSkillsDebugMenu() = 0;
    virtual void HidePowersFeatsSkillsDebugMenu() = 0;
    // Each menu centred on the screen again (after a display change).
    virtual void CenterPanels() {}
};
