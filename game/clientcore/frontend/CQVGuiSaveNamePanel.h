#pragma once
// The modal panel in which the player names a save ("savename_p"): OK hands
// the name to the save screen's WriteGame. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVGuiSaveGameEditBox.h"

class CQVGuiSaveLoad;

class CQVGuiSaveNamePanel : public CQVGuiPanel {
public:
    explicit CQVGuiSaveNamePanel(CQVGuiManager* manager);

    // A name the save screen may write: every character a name character
    // (a longer name of an old save is allowed).
    static int IsValidSaveName(const CQelString& name);

    void HandleOkButton(CQVGuiControl* control);
    void HandleCancelButton(CQVGuiControl* control);
    // 39 and 45 OK, 40 and 46 cancel; every other event is consumed.
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    CQVGuiButton m_cOkButton;
    CQVGuiButton m_cCancelButton;
    CQVGuiSaveGameEditBox m_cEditBox;
    CQVGuiLabel m_cTitle;
    CQVGuiSaveLoad* m_pOwner = nullptr;

private:
    void Close();
    int m_bMovedMouse = 0;
};
