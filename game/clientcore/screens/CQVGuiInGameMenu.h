#pragma once
// The top menu: the strip above the eight screens of the in-game screen
// set. Eight screen buttons with their tabs, the shown character's
// portrait, bars, name, classes and levels, the other two members with
// change-character buttons, and two controller-button hints. The in-game
// GUI switches the screens; this panel forwards its buttons and shoulder
// events there. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiMainInterfaceChar.h"
#include "CQVGuiPanel.h"
#include "OrvekFloatingButtonIcon.h"

class CQVCCreature;

class CQVGuiInGameMenu : public CQVGuiPanel {
public:
    static constexpr int kScreens = 8;
    // Talk-table text of a refused character change.
    static constexpr uint32_t kChangeRefused = 119903;
    // The party's ship module, where the equipment screen shows its
    // second hint.
    static constexpr const char* kShipModule = "003GRL";

    explicit CQVGuiInGameMenu(CQVGuiManager* manager);
    ~CQVGuiInGameMenu() override;

    void Draw(float elapsed) override;
    void Update(float elapsed) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override {}

    // Makes the control stored at that layout ID active, and highlighted
    // again when it stayed the active control but lost its highlight.
    void SetActiveControlID(int index, int withSound);
    void ShowChangeButtons(int show);

    void OnEquipButtonPressed(CQVGuiControl* control);
    void OnInvButtonPressed(CQVGuiControl* control);
    void OnCharButtonPressed(CQVGuiControl* control);
    void OnAbiButtonPressed(CQVGuiControl* control);
    void OnMsgButtonPressed(CQVGuiControl* control);
    void OnJouButtonPressed(CQVGuiControl* control);
    void OnMapButtonPressed(CQVGuiControl* control);
    void OnOptButtonPressed(CQVGuiControl* control);
    void OnShoulderLeft(CQVGuiControl* control);
    void OnShoulderRight(CQVGuiControl* control);
    void OnChangeCharacter(CQVGuiControl* control);
    // The pointer leaving a screen button: the current screen's keeps its
    // highlight.
    void OnScreenButtonLeft(CQVGuiControl* control);

    // The tabs and buttons in layout order: equipment, inventory,
    // character, map, abilities, journal, options, messages.
    CQVGuiLabelHilight m_aTabs[kScreens];
    CQVGuiButton m_aButtons[kScreens];
    CQVGuiLabel m_cClass1;
    CQVGuiLabel m_cClass2;
    CQVGuiLabel m_cClass1Level;
    CQVGuiLabel m_cClass2Level;
    CQVGuiLabel m_cCharName;
    CQVGuiMainInterfaceChar m_cCharacter;
    CQVGuiLabel m_cChar2;
    CQVGuiLabel m_cLevelUp2;
    CQVGuiLabel m_cBack2;
    CQVGuiButton m_cChange2;
    CQVGuiLabel m_cChar3;
    CQVGuiLabel m_cLevelUp3;
    CQVGuiLabel m_cBack3;
    CQVGuiButton m_cChange3;
    CQVGuiLabel m_cSectionTitle;
    OrvekFloatingButtonIcon m_aHints[2];
    int32_t m_bChangeRefused = 0;
    int32_t m_nOverrideCharacter = -1;

private:
    // Set while a screen's button becomes the active control: the old
    // one's leaving is then no pointer's.
    int32_t m_bSwitching = 0;
    void SwitchTo(int screen);
    // The character shown: the override member, else the leader; null
    // draws nothing.
    CQVCCreature* ShownCharacter(int* suppress);
    void DrawCharacter(CQVCCreature* creature);
    void DrawOtherMembers();
};
